#pragma once

#include <QImage>
#include <QSizeF>

#include "Report.h"

class QPainter;

namespace kastrel {

class ReportDataset;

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
    // The page as an image at the given resolution (preview, tests).
    QImage renderImage(int pageIndex, double dpi) const;

  private:
    const Report& report_;
    const ReportDataset* data_;
};

}  // namespace kastrel
