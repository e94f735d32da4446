#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "Report.h"
#include "ReportRenderer.h"

class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace kastrel {

class ReportDataset;

// The report preview: pages forward and back, page number, zoom, printing
// through the system's print dialog and export to PDF. Only the page on
// view is drawn, so a batch of thousands of forms opens at once.
class PreviewWindow : public QDialog {
    Q_OBJECT
  public:
    // The window keeps its own copy of the report; `data` (the dataset the
    // report names, may be null) must outlive the window.
    PreviewWindow(const Report& report, const ReportDataset* data, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    int currentPage() const { return page_; }  // 0-based
    int pageCount() const { return renderer_.pageCount(); }
    double zoom() const { return zoom_; }

    // Called after each print or PDF export that completed: the screen that
    // opened the preview records the batch as issued.
    std::function<void()> onIssued;

  public slots:
    void showPage(int page);
    void setZoom(double zoom);
    void print();
    void exportToPdf();
    // Without a dialog: for the command-line tool and tests.
    bool exportPdfTo(const QString& path, QString& error);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    Report report_;
    ReportRenderer renderer_;
    int page_ = 0;
    double zoom_ = 1.0;
    enum class Fit { None, Width, Page } fit_ = Fit::None;

    QToolButton* print_;
    QToolButton* pdf_;
    QToolButton* first_;
    QToolButton* previous_;
    QSpinBox* pageBox_;
    QLabel* pageTotal_;
    QToolButton* next_;
    QToolButton* last_;
    QComboBox* zoomBox_;
    QScrollArea* scroll_;
    QLabel* canvas_;

    void buildUi();
    void redraw();
    void updateControls();
    void zoomChosen(int index);
    double fitZoom() const;
    // Runs a long job behind a progress dialog; false when cancelled.
    bool withProgress(const QString& caption,
                      const std::function<bool(const std::function<bool(int, int)>&)>& job);
    void showError(const QString& text);
};

}  // namespace kastrel
