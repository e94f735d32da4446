/*
 * Builds the Jet-dialect statements for the employee search, the action log, and the catalogue
 * lookups as plain text, ready to be rendered for the engine.
 */
#include "Sentencias.h"

#include "Candidatos.h"

// The LEFT JOINs keep employees with no post or area, with Puesto or Area null. Only Nombre is
// trimmed in the full name.
QString sentenciaBaseBuscar() {
    return QStringLiteral(
        "SELECT Empleados.ide, trim([Empleados.Nombre]) & \" \" & [Empleados.Apaterno] &\" \" & "
        "[Empleados.AMaterno] As NombreCom, CatPuestos.Puesto, CatAreas.Area  FROM ((Empleados "
        "LEFT JOIN CatPuestos ON Empleados.Puesto = CatPuestos.ide) LEFT JOIN CatAreas ON "
        "Empleados.Direccion = CatAreas.ide)");
}

// Repeats the select's name expression in a LIKE condition. Typed text goes through textoLiteral,
// so a'b becomes like '%a''b%'.
QString sentenciaBuscar(const QString& texto) {
    return sentenciaBaseBuscar() +
           QStringLiteral(
               " Where (trim([Empleados.Nombre]) & \" \" & [Empleados.Apaterno] &\" \" "
               "& [Empleados.AMaterno]) like '%") +
           kastrel::textoLiteral(texto) + QStringLiteral("%'");
}

// The day goes in as year-month-day: a literal in the user's short date
// format would be read month first and name another day up to the 12th.
QString sentenciaBitacora(const QDate& dia) {
    // Jet reads a date literal between # signs.
    return QStringLiteral(
               " SELECT Historial.fecha, Historial.Accion, Usuarios.Usuario FROM Historial LEFT "
               "JOIN Usuarios ON Historial.Usuario = Usuarios.ide  Where Historial.fecha = #") +
           dia.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("#");
}

QString sentenciaAreas() {
    return QStringLiteral(
        "SELECT Area, Encargado, PuestoEnc, Directivos, ide FROM CatAreas ORDER BY Area, "
        "Encargado");
}

QString sentenciaPuestos() { return QStringLiteral("SELECT * FROM CatPuestos ORDER BY Puesto"); }

// Unlike the day search, this one ends in ';' and breaks its two lines with '\n'.
QString sentenciaHistorial() {
    return QStringLiteral(
        "SELECT Historial.fecha, Historial.Accion, Usuarios.Usuario\n"
        "FROM Historial LEFT JOIN Usuarios ON Historial.Usuario = Usuarios.ide;");
}
