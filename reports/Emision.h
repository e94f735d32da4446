#pragma once

#include <QString>

#include "Report.h"
#include "SolicitudEmision.h"
#include "TemplateError.h"

namespace kastrel {

// The folder the templates are read from: the program's folder + "Reportes/"
// when that folder exists, else the installed share/kastrel/Reportes/, unless
// set otherwise (tests, the command-line tool).
QString templateFolder();
void setTemplateFolder(const QString& folder);  // empty: back to the default

// Write the period's texts (mes1..mes4, Fecha) or the heads' date into a
// loaded template; objects the template lacks are skipped.
void applyPeriod(Report& report, const QString& periodo, const QString& anio);
void applyHeadsDate(Report& report, const QString& mes, const QString& anio);

// Loads the issue's template afresh from the folder and writes its texts.
// A template that cannot be read throws a TemplateError telling the user why.
Report prepareIssue(const SolicitudEmision& request);
Report prepareBlank();

}  // namespace kastrel
