/*
 * Prints a report through a QPrinter: preparePrinter sets a Letter portrait, margin-free,
 * long-edge duplex job with uncollated copies, and printReport paints the chosen pages one by one
 * through the renderer, calling the progress callback after each page.
 */
#include "ReportPrinting.h"

#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include "ReportRenderer.h"

namespace kastrel {

void preparePrinter(QPrinter& printer, const QString& title) {
    printer.setDocName(title);
    printer.setCreator(QStringLiteral("Kastrel"));
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(), QPageLayout::Millimeter);
    printer.setDuplex(QPrinter::DuplexLongSide);
    printer.setCollateCopies(false);
}

bool printReport(const ReportRenderer& renderer, QPrinter& printer,
                 const ReportProgress& progress) {
    if (renderer.pageCount() == 0)
        throw ExportError(QStringLiteral("El reporte no tiene páginas que imprimir."));
    printer.setFullPage(true);
    int first = 0, last = renderer.pageCount() - 1;
    // fromPage and toPage are 1-based, with 0 meaning no range, so they are turned into 0-based
    // indices clamped to the report; range 2–99 on five pages gives first 1, last 4.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(0, printer.fromPage() - 1);
        last = std::min(last, printer.toPage() - 1);
    }
    QPainter painter;
    if (!painter.begin(&printer))
        throw ExportError(
            QStringLiteral("No se pudo iniciar la impresión en «%1».").arg(printer.printerName()));
    const int total = last - first + 1;
    bool complete = true;
    for (int i = first; complete && i <= last; ++i) {
        // Each page after the first needs newPage; if it fails, the loop stops without rendering
        // that page.
        if (i > first && !printer.newPage())
            complete = false;
        else
            renderer.render(painter, i);
        // The callback gets pages done and the total; returning false cancels.
        if (complete && progress && !progress(i - first + 1, total)) complete = false;
    }
    // Abort comes before end, so a cancelled job is dropped rather than finished.
    if (!complete) printer.abort();
    painter.end();
    return complete;
}

}  // namespace kastrel
