/*
 * Turns an Informe into the lines of text shown to the user and into the command's exit code, from
 * the fields importarAccess filled.
 */
#include "Importacion.h"

namespace kastrel {

QString Informe::texto() const {
    QStringList l;
    l << QStringLiteral("Importación de %1").arg(origen) << QStringLiteral("en %1").arg(destino);
    // A negative width pads on the right, a positive one on the left: names are left-aligned in 12
    // characters and counts right-aligned under their headings.
    l << QStringLiteral("%1 %2 %3 %4")
             .arg(QStringLiteral("Tabla"), -12)
             .arg(QStringLiteral("Leídas"), 8)
             .arg(QStringLiteral("Importadas"), 11)
             .arg(QStringLiteral("Rechazadas"), 11);
    for (const CuentaTabla& t : tablas)
        l << QStringLiteral("%1 %2 %3 %4")
                 .arg(t.tabla, -12)
                 .arg(t.leidas, 8)
                 .arg(t.importadas, 11)
                 .arg(t.rechazadas, 11);
    l << QStringLiteral("Referencias a filas que no existen (se importan tal cual):")
      << QStringLiteral("  empleados sin su área: %1").arg(sinArea)
      << QStringLiteral("  empleados sin su puesto: %1").arg(sinPuesto)
      << QStringLiteral("  entradas de la bitácora sin su usuario: %1").arg(sinUsuario);
    if (!rechazos.empty()) {
        l << QStringLiteral("Filas que el registro no admite: %1").arg(rechazos.size());
        for (const Rechazo& r : rechazos) {
            // Rows with no key, as in Historial, are placed by table and row number only.
            const QString donde =
                r.clave.isEmpty()
                    ? QStringLiteral("%1, fila %2").arg(r.tabla).arg(r.fila)
                    : QStringLiteral("%1, fila %2 (ide %3)").arg(r.tabla).arg(r.fila).arg(r.clave);
            // A rejection naming a column is a text over its limit; one without a column is a
            // refusal by the database, shown with its message.
            l << (r.columna.isEmpty()
                      ? QStringLiteral("  %1: %2").arg(donde, r.causa)
                      : QStringLiteral("  %1: %2 tiene %3 caracteres; el límite es %4.")
                            .arg(donde, r.columna)
                            .arg(r.largo)
                            .arg(r.limite));
        }
    }
    if (!csvRechazados.isEmpty())
        l << QStringLiteral("Las filas rechazadas se escribieron completas en %1")
                 .arg(csvRechazados);
    switch (final) {
        case Final::Completa:
            l << QStringLiteral("Importación completa: se importaron todas las filas.");
            break;
        case Final::ConRechazos:
            l << QStringLiteral("Importación hecha sin las filas rechazadas.");
            break;
        case Final::Rechazada:
            l << QStringLiteral(
                "No se importó nada: hay filas que el registro no admite. "
                "Con --omitir-rechazados se importan las demás y las "
                "rechazadas se escriben en un archivo CSV.");
            break;
        case Final::Interrumpida:
            l << QStringLiteral("Importación interrumpida: no se escribió nada.");
            break;
        case Final::Error:
        case Final::FalloEscritura:
            l << QStringLiteral("No se importó nada: %1").arg(error);
            break;
    }
    return l.join(QLatin1Char('\n'));
}

int Informe::codigoSalida() const {
    switch (final) {
        case Final::Completa:
            return 0;
        case Final::ConRechazos:
        case Final::Rechazada:
            return 3;
        case Final::Interrumpida:
            return 130;
        case Final::FalloEscritura:
            return 1;
        case Final::Error:
            break;
    }
    // Error leaves the switch and gets 2, as would any value not listed.
    return 2;
}

}  // namespace kastrel
