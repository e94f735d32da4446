/*
 * Maps the issue screen's exact period name and year to four month names and a date text, and
 * chooses the report template. Heads win over post type, and only exactly "SERVICIOS" picks the
 * service template.
 */
#include "SolicitudEmision.h"

#include "Listas.h"

namespace kastrel {

std::optional<TextosPeriodo> textosPeriodo(const QString& periodo, const QString& anio) {
    const int n = periodos().indexOf(periodo);  // exact: "primero" is no period
    if (n < 0) return std::nullopt;
    // Period index n takes months n*4 to n*4+3; the date text names the last of them.
    const QStringList months = meses().mid(n * 4, 4);
    return TextosPeriodo{months, " " + months.last() + " DE " + anio};
}

QString plantillaEmision(bool soloJefes, const QString& tipoPuesto) {
    if (soloJefes) return QStringLiteral("jefes.fr3");
    return tipoPuesto == QLatin1String(kTipoServicios) ? QStringLiteral("cedula4.fr3")
                                                       : QStringLiteral("ceduadmin.fr3");
}

}  // namespace kastrel
