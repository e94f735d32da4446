#pragma once

#include <QString>
#include <functional>

class QPrinter;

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

// Reads every record's texts once, as the issue does before it shows the
// preview, reporting each record done; false when `progress` answers false
// (cancelled), true when every record was read.
bool prepareReport(const ReportRenderer& renderer, const ReportProgress& progress);

// Letter, full page, two-sided on the long edge: the grid falls on the back
// of its own cover.
void preparePrinter(QPrinter& printer, const QString& title);
bool printReport(const ReportRenderer& renderer, QPrinter& printer, QString& error,
                 const ReportProgress& progress = {});

}  // namespace kastrel
