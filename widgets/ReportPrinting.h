#pragma once

#include "ReportOutput.h"

class QPrinter;

namespace kastrel {

// Letter, full page, two-sided on the long edge: the grid falls on the back
// of its own cover.
void preparePrinter(QPrinter& printer, const QString& title);
bool printReport(const ReportRenderer& renderer, QPrinter& printer, QString& error,
                 const ReportProgress& progress = {});

}  // namespace kastrel
