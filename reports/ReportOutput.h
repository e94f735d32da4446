#pragma once

#include <QString>
#include <functional>

namespace kastrel {

class ReportRenderer;

// Called after each page; answering false stops the work.
using ReportProgress = std::function<bool(int done, int total)>;

// Writes every page to a PDF file (Letter pages as the definition says,
// "Kastrel" as creator). The file appears only when the whole report is
// written; on failure or cancel nothing is left and `error` says why
// (empty after a cancel).
bool exportPdf(const ReportRenderer& renderer, const QString& path, const QString& title,
               QString& error, const ReportProgress& progress = {});

}  // namespace kastrel
