/*
 * Sends a ReportRenderer's pages to a PDF file or a QPrinter, and can read every record once
 * before a preview. exportPdf and printReport both draw each page through ReportRenderer::render
 * with one QPainter begun on the device. They start a new device page between pages and call the
 * optional progress callback after each page, and a false answer stops the loop. exportPdf writes
 * through a QSaveFile, so the target file changes only on commit, and it gives each PDF page its
 * own size; printReport keeps to a page range chosen on the printer. Failures come back as Spanish
 * messages in `error`, which stays empty after a cancel.
 */
#include "ReportOutput.h"

#include <QDir>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

#include "ReportRenderer.h"
#include "WriteProblem.h"

namespace kastrel {
namespace {

QPageLayout layoutFor(const ReportRenderer& renderer, int page) {
    const QSizeF mm = renderer.pageSizeMm(page);
    // FuzzyMatch lets a size close to a standard paper be taken as that paper. The orientation is
    // Portrait because pageSizeMm already swaps width and height for landscape pages. Margins are
    // zero so the renderer's millimetres start at the paper's corner.
    const QPageSize size(mm, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter);
}

// Draws every page on a paint device that is already set up; `next` starts
// a new page.
bool drawAll(const ReportRenderer& renderer, QPainter& painter,
             const std::function<bool(int)>& next, const ReportProgress& progress) {
    const int total = renderer.pageCount();
    for (int i = 0; i < total; ++i) {
        // `next` is called only between pages, so the first page uses the layout set before the
        // painter began; its false ends the job, as does a false from progress after a page is
        // drawn.
        if (i > 0 && !next(i)) return false;
        renderer.render(painter, i);
        if (progress && !progress(i + 1, total)) return false;
    }
    return true;
}

}  // namespace

bool exportPdf(const ReportRenderer& renderer, const QString& path, const QString& title,
               QString& error, const ReportProgress& progress) {
    error.clear();
    if (renderer.pageCount() == 0) {  // a PDF cannot hold no page at all
        error = QStringLiteral("El reporte no tiene páginas que exportar.");
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("No se pudo crear el archivo «%1»: %2.")
                    .arg(QDir::toNativeSeparators(path), whyCannotWrite(path));
        return false;
    }
    bool complete = true;
    {
        // The writer lives in this block so that it and its painter are finished before the
        // QSaveFile is committed or cancelled.
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Kastrel"));
        writer.setTitle(title);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_6);
        // At 600 dots per inch, the renderer's Scale gets about 23.6 device units per millimetre.
        writer.setResolution(600);
        if (renderer.pageCount() > 0) writer.setPageLayout(layoutFor(renderer, 0));
        QPainter painter;
        if (!painter.begin(&writer)) {
            error = QStringLiteral("No se pudo escribir el PDF «%1».")
                        .arg(QDir::toNativeSeparators(path));
            // Returning here leaves the QSaveFile uncommitted, so its destructor discards the
            // partial file.
            return false;
        }
        complete = drawAll(
            renderer, painter,
            [&](int i) {
                // Each page gets its own size before newPage, so one PDF can mix paper sizes.
                writer.setPageLayout(layoutFor(renderer, i));
                return writer.newPage();
            },
            progress);
        painter.end();
    }
    if (!complete) {
        // A cancel leaves `error` empty, which is how callers tell it apart from a failure.
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        error = QStringLiteral("No se pudo guardar el archivo «%1»: %2.")
                    .arg(QDir::toNativeSeparators(path), whyCannotWrite(path));
        return false;
    }
    return true;
}

bool prepareReport(const ReportRenderer& renderer, const ReportProgress& progress) {
    // There is one set of pages per record, so 6 pages with 2 per set give records 0 to 2; without
    // a dataset there is one set, read as record 0, and a report with no pages reads nothing.
    const int sets = renderer.pagesPerSet() ? renderer.pageCount() / renderer.pagesPerSet() : 0;
    for (int record = 0; record < sets; ++record) {
        renderer.readRecord(record);
        if (progress && !progress(record + 1, sets)) return false;
    }
    return true;
}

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

bool printReport(const ReportRenderer& renderer, QPrinter& printer, QString& error,
                 const ReportProgress& progress) {
    error.clear();
    if (renderer.pageCount() == 0) {
        error = QStringLiteral("El reporte no tiene páginas que imprimir.");
        return false;
    }
    printer.setFullPage(true);
    int first = 0, last = renderer.pageCount() - 1;
    // The printer's page numbers are 1-based: from 2 to 4 prints indices 1 to 3, total 3, and a
    // toPage past the end is cut to the last page; a fromPage of 0 prints everything.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(0, printer.fromPage() - 1);
        last = std::min(last, printer.toPage() - 1);
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        error =
            QStringLiteral("No se pudo iniciar la impresión en «%1».").arg(printer.printerName());
        return false;
    }
    const int total = last - first + 1;
    bool complete = true;
    for (int i = first; complete && i <= last; ++i) {
        // newPage is needed only between pages; a failure there, or a false from progress, ends
        // the loop at its next check.
        if (i > first && !printer.newPage())
            complete = false;
        else
            renderer.render(painter, i);
        if (complete && progress && !progress(i - first + 1, total)) complete = false;
    }
    // abort cancels the print job begun with the painter, so a stopped run is not sent as a
    // partial document.
    if (!complete) printer.abort();
    painter.end();
    return complete;
}

}  // namespace kastrel
