/*
 * Writes one Historial row for each saved or deleted employee, worded from a snapshot of that
 * employee. The owner calls the hooks around each dataset event: alEditar when an edit starts,
 * antesDeGuardar and despuesDeGuardar around a post, and antesDeEliminar and despuesDeEliminar
 * around a delete. The before hooks set estado and the snapshot fields, and the after hooks read
 * them to choose and word the entry. escribir then inserts and posts the log row, and the
 * AfterPost handler installed by the constructor seals it.
 */
#include "BitacoraEmpleados.h"

#include <QDate>
#include <QDateTime>

#include "Connection.h"
#include "DataSet.h"
#include "DatabaseError.h"
#include "Sellos.h"

using namespace kastrel;

BitacoraEmpleados::BitacoraEmpleados(DataSet& empleados, DataSet& historial,
                                     std::function<qint64()> usuario)
    : empleados(empleados), historial(historial), usuario(std::move(usuario)) {
    // Each log row is sealed inside its own save, so a row that cannot be
    // sealed is not written either.
    historial.AfterPost = [](DataSet& h) {
        // Assigning AfterPost replaces any handler historial had before; the row to seal is
        // identified by its ide field.
        sellarFila(*h.connection(), cadenaHistorial(),
                   h.FieldByName(QStringLiteral("ide")).AsInteger());
    };
}

BitacoraEmpleados::Datos BitacoraEmpleados::leer() const {
    // Reads the employee dataset's current field values, so in Edit state these are what the user
    // has typed.
    auto texto = [this](const char* campo) {
        return empleados.FieldByName(QLatin1String(campo)).AsString();
    };
    Datos d;
    d.nombre = texto("Nombre");
    d.apaterno = texto("Apaterno");
    d.amaterno = texto("AMaterno");
    d.area = texto("Area");
    d.oficio = texto("Oficio");
    d.jefe = empleados.FieldByName(QStringLiteral("jefe")).AsBoolean();
    return d;
}

void BitacoraEmpleados::tomar(const Datos& d) {
    // Joins the parts with single spaces even when one is empty: ANA, PÉREZ and an empty AMaterno
    // give "ANA PÉREZ ".
    Nombre = d.nombre + QLatin1Char(' ') + d.apaterno + QLatin1Char(' ') + d.amaterno;
    Direccion = d.area;
    Puesto = d.oficio;
    Esjefe = d.jefe ? QStringLiteral("ES JEFE") : QStringLiteral("NO ES JEFE");
}

void BitacoraEmpleados::alEditar() { alIniciarEdicion = leer(); }

void BitacoraEmpleados::antesDeGuardar() {
    // During an edit the dataset holds the typed values, so the old data comes from the alEditar
    // snapshot; an insert has no old data and snapshots the new row. Any other state leaves estado
    // and the snapshot as they were.
    if (empleados.State() == DataSetState::Edit) {
        estado = 1;
        tomar(alIniciarEdicion);
    } else if (empleados.State() == DataSetState::Insert) {
        estado = 2;
        tomar(leer());
    }
}

void BitacoraEmpleados::despuesDeGuardar() {
    // Read after the post, so these are the saved values.
    const Datos g = leer();
    const QString jefe = g.jefe ? QStringLiteral(" ES JEFE") : QStringLiteral(" NO ES JEFE");
    QString accion;
    if (estado == 1) {
        accion = QStringLiteral(" SE REALIZÓ UNA EDICIÓN DEL EMPLEADO, LOS DATOS ERAN: NOMBRE: ") +
                 Nombre + QStringLiteral(" ÁREA: ") + Direccion + QStringLiteral(" PUESTO: ") +
                 Puesto + QStringLiteral(" Y ") + Esjefe +
                 QStringLiteral(" --- SE SUSTITUYERON POR: ") + QStringLiteral(" NOMBRE: ") +
                 g.nombre + QLatin1Char(' ') + g.apaterno + QLatin1Char(' ') + g.amaterno +
                 QStringLiteral(" ÁREA: ") + g.area + QStringLiteral(" PUESTO: ") + g.oficio + jefe;
    } else if (estado == 2) {
        accion = QStringLiteral(" SE INSERTÓ UN NUEVO EMPLEADO, LOS DATOS SON: NOMBRE: ") +
                 g.nombre + QStringLiteral(" ÁREA: ") + g.area + QStringLiteral(" PUESTO: ") +
                 g.oficio + QStringLiteral(" Y ") + jefe;
    }
    escribir(accion);
}

void BitacoraEmpleados::antesDeEliminar() {
    estado = 3;
    // The after hook words its entry only from this snapshot.
    tomar(leer());
}

void BitacoraEmpleados::despuesDeEliminar() {
    escribir(QStringLiteral(" SE ELIMINÓ UN EMPLEADO, SUS DATOS ERAN: NOMBRE: ") + Nombre +
             QStringLiteral(" ÁREA: ") + Direccion + QStringLiteral(" PUESTO: ") + Puesto +
             QStringLiteral(" Y ") + Esjefe);
}

void BitacoraEmpleados::escribir(const QString& accion) {
    // Set before the insert, so ultimaEntrada returns the text even when the post fails.
    ultima = accion;
    historial.Insert();
    try {
        // Stores today's date at midnight; the time of day is not recorded.
        historial.FieldByName(QStringLiteral("Fecha"))
            .setAsDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
        historial.FieldByName(QStringLiteral("Usuario")).setAsInteger(usuario());
        historial.FieldByName(QStringLiteral("Accion")).setAsString(accion);
        historial.Post();
    } catch (const DatabaseError& e) {
        // The row is dropped so the next one starts clean; the employee's
        // save or delete that called us is rolled back with it.
        historial.Cancel();
        throw DatabaseError(
            QStringLiteral("No se pudo escribir la bitácora; no se guardó ningún cambio. %1")
                .arg(e.message()));
    } catch (...) {
        // Any other exception also cancels the row and passes on unchanged.
        historial.Cancel();
        throw;
    }
}
