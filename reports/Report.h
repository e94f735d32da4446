#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace kastrel {

// Screen pixels at 96 per inch, the unit the form's gaps and border widths
// were designed in.
constexpr double kMmPerPx = 25.4 / 96.0;
constexpr double kLetterWidthMm = 215.9;
constexpr double kLetterHeightMm = 279.4;

enum class ObjectKind { Text, RichText, Picture };
enum class HAlign { Left, Center, Right, Justify };
enum class VAlign { Top, Center, Bottom };
enum class Duplex { None, LongEdge, ShortEdge };

struct ReportFont {
    QString family = QStringLiteral("Arial");
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;
    bool operator==(const ReportFont&) const = default;
};

struct ReportBorder {
    bool left = false, top = false, right = false, bottom = false;
    double widthMm = kMmPerPx;  // one screen pixel
    QColor color = Qt::black;
    bool any() const { return left || top || right || bottom; }
    bool operator==(const ReportBorder&) const = default;
};

// One object on a page. Geometry in millimetres from the top left corner of
// the page's printable area.
struct ReportObject {
    QString name;
    ObjectKind kind = ObjectKind::Text;
    QRectF geometry;
    // Plain text for a text object, HTML for a rich-text object; both may
    // hold bracketed expressions.
    QString text;
    ReportFont font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    double gapXMm = 2 * kMmPerPx;  // left and right
    double gapYMm = 1 * kMmPerPx;  // top and bottom
    ReportBorder border;
    QColor fill;       // invalid: no fill
    int rotation = 0;  // 0 or 270 (text runs downward)
    bool rightToLeft = false;
    // Pictures: a resource path or file, or the image itself when inlined.
    QString pictureSource;
    QImage picture;
    bool keepAspect = true;
    bool operator==(const ReportObject&) const = default;
};

struct ReportPage {
    QString name;
    QSizeF paperMm{kLetterWidthMm, kLetterHeightMm};
    int paperCode = 1;  // Letter
    bool landscape = false;
    QMarginsF marginsMm;
    Duplex duplex = Duplex::LongEdge;
    QString beforePrint;  // handler name, kept for the file; no script runs
    QList<ReportObject> objects;
    QRectF printableMm() const;
    bool operator==(const ReportPage&) const = default;
};

struct PrintSettings {
    QString printer = QStringLiteral("Default");
    int copies = 1;
    bool collate = false;
    int paperCode = 1;  // print-on-sheet paper
    bool dotMatrix = false;
    bool operator==(const PrintSettings&) const = default;
};

struct PreviewSettings {
    int zoomPercent = 100;
    QStringList buttons;
    bool operator==(const PreviewSettings&) const = default;
};

// A report definition: pages of objects run once per record of its dataset,
// or once when it names none.
class Report {
  public:
    QString name;
    QString version = QStringLiteral("6.9.3");
    QString datasetName;  // empty: the pages print once
    QString scriptLanguage = QStringLiteral("PascalScript");
    QString script;
    PreviewSettings preview;
    PrintSettings print;
    QList<ReportPage> pages;

    // Letter case is ignored, as the issue screen looks up "mes1" for Mes1.
    ReportObject* findObject(const QString& objectName);
    const ReportObject* findObject(const QString& objectName) const;
    // False when no object bears the name or it is not a text object; the
    // report then prints without that text.
    bool setText(const QString& objectName, const QString& text);

    bool operator==(const Report&) const = default;
};

// The program's own pictures (the form's cover) that templates name as
// ":/kastrel/reports/..."; registered once, before any template is read.
void ensureReportResources();

}  // namespace kastrel
