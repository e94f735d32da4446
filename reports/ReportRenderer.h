#pragma once

#include <QImage>
#include <QSizeF>
#include <memory>
#include <unordered_map>

#include "Report.h"

class QPainter;
class QTextDocument;

namespace kastrel {

class ReportDataset;
struct ExpressionContext;

// Turns a definition and its data into pages, one at a time: page i belongs
// to record i / pagesPerSet, so a batch of thousands of forms is never held
// in memory. The same drawing goes to the preview, the printer and PDF.
class ReportRenderer {
  public:
    // `data` is the dataset named by the report (may be null: no records).
    // Both must outlive the renderer.
    ReportRenderer(const Report& report, const ReportDataset* data);

    int pagesPerSet() const { return int(report_.pages.size()); }
    int pageCount() const;
    int recordOf(int pageIndex) const;
    const ReportPage& pageAt(int pageIndex) const;
    QSizeF pageSizeMm(int pageIndex) const;

    // Draws the page with the paper's top left corner at the painter's
    // origin; the scale comes from the device's resolution.
    void render(QPainter& painter, int pageIndex) const;
    // Evaluates every text of one record's pages without drawing: reads the
    // record through the dataset and lays out its rich texts.
    void readRecord(int record) const;
    // The page as an image at the given resolution (preview, tests).
    QImage renderImage(int pageIndex, double dpi) const;

  private:
    const Report& report_;
    const ReportDataset* data_;
    // A rich text's fixed part parsed once, and the last record's layout.
    struct RichCache {
        std::shared_ptr<QTextDocument> fixed;  // markers where values go
        QStringList sources;
        QStringList values;
        std::shared_ptr<QTextDocument> doc;
    };
    mutable std::unordered_map<const ReportObject*, RichCache> richCache_;
    QTextDocument& richLayout(const ReportObject& o, const ExpressionContext& context) const;
};

}  // namespace kastrel
