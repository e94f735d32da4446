// kastrel-admin emisiones: the record of the batches of forms issued.

#include <QFile>
#include <QTextStream>

#include "Commands.h"
#include "Connection.h"
#include "DatabaseError.h"
#include "Emisiones.h"
#include "OpcionesRegistro.h"
#include "Sellos.h"

using namespace kastrel;

namespace {

// A day as dd/mm/aaaa or aaaa-mm-dd; invalid when it is neither.
QDate leerFecha(const QString& texto) {
    // Formats are tried in order and the first valid parse wins. The last one accepts a day and
    // month without leading zeros.
    for (const char* formato : {"dd/MM/yyyy", "yyyy-MM-dd", "d/M/yyyy"}) {
        const QDate d = QDate::fromString(texto, QLatin1String(formato));
        if (d.isValid()) return d;
    }
    return QDate();
}

// A CSV field: quoted when it holds a separator, a quote or a line end.
QString campo(const QString& t) {
    // A field without ';', '"' or a line end is written as is. Otherwise its quotes are doubled
    // and it is wrapped in quotes, so a"b becomes "a""b".
    if (!t.contains(u';') && !t.contains(u'"') && !t.contains(u'\n')) return t;
    return u'"' + QString(t).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// The order must match the header written by cmdEmisiones. The employee keys are joined with
// commas, which are not the CSV separator.
QStringList columnas(const Emision& e) {
    QStringList claves;
    for (qint64 k : e.empleados) claves << QString::number(k);
    return {QString::number(e.ide),
            e.fecha.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
            e.usuario,
            e.plantilla,
            e.periodo,
            e.anio,
            e.filtros,
            QString::number(e.cedulas),
            claves.join(u',')};
}

}  // namespace

int cmdEmisiones(const QStringList& args) {
    // --desde, --hasta and --csv are the options that take a value.
    const OpcionesRegistro o = leerOpcionesRegistro(
        args, {QStringLiteral("--desde"), QStringLiteral("--hasta"), QStringLiteral("--csv")}, 0);
    QDate desde, hasta;
    // Each option is paired with the date it fills, so both are parsed and checked by the same
    // code.
    for (const auto& [opcion, dia] : {std::pair{QStringLiteral("--desde"), &desde},
                                      std::pair{QStringLiteral("--hasta"), &hasta}}) {
        if (!o.valores.contains(opcion)) continue;
        *dia = leerFecha(o.valores.value(opcion));
        if (!dia->isValid())
            throw ErrorDeUso(QStringLiteral("%1 espera una fecha dd/mm/aaaa: %2")
                                 .arg(opcion, o.valores.value(opcion)));
    }
    // The order is checked only when both dates were given. A missing one stays an invalid QDate
    // when passed to leerEmisiones.
    if (desde.isValid() && hasta.isValid() && desde > hasta)
        throw ErrorDeUso(QStringLiteral("--desde es posterior a --hasta."));
    Connection conn;
    abrirRegistro(o.db, conn);
    try {
        // A register without the emission chain is treated as not up to date, with the same exit 3
        // that verificar uses.
        if (!tieneSellos(conn, cadenaEmisiones())) {
            lineaError(QStringLiteral(
                "La base de datos no ha sido actualizada: no lleva registro de cédulas emitidas. "
                "Ejecute «kastrel-admin actualizar»."));
            return 3;
        }
        const std::vector<Emision> lista = leerEmisiones(conn, desde, hasta);
        if (o.valores.contains(QStringLiteral("--csv"))) {
            const QString ruta = o.valores.value(QStringLiteral("--csv"));
            QFile f(ruta);
            // Truncate replaces any earlier file at that path.
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                throw ErrorDeUso(
                    QStringLiteral("No se puede escribir %1: %2").arg(ruta, f.errorString()));
            }
            QTextStream out(&f);
            out << "Clave;Fecha;Usuario;Plantilla;Periodo;Año;Filtros;Cédulas;Empleados\n";
            for (const Emision& e : lista) {
                QStringList fila;
                for (const QString& c : columnas(e)) fila << campo(c);
                out << fila.join(u';') << '\n';
            }
            // Flushing before reading f.error() makes a failed write show up here, as exit 1,
            // instead of going unnoticed.
            out.flush();
            if (f.error() != QFileDevice::NoError) {
                lineaError(QStringLiteral("No se pudo escribir %1: %2").arg(ruta, f.errorString()));
                return 1;
            }
            lineaSalida(QStringLiteral("%1 emisiones escritas en %2").arg(lista.size()).arg(ruta));
            return 0;
        }
        // The last item of columnas(e) is the comma-joined list of employee keys, reused for %9.
        if (lista.empty()) lineaSalida(QStringLiteral("No hay emisiones en esas fechas."));
        for (const Emision& e : lista)
            lineaSalida(
                QStringLiteral("%1  %2  %3  %4 %5 %6  %7 cédulas  filtros: %8  empleados: %9")
                    .arg(e.ide)
                    .arg(e.fecha.toString(QStringLiteral("dd/MM/yyyy HH:mm")), e.usuario,
                         e.plantilla, e.periodo, e.anio)
                    .arg(e.cedulas)
                    .arg(e.filtros.isEmpty() ? QStringLiteral("ninguno") : e.filtros,
                         columnas(e).last()));
        return 0;
    } catch (const DatabaseError& e) {
        lineaError(e.message());
        return 1;
    }
}
