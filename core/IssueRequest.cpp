/*
 * Turns the issue screen's period and year into the four month names and the date text of the
 * forms, and picks the report template from the heads flag and the post type.
 */
#include "IssueRequest.h"

#include "Listas.h"

namespace kastrel {

std::optional<PeriodTexts> periodTexts(const QString& periodo, const QString& anio) {
    const int n = periodos().indexOf(periodo);  // exact: "primero" is no period
    if (n < 0) return std::nullopt;
    // "Segundo" has index 1 → MAYO..AGOSTO, fecha " AGOSTO DE " followed by anio as typed.
    const QStringList months = meses().mid(n * 4, 4);
    return PeriodTexts{months, " " + months.last() + " DE " + anio};
}

QString templateFileName(bool soloJefes, const QString& tipoPuesto) {
    if (soloJefes) return QStringLiteral("jefes.fr3");
    return tipoPuesto == QLatin1String(kTipoServicios) ? QStringLiteral("cedula4.fr3")
                                                       : QStringLiteral("ceduadmin.fr3");
}

}  // namespace kastrel
