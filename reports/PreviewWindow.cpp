/*
 * Shows a report in a dialog one page at a time as an image, and prints it or exports it to PDF.
 * renderer_ is built over the dialog's own report_, so report_ must be declared before it. Every
 * page change, zoom choice and resize in fit mode redraws the current page; page changes also call
 * updateControls to sync the page box and buttons. Printing and export run under a modal progress
 * dialog whose cancel stops the job. onIssued runs only when a job finishes with no error, and
 * slot bodies are wrapped so that an exception becomes an error box.
 */
#include "PreviewWindow.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "ReportOutput.h"

namespace kastrel {
namespace {

// Qt frames must never see an exception: each slot body runs in here.
template <typename F>
void guarded(QWidget* owner, F&& body) {
    // Any exception from the body is caught here and shown as a critical message: std::exception
    // with its what() text, anything else with a generic text.
    try {
        body();
    } catch (const std::exception& e) {
        QMessageBox::critical(owner, QStringLiteral("Error"), QString::fromUtf8(e.what()));
    } catch (...) {
        QMessageBox::critical(owner, QStringLiteral("Error"),
                              QStringLiteral("Ocurrió un error inesperado."));
    }
}

// The negative values are markers, not factors: -1 fits the page width and -2 the whole page.
// zoomChosen tells them apart from real factors by their sign.
const QList<std::pair<QString, double>> kZooms{{"50 %", 0.5},
                                               {"75 %", 0.75},
                                               {"100 %", 1.0},
                                               {"150 %", 1.5},
                                               {"200 %", 2.0},
                                               {QStringLiteral("Ancho de página"), -1},
                                               {QStringLiteral("Página completa"), -2}};

QToolButton* toolButton(QWidget* parent, const QString& text, const QString& name,
                        QStyle::StandardPixmap icon = QStyle::SP_CustomBase) {
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setObjectName(name);
    b->setAccessibleName(text);
    b->setToolTip(text);
    // SP_CustomBase stands for "no icon"; only when an icon is given is the text set beside it.
    if (icon != QStyle::SP_CustomBase) {
        b->setIcon(parent->style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    return b;
}

}  // namespace

PreviewWindow::PreviewWindow(const Report& report, const ReportDataset* data, QWidget* parent)
    : QDialog(parent), report_(report), renderer_(report_, data) {
    // A zoomPercent of zero or less falls back to 1.0; 100 gives 1.0.
    zoom_ = report_.preview.zoomPercent > 0 ? report_.preview.zoomPercent / 100.0 : 1.0;
    buildUi();
    showPage(0);
}

PreviewWindow::~PreviewWindow() = default;

// The window opens at its usual size where that fits, and otherwise as large
// as the screen it opens on allows, title bar included, and wholly on it.
void PreviewWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QScreen* s = QGuiApplication::screenAt(geometry().center());
    if (!s) s = screen();
    if (!s) return;
    const QRect area = s->availableGeometry();
    // When the frame is not known yet (frame height no larger than the client height), a 32-pixel
    // title bar is assumed.
    const int marcoAlto =
        frameGeometry().height() > height() ? frameGeometry().height() - height() : 32;
    const int marcoAncho = frameGeometry().width() - width();
    // The client size is shrunk to fit the screen minus the frame. For example, 900×1000 on a
    // 1366×728 area with a 32-pixel title and no side frame becomes 900×696.
    const QSize cabe(qMin(width(), area.width() - marcoAncho),
                     qMin(height(), area.height() - marcoAlto));
    if (cabe != size()) resize(cabe);
    // The top-left corner is clamped so the framed window lies within the available area.
    const QPoint esquina(qBound(area.left(), x(), area.right() - cabe.width() - marcoAncho),
                         qBound(area.top(), y(), area.bottom() - cabe.height() - marcoAlto));
    if (esquina != pos()) move(esquina);
}

void PreviewWindow::buildUi() {
    setObjectName("PreviewWindow");
    setWindowTitle(QStringLiteral("Vista previa - %1").arg(report_.name));
    setAccessibleName(QStringLiteral("Vista previa del reporte"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(900, 1000);

    auto* bar = new QHBoxLayout;
    print_ = toolButton(this, QStringLiteral("Imprimir"), "btnImprimir");
    print_->setIcon(QIcon::fromTheme("document-print"));
    print_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    pdf_ =
        toolButton(this, QStringLiteral("Exportar a PDF"), "btnExportarPdf", QStyle::SP_FileIcon);
    first_ = toolButton(this, QStringLiteral("Primera página"), "btnPrimera",
                        QStyle::SP_MediaSkipBackward);
    previous_ = toolButton(this, QStringLiteral("Página anterior"), "btnAnterior",
                           QStyle::SP_MediaSeekBackward);
    next_ = toolButton(this, QStringLiteral("Página siguiente"), "btnSiguiente",
                       QStyle::SP_MediaSeekForward);
    last_ =
        toolButton(this, QStringLiteral("Última página"), "btnUltima", QStyle::SP_MediaSkipForward);
    for (QToolButton* b : {first_, previous_, next_, last_})
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);

    auto* pageLabel = new QLabel(QStringLiteral("Página:"), this);
    pageBox_ = new QSpinBox(this);
    pageBox_->setObjectName("spnPagina");
    pageBox_->setAccessibleName(QStringLiteral("Número de página"));
    pageLabel->setBuddy(pageBox_);
    pageTotal_ = new QLabel(this);
    pageTotal_->setObjectName("lblTotalPaginas");
    pageTotal_->setAccessibleName(QStringLiteral("Total de páginas"));

    auto* zoomLabel = new QLabel(QStringLiteral("Zoom:"), this);
    zoomBox_ = new QComboBox(this);
    zoomBox_->setObjectName("cmbZoom");
    zoomBox_->setAccessibleName(QStringLiteral("Zoom"));
    for (const auto& [text, value] : kZooms) zoomBox_->addItem(text, value);
    zoomLabel->setBuddy(zoomBox_);

    auto* closeButton =
        toolButton(this, QStringLiteral("Cerrar"), "btnCerrar", QStyle::SP_DialogCloseButton);

    bar->addWidget(print_);
    bar->addWidget(pdf_);
    bar->addSpacing(12);
    bar->addWidget(first_);
    bar->addWidget(previous_);
    bar->addWidget(pageLabel);
    bar->addWidget(pageBox_);
    bar->addWidget(pageTotal_);
    bar->addWidget(next_);
    bar->addWidget(last_);
    bar->addSpacing(12);
    bar->addWidget(zoomLabel);
    bar->addWidget(zoomBox_);
    bar->addStretch();
    bar->addWidget(closeButton);

    canvas_ = new QLabel;
    canvas_->setObjectName("lblPagina");
    canvas_->setAccessibleName(QStringLiteral("Página del reporte"));
    canvas_->setAlignment(Qt::AlignCenter);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("scrPagina");
    scroll_->setAccessibleName(QStringLiteral("Área de la página"));
    scroll_->setWidget(canvas_);
    scroll_->setWidgetResizable(true);
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setBackgroundRole(QPalette::Dark);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(scroll_, 1);

    connect(first_, &QToolButton::clicked, this, [this] { showPage(0); });
    // The spin box is 1-based and page_ 0-based, hence v - 1. Out-of-range steps are left to
    // showPage's clamp.
    connect(previous_, &QToolButton::clicked, this, [this] { showPage(page_ - 1); });
    connect(next_, &QToolButton::clicked, this, [this] { showPage(page_ + 1); });
    connect(last_, &QToolButton::clicked, this, [this] { showPage(pageCount() - 1); });
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int v) { showPage(v - 1); });
    connect(zoomBox_, &QComboBox::activated, this, &PreviewWindow::zoomChosen);
    connect(print_, &QToolButton::clicked, this, &PreviewWindow::print);
    connect(pdf_, &QToolButton::clicked, this, &PreviewWindow::exportToPdf);
    connect(closeButton, &QToolButton::clicked, this, &QDialog::close);
    new QShortcut(QKeySequence::MoveToNextPage, this, [this] { showPage(page_ + 1); });
    new QShortcut(QKeySequence::MoveToPreviousPage, this, [this] { showPage(page_ - 1); });
    new QShortcut(QKeySequence::Print, this, [this] { print(); });

