#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "Report.h"

namespace kastrel {

// What the issue screen's controls say when "Emitir Cédulas" is pressed.
struct IssueRequest {
    bool soloJefes = false;  // "Sólo jefes:"
    QString tipoPuesto;      // post-type combo text
    QString periodo;         // period combo text
    QString mesJefe;         // month combo text (heads)
    QString anio;            // year combo text, used as typed
};

// Months and date of a period; none for any text but the three exact ones.
struct PeriodTexts {
    QStringList months;  // Mes1..Mes4
    QString fecha;
};
std::optional<PeriodTexts> periodTexts(const QString& periodo, const QString& anio);

// The folder the templates are read from: the program's folder + "Reportes/"
// when that folder exists, else the installed share/kastrel/Reportes/, unless
// set otherwise (tests, the command-line tool).
QString templateFolder();
void setTemplateFolder(const QString& folder);  // empty: back to the default

// "cedula4.fr3" for exactly "SERVICIOS", "ceduadmin.fr3" for any other post
// type, "jefes.fr3" for heads whatever the post type.
QString templateFileName(bool soloJefes, const QString& tipoPuesto);
inline const QString kBlankTemplate = QStringLiteral("blanco.fr3");

// Write the period's texts (mes1..mes4, Fecha) or the heads' date into a
// loaded template; objects the template lacks are skipped.
void applyPeriod(Report& report, const QString& periodo, const QString& anio);
void applyHeadsDate(Report& report, const QString& mes, const QString& anio);

// Loads the issue's template afresh from the folder and writes its texts.
// On failure `report` is untouched and `error` tells the user why.
bool prepareIssue(const IssueRequest& request, Report& report, QString& error);
bool prepareBlank(Report& report, QString& error);

}  // namespace kastrel
