#pragma once

#include <QByteArray>
#include <QString>

#include "Report.h"
#include "TemplateError.h"

namespace kastrel {

// Report templates are XML files of our own format (root element
// <kastrel-report>), written and read here.

// Reads a template file. Any fault throws a TemplateError whose Spanish
// message names the file and the fault.
Report readReportFile(const QString& path);
// Same, from bytes; `sourceName` names the origin in messages and resolves
// relative picture paths.
Report readReportXml(const QByteArray& xml, const QString& sourceName);

QByteArray writeReportXml(const Report& report);
// Writes through a temporary file so a failed write never leaves half a
// template behind; a failure throws a TemplateError.
void writeReportFile(const Report& report, const QString& path);

}  // namespace kastrel
