#pragma once

#include <QByteArray>
#include <QString>

#include "Report.h"

namespace kastrel {

// Report templates are XML files of our own format (root element
// <kastrel-report>), written and read here.

// Reads a template file. On any fault `report` is left untouched and `error`
// holds a Spanish message naming the file and the fault.
bool readReportFile(const QString& path, Report& report, QString& error);
// Same, from bytes; `sourceName` names the origin in messages and resolves
// relative picture paths.
bool readReportXml(const QByteArray& xml, const QString& sourceName, Report& report,
                   QString& error);

QByteArray writeReportXml(const Report& report);
// Writes through a temporary file so a failed write never leaves half a
// template behind.
bool writeReportFile(const Report& report, const QString& path, QString& error);

}  // namespace kastrel
