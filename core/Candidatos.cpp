/*
 * Builds the SQL text of the candidate list: the initial statement, a filtered search, clearing
 * every chosen mark, narrowing a statement to chosen employees, and the names of the twelve result
 * columns. Statements are assembled as plain strings from shared fragments, and user text enters
 * them only through textoLiteral, inside quoted literals. sentenciaSoloElegidos recognises a
 * search statement by the kOrden and kSoloElegidos fragments, so those must stay identical to what
 * the builders append.
 */
#include "Candidatos.h"

#include <QRegularExpression>

namespace kastrel {

namespace {

// The select list ends in a blank so that the joins may follow on the same
// line (search) or on a line of their own (initial statement).
const char kSeleccion[] =
    "SELECT Empleados.ide, Empleados.Nombre, Empleados.Apaterno, Empleados.AMaterno, "
    "CatPuestos.Puesto, IIF(Empleados.Jefe,'JEFE DE DEPARTAMENTO' , IIf (CatPuestos.Tipo= "
    "'SERVICIOS', 'GRUPO DE SERVICIOS', 'GRUPO ADMINISTRATIVO' ))    As TipoPuesto, "
    "CatAreas.Area, CatAreas.Encargado, CatAreas.PuestoEnc, IIF(CatAreas.Area = "
    "'COMISIONADO',' ','ZEB ESTATAL' ) as Dependencia, Empleados.Elegido, Empleados.firmadir ";

// Left joins keep employees whose post or area has no matching catalogue row; those catalogue
// columns come back null.
const char kUniones[] =
    "FROM (Empleados LEFT JOIN CatPuestos ON Empleados.Puesto = CatPuestos.ide) LEFT JOIN "
    "CatAreas ON Empleados.Direccion = CatAreas.ide";

const char kOrden[] = " Order by Empleados.Apaterno, Empleados.Amaterno";
const char kSoloElegidos[] = " AND (Empleados.Elegido)";

// Escapes quotes and wraps the text in % wildcards: O'NEIL becomes '%O''NEIL%', and empty text
// gives '%%', which matches any non-null value.
QString patron(const QString &texto) { return "'%" + textoLiteral(texto) + "%'"; }

void unirCondicion(QString &condicion, const QString &fragmento) {
    // The AND goes in only after an earlier fragment, so the first condition starts the clause
    // bare.
    if (!condicion.isEmpty()) condicion += " AND ";
    condicion += fragmento;
}

}  // namespace

// Doubles every single quote: D'ARC becomes D''ARC.
QString textoLiteral(const QString &texto) {
    return QString(texto).replace(u'\'', QStringLiteral("''"));
}

QString sentenciaInicialCandidatos() {
    return QString::fromUtf8(kSeleccion) + '\n' + QString::fromUtf8(kUniones);
}

QString baseBusquedaCandidatos() {
    return QString::fromUtf8(kSeleccion) + QString::fromUtf8(kUniones);
}

QString sentenciaBusquedaCandidatos(const FiltroCandidatos &f) {
    QString condicion;
    if (f.porDireccion) {
        bool ok = false;
        // A null area, or one that is not a whole number, leaves ok false and throws
        // FiltroIncompleto, so no statement is built.
        const qlonglong area = f.direccion.isNull() ? 0 : f.direccion.toLongLong(&ok);
        if (!ok) throw FiltroIncompleto();
        condicion = " (Empleados.Direccion = " + QString::number(area) + ")";
    }
    if (f.porNombre) {
        // unirCondicion has made condicion non-empty here, so the two surname tests can append
        // their AND directly.
        unirCondicion(condicion, " (Empleados.Nombre LIKE " + patron(f.nombre) + ")");
        condicion += " AND (Empleados.Apaterno LIKE " + patron(f.apaterno) + ")";
        condicion += " AND (Empleados.AMaterno LIKE " + patron(f.amaterno) + ")";
    }
    // Heads skip the post-type test; otherwise the search keeps one post type and excludes heads.
    // Either branch adds a condition, so the Where clause is never empty.
    if (f.soloJefes) {
        unirCondicion(condicion, QStringLiteral(" (Empleados.jefe)"));
    } else {
        unirCondicion(condicion, " (CatPuestos.Tipo = '" + textoLiteral(f.tipoPuesto) + "')");
        unirCondicion(condicion, QStringLiteral(" (Empleados.jefe = 0)"));
    }
    // For area 5 with heads only, the result ends in " Where   (Empleados.Direccion = 5) AND
    // (Empleados.jefe) Order by Empleados.Apaterno, Empleados.Amaterno".
    return baseBusquedaCandidatos() + " Where  " + condicion + kOrden;
}

QString sentenciaBorrarElegidos() { return QStringLiteral("update Empleados set Elegido = 0"); }

QString sentenciaSoloElegidos(const QString &sentencia) {
    // Trailing blanks are trimmed from a copy so that the endsWith tests below see the statement's
    // real end.
    QString s = sentencia;
    while (!s.isEmpty() && s.back().isSpace()) s.chop(1);

    const QString orden = QString::fromLatin1(kOrden);
    const QString elegidos = QString::fromLatin1(kSoloElegidos);
    if (s.endsWith(orden)) {
        const QString cabeza = s.chopped(orden.size());
        // A statement that is already narrowed is returned unchanged, so repeated calls add the
        // test only once.
        if (cabeza.endsWith(elegidos)) return s;
        return cabeza + elegidos + orden;
    }
    // A statement without conditions (the initial one) gets a condition part
    // of its own.
    static const QRegularExpression where(QStringLiteral("\\bwhere\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    // The initial statement has no where and no order, so it becomes "...CatAreas.ide Where
    // (Empleados.Elegido)".
    if (!s.contains(where)) return s + " Where (Empleados.Elegido)";
    // The statement already ends with the test from an earlier call, so nothing is added.
    if (s.endsWith(QStringLiteral("(Empleados.Elegido)"))) return s;
    return s + elegidos;
}

// Listed in select-list order, using the aliases TipoPuesto and Dependencia; the list is built
// once and kept for the life of the program.
const QStringList &columnasCandidatos() {
    static const QStringList columnas{
        QStringLiteral("ide"),         QStringLiteral("Nombre"),    QStringLiteral("Apaterno"),
        QStringLiteral("AMaterno"),    QStringLiteral("Puesto"),    QStringLiteral("TipoPuesto"),
        QStringLiteral("Area"),        QStringLiteral("Encargado"), QStringLiteral("PuestoEnc"),
        QStringLiteral("Dependencia"), QStringLiteral("Elegido"),   QStringLiteral("firmadir")};
    return columnas;
}

}  // namespace kastrel
