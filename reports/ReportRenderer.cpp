/*
 * Draws one report page at a time on any QPainter, turning the template's millimetre geometry into
 * device units from the device's logical resolution. Each page index picks a page definition
 * (index modulo pages per set) and a record (index divided by pages per set). Text objects have
 * their expressions expanded for that record, rich text is laid out at a fixed 1200 dpi and scaled
 * onto the device, and pictures are scaled into their boxes. Rich text layouts are cached per
 * object: the HTML is parsed once with markers where values go, and laid out again only when the
 * values change from the previous call. readRecord runs the same evaluation without drawing.
 */
#include "ReportRenderer.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include "ReportDataset.h"
#include "ReportExpression.h"

namespace kastrel {
namespace {

struct Scale {
    double x, y;  // device pixels per millimetre
    // Scales a millimetre rectangle to device units: at 600 dpi, about 23.62 units per millimetre,
    // a box 10 mm wide becomes about 236 units wide.
    QRectF rect(const QRectF& mm) const {
        return QRectF(mm.x() * x, mm.y() * y, mm.width() * x, mm.height() * y);
    }
};

QFont toFont(const ReportFont& f) {
    QFont font(f.family);
    font.setPointSizeF(f.pointSize);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    // Asks for outline fonts, which scale to any device resolution.
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

Qt::Alignment toAlignment(HAlign h, VAlign v) {
    Qt::Alignment a;
    switch (h) {
        case HAlign::Left:
            a = Qt::AlignLeft;
            break;
        case HAlign::Center:
            a = Qt::AlignHCenter;
            break;
        case HAlign::Right:
            a = Qt::AlignRight;
            break;
        case HAlign::Justify:
            a = Qt::AlignJustify;
            break;
    }
    switch (v) {
        case VAlign::Top:
            a |= Qt::AlignTop;
            break;
        case VAlign::Center:
            a |= Qt::AlignVCenter;
            break;
        case VAlign::Bottom:
            a |= Qt::AlignBottom;
            break;
    }
    // AlignAbsolute makes Left and Right mean the page's left and right whatever the painter's
    // layout direction; right-to-left text is handled by visualOrder instead.
    return a | Qt::AlignAbsolute;
}

// Latin text read right to left shows its trailing blanks first.
QString visualOrder(const QString& text, bool rightToLeft) {
    // For example, "Total  " becomes "  Total", and text with no trailing blanks comes back
    // unchanged.
    if (!rightToLeft) return text;
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ') --end;
    return text.mid(end) + text.left(end);
}

void drawBorder(QPainter& p, const QRectF& r, const ReportBorder& b, const Scale& s) {
    // Only the sides that are set get drawn, each as its own line on the box edge. Square caps
    // extend each line by half the pen width past its ends, so adjoining sides meet at the
    // corners. Every side takes its width from the horizontal scale.
    if (!b.any()) return;
    QPen pen(b.color);
    pen.setWidthF(b.widthMm * s.x);
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    if (b.top) p.drawLine(r.topLeft(), r.topRight());
    if (b.bottom) p.drawLine(r.bottomLeft(), r.bottomRight());
    if (b.left) p.drawLine(r.topLeft(), r.bottomLeft());
    if (b.right) p.drawLine(r.topRight(), r.bottomRight());
}

void drawText(QPainter& p, const ReportObject& o, const QRectF& box, const QString& text,
              const Scale& s) {
    if (text.isEmpty()) return;
    p.save();
    p.setFont(toFont(o.font));
    p.setPen(o.font.color);
    QRectF area;
    if (o.rotation == 270) {
        // Text runs downward, its tops facing right.
        p.translate(box.topRight());
        p.rotate(90);
        // In the rotated frame x runs down the box and y runs leftward across it. So the area's
        // width is the box's height, and the vertical gap pads along x.
        area = QRectF(0, 0, box.height(), box.width());
        area.adjust(o.gapYMm * s.y, o.gapXMm * s.x, -o.gapYMm * s.y, -o.gapXMm * s.x);
    } else {
        area = box.adjusted(o.gapXMm * s.x, o.gapYMm * s.y, -o.gapXMm * s.x, -o.gapYMm * s.y);
    }
    QTextOption option(toAlignment(o.hAlign, o.vAlign));
    // Rotated text is never wrapped.
    option.setWrapMode(o.wordWrap && o.rotation == 0 ? QTextOption::WordWrap : QTextOption::NoWrap);
    // The clip is the text area widened by one device unit on each side, so text cannot spread
    // further into the gaps or past the box.
    p.setClipRect(area.adjusted(-1, -1, 1, 1));
    p.drawText(area, visualOrder(text, o.rightToLeft), option);
    p.restore();
}

// Rich text is laid out at a fixed fine resolution and scaled onto the
// device, so the layout is the same on screen, paper and PDF and line
// heights do not drift with rounding. Its CSS lengths are screen pixels (96
// per inch); Qt scales vertical margins to the device itself, but not the
// horizontal indents, which are scaled here.
constexpr double kLayoutDpi = 1200;

// A 1×1 image whose dots per metre give 1200 dpi, 47244 per metre. As the layout's paint device it
// fixes the font metrics, and the static keeps one instance for every document.
const QPaintDevice* layoutDevice() {
    static const QImage reference = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(kLayoutDpi / 0.0254));
        image.setDotsPerMeterY(qRound(kLayoutDpi / 0.0254));
        return image;
    }();
    return &reference;
}

// Multiplies margin-left and text-indent pixel values by 1200/96. For example, "margin-left: 20px"
// becomes "margin-left: 250.00px" and "text-indent:-12px" becomes "text-indent:-150.00px";
// everything between matches is copied unchanged.
QString scaleCssPixels(const QString& html) {
    static const QRegularExpression px(
        QStringLiteral("((?:margin-left|text-indent):\\s*)(-?\\d+(?:\\.\\d+)?)px"));
    QString out;
    qsizetype from = 0;
    for (auto it = px.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out += QStringView(html).mid(from, m.capturedStart() - from);
        out += m.captured(1);
        out += QString::number(m.captured(2).toDouble() * kLayoutDpi / 96, 'f', 2) + "px";
        from = m.capturedEnd();
    }
    out += QStringView(html).mid(from);
    return out;
}

// The layout depends only on the object and its text, never on the device,
// so a block is parsed once per template and laid out once per distinct set
// of values.
std::shared_ptr<QTextDocument> parseFixed(const ReportObject& o, const QString& html) {
    auto doc = std::make_shared<QTextDocument>();
    doc->documentLayout()->setPaintDevice(const_cast<QPaintDevice*>(layoutDevice()));
    doc->setDefaultFont(toFont(o.font));
    // Zero document margin leaves the object's own gaps as the only padding.
    doc->setDocumentMargin(0);
    doc->setHtml(scaleCssPixels(html));
    return doc;
}

// The fixed part with each marker replaced by its value, laid out; a value
// reads as the HTML would have shown it, with runs of spaces as one.
std::shared_ptr<QTextDocument> fillIn(const ReportObject& o, const QTextDocument& fixed,
                                      const QStringList& values) {
    std::shared_ptr<QTextDocument> doc(fixed.clone());
    // The layout device is set on the clone too, so it lays out at 1200 dpi like the fixed part.
    doc->documentLayout()->setPaintDevice(const_cast<QPaintDevice*>(layoutDevice()));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    for (int i = 0; i < values.size(); ++i) {
        // Value i replaces the first marker character kExpressionMarker + i found in the document,
        // and a marker not present is skipped. Whitespace runs in the value shrink to one space,
        // so "a\n   b" goes in as "a b".
        QTextCursor at = doc->find(QString(QChar(char16_t(kExpressionMarker + i))));
        if (at.isNull()) continue;
        at.insertText(QString(values[i]).replace(spaces, QStringLiteral(" ")));
    }
    // Line width in 1200 dpi units: a 50 mm object with 1 mm gaps gives 48 × 1200 / 25.4 ≈ 2267.7.
    doc->setTextWidth((o.geometry.width() - 2 * o.gapXMm) * kLayoutDpi / 25.4);
    return doc;
}

void drawRichText(QPainter& p, const ReportObject& o, const QRectF& box, QTextDocument& doc,
                  const Scale& s) {
    // Layout units per device unit: on a 600 dpi device about 47.24 / 23.62 = 2. The painter is
    // then scaled by one half, so a document 2267.7 layout units wide spans about 1134 device
    // units.
    const double toLayoutX = kLayoutDpi / 25.4 / s.x;
    const double toLayoutY = kLayoutDpi / 25.4 / s.y;
    const QRectF area =
        box.adjusted(o.gapXMm * s.x, o.gapYMm * s.y, -o.gapXMm * s.x, -o.gapYMm * s.y);
    p.save();
    p.translate(area.topLeft());
    p.scale(1 / toLayoutX, 1 / toLayoutY);
    // The clip rectangle is the padded area given in layout units, so content past the box's
    // bottom is not drawn.
    doc.drawContents(&p, QRectF(0, 0, area.width() * toLayoutX, area.height() * toLayoutY));
    p.restore();
}

void drawPicture(QPainter& p, const ReportObject& o, const QRectF& box) {
    if (o.picture.isNull()) return;
    QSizeF size = o.picture.size();
    // The picture is scaled to fit inside the box and drawn from its top left corner. A 200×100
    // image in a 50×50 box becomes 50×25 with keepAspect, or fills the whole box without it.
    size.scale(box.size(), o.keepAspect ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio);
    p.drawImage(QRectF(box.topLeft(), size), o.picture);
}

}  // namespace

