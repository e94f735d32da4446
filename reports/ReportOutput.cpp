#include "ReportOutput.h"

#include <QDir>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include "ReportRenderer.h"
#include "WriteProblem.h"

namespace kastrel {
namespace {

QPageLayout layoutFor(const ReportRenderer& renderer, int page) {
    const QSizeF mm = renderer.pageSizeMm(page);
    const QPageSize size(mm, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter);
}

// Draws every page on a paint device that is already set up; `next` starts
// a new page.
bool drawAll(const ReportRenderer& renderer, QPainter& painter,
             const std::function<bool(int)>& next, const ReportProgress& progress) {
    const int total = renderer.pageCount();
    for (int i = 0; i < total; ++i) {
        if (i > 0 && !next(i)) return false;
        renderer.render(painter, i);
        if (progress && !progress(i + 1, total)) return false;
    }
    return true;
}

}  // namespace

bool exportPdf(const ReportRenderer& renderer, const QString& path, const QString& title,
               const ReportProgress& progress) {
    if (renderer.pageCount() == 0)  // a PDF cannot hold no page at all
        throw ExportError(QStringLiteral("El reporte no tiene páginas que exportar."));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ExportError(QStringLiteral("No se pudo crear el archivo «%1»: %2.")
                              .arg(QDir::toNativeSeparators(path), whyCannotWrite(path)));
    bool complete = true;
    {
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Kastrel"));
        writer.setTitle(title);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_6);
        writer.setResolution(600);
        if (renderer.pageCount() > 0) writer.setPageLayout(layoutFor(renderer, 0));
        QPainter painter;
        if (!painter.begin(&writer))
            throw ExportError(QStringLiteral("No se pudo escribir el PDF «%1».")
                                  .arg(QDir::toNativeSeparators(path)));
        complete = drawAll(
            renderer, painter,
            [&](int i) {
                writer.setPageLayout(layoutFor(renderer, i));
                return writer.newPage();
            },
            progress);
        painter.end();
    }
    if (!complete) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        throw ExportError(QStringLiteral("No se pudo guardar el archivo «%1»: %2.")
                              .arg(QDir::toNativeSeparators(path), whyCannotWrite(path)));
    return true;
}

bool prepareReport(const ReportRenderer& renderer, const ReportProgress& progress) {
    const int sets = renderer.pagesPerSet() ? renderer.pageCount() / renderer.pagesPerSet() : 0;
    for (int record = 0; record < sets; ++record) {
        renderer.readRecord(record);
        if (progress && !progress(record + 1, sets)) return false;
    }
    return true;
}

}  // namespace kastrel
