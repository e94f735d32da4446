#pragma once

#include "ReportOutput.h"

class QPrinter;

namespace kastrel {

// Letter, full page, two-sided on the long edge: the grid falls on the back
// of its own cover.
void preparePrinter(QPrinter& printer, const QString& title);
// False when cancelled; throws ExportError when the printer refuses.
bool printReport(const ReportRenderer& renderer, QPrinter& printer,
                 const ReportProgress& progress = {});

}  // namespace kastrel