    // A report zoom that matches no preset exactly is added as its own entry; for example, 1.2
    // gives "120 %".
    const int index = zoomBox_->findData(zoom_);
    if (index >= 0)
        zoomBox_->setCurrentIndex(index);
    else {
        zoomBox_->addItem(QStringLiteral("%1 %").arg(qRound(zoom_ * 100)), zoom_);
        zoomBox_->setCurrentIndex(zoomBox_->count() - 1);
    }
}

void PreviewWindow::showPage(int page) {
    guarded(this, [&] {
        // Out-of-range requests are clamped to the last page. With no pages, page_ becomes 0.
        page_ = std::clamp(page, 0, std::max(0, pageCount() - 1));
        redraw();
        updateControls();
    });
}

void PreviewWindow::setZoom(double zoom) {
    guarded(this, [&] {
        fit_ = Fit::None;
        // Choosing a fixed factor leaves fit mode, so later resizes keep it. Factors are limited
        // to 0.1–8.
        zoom_ = std::clamp(zoom, 0.1, 8.0);
        redraw();
    });
}

void PreviewWindow::zoomChosen(int index) {
    const double value = zoomBox_->itemData(index).toDouble();
    // Positive data are fixed factors. Otherwise the fit mode is recorded first, so resizeEvent
    // keeps refitting.
    if (value > 0) return setZoom(value);
    fit_ = value == -1 ? Fit::Width : Fit::Page;
    guarded(this, [&] {
        zoom_ = fitZoom();
        redraw();
    });
}

double PreviewWindow::fitZoom() const {
    if (pageCount() == 0) return zoom_;
    const QSizeF mm = renderer_.pageSizeMm(page_);
    const QSize view = scroll_->viewport()->size() - QSize(24, 24);
    // At zoom 1 the page is drawn at 96 pixels per inch. A 210 mm page is about 793.7 px, so an
    // 800-wide viewport less 24 gives 776/793.7 ≈ 0.98.
    const double byWidth = view.width() / (mm.width() / 25.4 * 96);
    const double byHeight = view.height() / (mm.height() / 25.4 * 96);
    // Page fit takes the smaller of the two ratios so the whole page shows. The result never drops
    // below 0.1.
    return std::max(0.1, fit_ == Fit::Width ? byWidth : std::min(byWidth, byHeight));
}

void PreviewWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (fit_ != Fit::None) {
        guarded(this, [&] {
            zoom_ = fitZoom();
            redraw();
        });
    }
}