ReportRenderer::ReportRenderer(const Report& report, const ReportDataset* data)
    : report_(report), data_(data) {}

int ReportRenderer::pageCount() const {
    // Without a dataset the pages appear once. With one, each record gets a full set, e.g. 3
    // records × 2 pages = 6, and a null dataset gives no pages.
    if (report_.datasetName.isEmpty()) return pagesPerSet();
    return data_ ? data_->recordCount() * pagesPerSet() : 0;
}

int ReportRenderer::recordOf(int pageIndex) const {
    // -1 marks pages tied to no record; otherwise page 5 with 2 pages per set belongs to record 2.
    if (report_.datasetName.isEmpty() || pagesPerSet() == 0) return -1;
    return pageIndex / pagesPerSet();
}

const ReportPage& ReportRenderer::pageAt(int pageIndex) const {
    // Page 5 with 2 definitions uses definition 1; pagesPerSet must be above zero here, since the
    // modulo divides by it.
    return report_.pages.at(pageIndex % pagesPerSet());
}

QSizeF ReportRenderer::pageSizeMm(int pageIndex) const {
    const ReportPage& page = pageAt(pageIndex);
    return page.landscape ? page.paperMm.transposed() : page.paperMm;
}

void ReportRenderer::render(QPainter& painter, int pageIndex) const {
    // Indices outside the report draw nothing, which also keeps pageAt from being reached when
    // there are no page definitions.
    if (pageIndex < 0 || pageIndex >= pageCount()) return;
    const ReportPage& page = pageAt(pageIndex);
    const QPaintDevice* device = painter.device();
    // The scale follows the device's logical dpi, so the same call fits a 96 dpi preview image and
    // a 600 dpi PDF.
    const Scale s{device->logicalDpiX() / 25.4, device->logicalDpiY() / 25.4};
    const ExpressionContext context{report_.datasetName, data_, recordOf(pageIndex)};
    // Object geometry is relative to the page margins, so the top and left margins are added to
    // every box.
    const QPointF origin(page.marginsMm.left(), page.marginsMm.top());

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const ReportObject& o : page.objects) {
        const QRectF box = s.rect(o.geometry.translated(origin));
        // The fill is painted first, then the content, then the border on top.
        if (o.fill.isValid()) painter.fillRect(box, o.fill);
        switch (o.kind) {
            case ObjectKind::Text:
                drawText(painter, o, box, expandExpressions(o.text, context), s);
                break;
            case ObjectKind::RichText:
                drawRichText(painter, o, box, richLayout(o, context), s);
                break;
            case ObjectKind::Picture:
                drawPicture(painter, o, box);
                break;
        }
        drawBorder(painter, box, o.border, s);
    }
    painter.restore();
}

