#pragma once

#include <QString>
#include <functional>

#include "ExportError.h"

namespace kastrel {

class ReportRenderer;

// Called after each page; answering false stops the work.
using ReportProgress = std::function<bool(int done, int total)>;

// Writes every page to a PDF file (Letter pages as the definition says,
// "Kastrel" as creator). The file appears only when the whole report is
// written; on failure or cancel nothing is left. Returns false when
// cancelled; throws ExportError on failure.
bool exportPdf(const ReportRenderer& renderer, const QString& path, const QString& title,
               const ReportProgress& progress = {});

// Reads every record's texts once, as the issue does before it shows the
// preview, reporting each record done; false when `progress` answers false
// (cancelled), true when every record was read.
bool prepareReport(const ReportRenderer& renderer, const ReportProgress& progress);

}  // namespace kastrel