void PreviewWindow::redraw() {
    if (pageCount() == 0) {
        canvas_->setPixmap({});
        canvas_->setText(QStringLiteral("El reporte no tiene páginas."));
        return;
    }
    // The image is rendered at the device pixel ratio and tagged with it. On a 2× screen a 100 %
    // page renders at 192 dpi yet displays at its 96-dpi size.
    const double ratio = devicePixelRatioF();
    QImage image = renderer_.renderImage(page_, 96 * zoom_ * ratio);
    image.setDevicePixelRatio(ratio);
    canvas_->setPixmap(QPixmap::fromImage(image));
}

void PreviewWindow::updateControls() {
    const int count = pageCount();
    // Signals are blocked so that setting the value does not re-enter showPage through
    // valueChanged.
    const QSignalBlocker block(pageBox_);
    // With no pages the range is 0..0 and the box shows 0; otherwise it shows page_ + 1.
    pageBox_->setRange(count ? 1 : 0, count);
    pageBox_->setValue(count ? page_ + 1 : 0);
    pageBox_->setEnabled(count > 1);
    pageTotal_->setText(QStringLiteral("de %1").arg(count));
    print_->setEnabled(count > 0);
    pdf_->setEnabled(count > 0);
    first_->setEnabled(page_ > 0);
    previous_->setEnabled(page_ > 0);
    next_->setEnabled(page_ + 1 < count);
    last_->setEnabled(page_ + 1 < count);
}

bool PreviewWindow::withProgress(
    const QString& caption, const std::function<bool(const std::function<bool(int, int)>&)>& job) {
    // The callback handed to the job takes done and total pages, resets the maximum each time and
    // updates the label. It returns false once Cancelar is pressed. The dialog appears only when
    // the job looks set to take more than 300 ms.
    QProgressDialog progress(caption, QStringLiteral("Cancelar"), 0, pageCount(), this);
    progress.setWindowTitle(caption);
    progress.setAccessibleName(caption);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    return job([&](int done, int total) {
        progress.setMaximum(total);
        progress.setLabelText(
            QStringLiteral("%1: página %2 de %3").arg(caption).arg(done).arg(total));
        progress.setValue(done);
        return !progress.wasCanceled();
    });
}

void PreviewWindow::print() {
    guarded(this, [&] {
        if (pageCount() == 0) return;
        QPrinter printer(QPrinter::HighResolution);
        preparePrinter(printer, report_.name);
        // The range is limited to 1..pageCount both on the printer and in the dialog. Cancelling
        // the dialog prints nothing.
        printer.setFromTo(1, pageCount());
        QPrintDialog dialog(&printer, this);
        dialog.setWindowTitle(QStringLiteral("Imprimir"));
        dialog.setOption(QAbstractPrintDialog::PrintPageRange);
        dialog.setMinMax(1, pageCount());
        if (dialog.exec() != QDialog::Accepted) return;
        QString error;
        const bool done = withProgress(QStringLiteral("Imprimiendo"), [&](const auto& step) {
            return printReport(renderer_, printer, error, step);
        });
        // An error message wins over onIssued. A cancelled job with no error triggers neither.
        if (!error.isEmpty())
            showError(error);
        else if (done && onIssued)
            onIssued();
    });
}

void PreviewWindow::exportToPdf() {
    guarded(this, [&] {
        QString path =
            QFileDialog::getSaveFileName(this, QStringLiteral("Exportar a PDF"), QString(),
                                         QStringLiteral("Documento PDF (*.pdf)"));
        if (path.isEmpty()) return;
        // The suffix check ignores case, so "Informe.PDF" is kept as is.
        if (!path.endsWith(".pdf", Qt::CaseInsensitive)) path += ".pdf";
        QString error;
        // An export that stops with no message, as on cancel, shows nothing.
        if (!exportPdfTo(path, error) && !error.isEmpty()) showError(error);
    });
}

bool PreviewWindow::exportPdfTo(const QString& path, QString& error) {
    // Returns whether the job ran to the end. onIssued runs only when it did and left no error
    // text.
    const bool done = withProgress(QStringLiteral("Exportando a PDF"), [&](const auto& step) {
        return exportPdf(renderer_, path, report_.name, error, step);
    });
    if (done && error.isEmpty() && onIssued) onIssued();
    return done;
}

void PreviewWindow::showError(const QString& text) {
    // The box is titled with the preview's own window title and is modal over it.
    QMessageBox box(QMessageBox::Critical, windowTitle(), text, QMessageBox::Ok, this);
    box.exec();
}

}  // namespace kastrel