void ReportRenderer::readRecord(int record) const {
    // The results are thrown away: the evaluation reads the record through the dataset and fills
    // each rich text's cache.
    const ExpressionContext context{report_.datasetName, data_, record};
    for (const ReportPage& page : report_.pages)
        for (const ReportObject& o : page.objects) {
            if (o.kind == ObjectKind::Text)
                expandExpressions(o.text, context);
            else if (o.kind == ObjectKind::RichText)
                richLayout(o, context);
        }
}

QTextDocument& ReportRenderer::richLayout(const ReportObject& o,
                                          const ExpressionContext& context) const {
    // Entries are keyed by the object's address, so they stay valid only while the report's
    // objects are not moved or replaced.
    RichCache& cached = richCache_[&o];
    // The first call for an object parses its HTML once; markExpressions puts a marker in place of
    // each expression and collects the expression sources in order.
    if (!cached.fixed)
        cached.fixed =
            parseFixed(o, markExpressions(o.text, report_.datasetName, true, cached.sources));
    QStringList values;
    values.reserve(cached.sources.size());
    for (const QString& source : cached.sources) values << evaluateExpression(source, context);
    // Values are evaluated on every call, but the layout is rebuilt only when they differ from the
    // previous call's, so records with the same values share one layout. The returned reference
    // points at the cached document, which a later call with new values replaces, so it must be
    // used before the next call for the same object.
    if (!cached.doc || values != cached.values) {
        cached.doc = fillIn(o, *cached.fixed, values);
        cached.values = std::move(values);
    }
    return *cached.doc;
}

QImage ReportRenderer::renderImage(int pageIndex, double dpi) const {
    const QSizeF mm = pageSizeMm(pageIndex);
    // Pixel size comes from millimetres: Letter, 215.9 × 279.4 mm, at 96 dpi gives 816 × 1056.
    QImage image(qRound(mm.width() / 25.4 * dpi), qRound(mm.height() / 25.4 * dpi),
                 QImage::Format_RGB32);
    // Dots per metre carry the dpi into the image, so render's Scale reads it back from the
    // device; 96 dpi is 3780 per metre.
    const int dpm = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    // A new RGB32 image is uninitialised, so it is painted white first to serve as the paper.
    image.fill(Qt::white);
    QPainter painter(&image);
    render(painter, pageIndex);
    return image;
}

}  // namespace kastrel
