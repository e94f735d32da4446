/*
 * Converts a Report to and from its XML template format. writeReportXml writes the root element
 * with the format number, then the script, preview and print settings, and then each page with its
 * objects. Many object attributes are left out when they hold their default. Reading goes through
 * Reader, which walks the same structure with a QXmlStreamReader. The first fault found is kept
 * and also raised in the stream reader, which ends every read loop, and read() then throws a
 * TemplateError with the stream's line and column. readReportXml passes the result to
 * checkPrintable, and the file functions add opening and saving through a QSaveFile.
 */
#include "ReportXml.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>

#include "ReportLimits.h"

namespace kastrel {
namespace {

const QString kRoot = QStringLiteral("kastrel-report");
// A default-constructed object: the writer leaves out an attribute equal to its value here, and
// the reader falls back to the same defaults.
const ReportObject kDefaults;

// Up to 10 significant digits with trailing zeros dropped: 215.9 stays "215.9", and 1/3 becomes
// "0.3333333333".
QString num(double v) { return QString::number(v, 'g', 10); }

// Each name function returns an empty string for a value outside its enum.
QString hAlignName(HAlign a) {
    switch (a) {
        case HAlign::Left:
            return "left";
        case HAlign::Center:
            return "center";
        case HAlign::Right:
            return "right";
        case HAlign::Justify:
            return "justify";
    }
    return {};
}
QString vAlignName(VAlign a) {
    switch (a) {
        case VAlign::Top:
            return "top";
        case VAlign::Center:
            return "center";
        case VAlign::Bottom:
            return "bottom";
    }
    return {};
}
QString duplexName(Duplex d) {
    switch (d) {
        case Duplex::None:
            return "none";
        case Duplex::LongEdge:
            return "long-edge";
        case Duplex::ShortEdge:
            return "short-edge";
    }
    return {};
}
QString kindElement(ObjectKind k) {
    switch (k) {
        case ObjectKind::Text:
            return "text";
        case ObjectKind::RichText:
            return "rich";
        case ObjectKind::Picture:
            return "picture";
    }
    return {};
}

void writeObject(QXmlStreamWriter& w, const ReportObject& o) {
    // The element name gives the kind: text, rich or picture.
    w.writeStartElement(kindElement(o.kind));
    if (!o.name.isEmpty()) w.writeAttribute("name", o.name);
    w.writeAttribute("x", num(o.geometry.x()));
    w.writeAttribute("y", num(o.geometry.y()));
    w.writeAttribute("w", num(o.geometry.width()));
    w.writeAttribute("h", num(o.geometry.height()));
    // Font, alignment, gaps, rotation and direction belong only to the text kinds. Family and size
    // are always written; the others only when set or when they differ from the default.
    if (o.kind != ObjectKind::Picture) {
        w.writeAttribute("font", o.font.family);
        w.writeAttribute("size", num(o.font.pointSize));
        QStringList style;
        if (o.font.bold) style << "bold";
        if (o.font.italic) style << "italic";
        if (o.font.underline) style << "underline";
        if (!style.isEmpty()) w.writeAttribute("style", style.join(' '));
        if (o.font.color != QColor(Qt::black)) w.writeAttribute("color", o.font.color.name());
        if (o.hAlign != kDefaults.hAlign) w.writeAttribute("halign", hAlignName(o.hAlign));
        if (o.vAlign != kDefaults.vAlign) w.writeAttribute("valign", vAlignName(o.vAlign));
        if (!o.wordWrap) w.writeAttribute("wrap", "false");
        if (o.gapXMm != kDefaults.gapXMm) w.writeAttribute("gap-x", num(o.gapXMm));
        if (o.gapYMm != kDefaults.gapYMm) w.writeAttribute("gap-y", num(o.gapYMm));
        if (o.rotation) w.writeAttribute("rotation", QString::number(o.rotation));
        if (o.rightToLeft) w.writeAttribute("rtl", "true");
    }
    // Border sides are listed in one space-separated attribute; width and colour follow only when
    // some side is drawn and differs from the default.
    if (o.border.any()) {
        QStringList sides;
        if (o.border.left) sides << "left";
        if (o.border.top) sides << "top";
        if (o.border.right) sides << "right";
        if (o.border.bottom) sides << "bottom";
        w.writeAttribute("border", sides.join(' '));
        if (o.border.widthMm != kDefaults.border.widthMm)
            w.writeAttribute("border-width", num(o.border.widthMm));
        if (o.border.color != QColor(Qt::black))
            w.writeAttribute("border-color", o.border.color.name());
    }
    if (o.fill.isValid()) w.writeAttribute("fill", o.fill.name());
    if (o.kind == ObjectKind::Picture) {
        if (!o.keepAspect) w.writeAttribute("keep-aspect", "false");
        // A picture from a file keeps only its path. One without a path is embedded as Base64 PNG
        // in the element text, and a null picture writes no body.
        if (!o.pictureSource.isEmpty()) {
            w.writeAttribute("source", o.pictureSource);
        } else if (!o.picture.isNull()) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            o.picture.save(&buffer, "PNG");
            w.writeCharacters(QString::fromLatin1(png.toBase64()));
        }
    } else if (o.kind == ObjectKind::RichText && !o.text.contains("]]>")) {
        w.writeCDATA(o.text);  // keeps the HTML readable in the file
    } else {
        w.writeCharacters(o.text);
    }
    w.writeEndElement();
}

// The reader proper; each method raises a fault through `fail`.
class Reader {
  public:
    // `empty` records whether the input is only whitespace, so read() can report an empty file
    // instead of the stream's early-end error.
    Reader(const QByteArray& xml, QString source)
        : x(xml), sourceName(std::move(source)), empty(xml.trimmed().isEmpty()) {}

    Report read() {
        Report report;
        // readNextStartElement finds the root element; false here means either a stream error or
        // no element at all.
        if (x.readNextStartElement()) {
            if (x.name() != kRoot)
                fail(QStringLiteral("no es una plantilla de reporte (elemento raíz «%1»)")
                         .arg(x.name().toString()));
            else
                readRoot(report);
        } else if (!x.hasError() || empty) {
            fail("el archivo está vacío");
        }
        // A stream error without a fault of its own becomes the Spanish message from xmlFault; the
        // line and column are where the stream stopped.
        if (fault.isEmpty() && x.hasError()) fault = xmlFault();
        if (!fault.isEmpty())
            throw TemplateError(
                QStringLiteral("La plantilla «%1» está dañada: línea %2, columna %3: %4.")
                    .arg(QDir::toNativeSeparators(sourceName))
                    .arg(x.lineNumber())
                    .arg(x.columnNumber())
                    .arg(fault));
        return report;
    }

  private:
    QXmlStreamReader x;
    QString sourceName;
    bool empty;
    QString fault;

    // Qt's own XML messages are English; the user gets the kind of fault in
    // Spanish with Qt's detail after it.
    QString xmlFault() const {
        // The detail loses a final period because the thrown message ends with one of its own.
        QString detail = x.errorString();
        if (detail.endsWith('.')) detail.chop(1);
        switch (x.error()) {
            case QXmlStreamReader::PrematureEndOfDocumentError:
                return QStringLiteral("el archivo termina antes de tiempo, está incompleto");
            case QXmlStreamReader::NotWellFormedError:
                return QStringLiteral("el texto no es XML bien formado (%1)").arg(detail);
            default:
                return detail;
        }
    }

    // Only the first fault is kept. Raising it in the stream makes hasError true, so every loop
    // guarded by ok() or readNextStartElement stops.
    void fail(const QString& what) {
        if (fault.isEmpty()) fault = what;
        x.raiseError(what);
    }
    bool ok() const { return fault.isEmpty() && !x.hasError(); }

    QString attr(const char* name, const QString& fallback = {}) {
        const auto a = x.attributes();
        return a.hasAttribute(name) ? a.value(name).toString() : fallback;
    }
    // A missing attribute gives `fallback`, and is a fault only when `required`. Text that is not
    // a finite number, such as "abc" or "inf", is a fault.
    double number(const char* name, double fallback, bool required = false) {
        if (!x.attributes().hasAttribute(name)) {
            if (required) fail(QStringLiteral("falta el atributo «%1»").arg(name));
            return fallback;
        }
        bool good = false;
        const double v = x.attributes().value(name).toDouble(&good);
        if (!good || !std::isfinite(v))
            fail(QStringLiteral("el atributo «%1» no es un número: «%2»")
                     .arg(name, x.attributes().value(name).toString()));
        return good ? v : fallback;
    }
    // Only "true" and "false" are accepted; an empty attribute counts as missing.
    bool flag(const char* name, bool fallback) {
        const QString v = attr(name);
        if (v.isEmpty()) return fallback;
        if (v == "true") return true;
        if (v == "false") return false;
        fail(QStringLiteral("el atributo «%1» debe ser true o false: «%2»").arg(name, v));
        return fallback;
    }
    // QColor::fromString accepts forms such as "#ff0000" or "red"; an invalid colour is a fault
    // and is returned as is.
    QColor color(const char* name, const QColor& fallback) {
        const QString v = attr(name);
        if (v.isEmpty()) return fallback;
        const QColor c = QColor::fromString(v);
        if (!c.isValid()) fail(QStringLiteral("color no válido en «%1»: «%2»").arg(name, v));
        return c;
    }
    // Maps the attribute's text to a value by exact match in `names`. A missing or empty attribute
    // gives `fallback`, and an unknown text is a fault.
    template <typename E>
    E choice(const char* name, E fallback, const QList<std::pair<QString, E>>& names) {
        const QString v = attr(name);
        if (v.isEmpty()) return fallback;
        for (const auto& [text, value] : names)
            if (text == v) return value;
        fail(QStringLiteral("valor desconocido en «%1»: «%2»").arg(name, v));
        return fallback;
    }

    void readRoot(Report& r) {
        // A template without a format attribute is read as format 1, the one the writer produces.
        if (attr("format", "1") != "1")
            fail(QStringLiteral("versión de formato no admitida: «%1»").arg(attr("format")));
        r.name = attr("name");
        r.version = attr("version", r.version);
        r.datasetName = attr("dataset");
        // Reads the root's children until its end tag or the first fault. On success each branch
        // leaves the stream at its element's end, through readElementText, skipCurrentElement,
        // readPage or readObject.
        while (ok() && x.readNextStartElement()) {
            if (x.name() == u"script") {
                r.scriptLanguage = attr("language", r.scriptLanguage);
                r.script = x.readElementText();
            } else if (x.name() == u"preview") {
                r.preview.zoomPercent = int(number("zoom", 100));
                r.preview.buttons = attr("buttons").split(' ', Qt::SkipEmptyParts);
                x.skipCurrentElement();
            } else if (x.name() == u"print") {
                r.print.printer = attr("printer", r.print.printer);
                // Numbers are read as doubles and truncated to int, so copies "2.7" becomes 2.
                r.print.copies = int(number("copies", 1));
                r.print.collate = flag("collate", false);
                r.print.paperCode = int(number("paper", 1));
                r.print.dotMatrix = flag("dot-matrix", false);
                x.skipCurrentElement();
            } else if (x.name() == u"page") {
                r.pages.append(readPage());
            } else {
                fail(QStringLiteral("elemento desconocido «%1»").arg(x.name().toString()));
            }
        }
    }

    ReportPage readPage() {
        ReportPage p;
        p.name = attr("name");
        p.paperCode = int(number("paper", 1));
        // A missing width or height defaults to Letter.
        p.paperMm = QSizeF(number("width", kLetterWidthMm), number("height", kLetterHeightMm));
        p.landscape =
            choice<bool>("orientation", false, {{"portrait", false}, {"landscape", true}});
        // Margins are four numbers in left, top, right, bottom order, the order the writer uses.
        // "10 10 10" has only three and fails, and so does any part that is not a number.
        const QStringList m = attr("margins", "0 0 0 0").split(' ', Qt::SkipEmptyParts);
        QList<double> margins;
        for (const QString& part : m) {
            bool good = false;
            margins << part.toDouble(&good);
            if (!good) fail(QStringLiteral("márgenes no válidos: «%1»").arg(attr("margins")));
        }
        if (margins.size() != 4)
            fail(QStringLiteral("se esperan cuatro márgenes"));
        else
            p.marginsMm = QMarginsF(margins[0], margins[1], margins[2], margins[3]);
        p.duplex = choice<Duplex>("duplex", Duplex::LongEdge,
                                  {{"none", Duplex::None},
                                   {"long-edge", Duplex::LongEdge},
                                   {"short-edge", Duplex::ShortEdge}});
        p.beforePrint = attr("before-print");
        if (p.paperMm.width() <= 0 || p.paperMm.height() <= 0)
            fail(QStringLiteral("tamaño de papel no válido"));
        while (ok() && x.readNextStartElement()) p.objects.append(readObject());
        return p;
    }

    ReportObject readObject() {
        ReportObject o;
        if (x.name() == u"text")
            o.kind = ObjectKind::Text;
        else if (x.name() == u"rich")
            o.kind = ObjectKind::RichText;
        else if (x.name() == u"picture")
            o.kind = ObjectKind::Picture;
        else {
            fail(QStringLiteral("objeto desconocido «%1»").arg(x.name().toString()));
            // An unknown element is not consumed, but the fault has already stopped the page's
            // loop.
            return o;
        }
        o.name = attr("name");
        // All four geometry attributes are required; zero sizes pass here and are left to
        // checkPrintable.
        o.geometry = QRectF(number("x", 0, true), number("y", 0, true), number("w", 0, true),
                            number("h", 0, true));
        if (o.geometry.width() < 0 || o.geometry.height() < 0)
            fail(QStringLiteral("el objeto «%1» tiene un tamaño negativo").arg(o.name));
        o.font.family = attr("font", o.font.family);
        o.font.pointSize = number("size", o.font.pointSize);
        if (o.font.pointSize <= 0) fail(QStringLiteral("tamaño de letra no válido"));
        for (const QString& s : attr("style").split(' ', Qt::SkipEmptyParts)) {
            if (s == "bold")
                o.font.bold = true;
            else if (s == "italic")
                o.font.italic = true;
            else if (s == "underline")
                o.font.underline = true;
            else
                fail(QStringLiteral("estilo de letra desconocido «%1»").arg(s));
        }
        o.font.color = color("color", o.font.color);
        o.hAlign = choice<HAlign>("halign", o.hAlign,
                                  {{"left", HAlign::Left},
                                   {"center", HAlign::Center},
                                   {"right", HAlign::Right},
                                   {"justify", HAlign::Justify}});
        o.vAlign = choice<VAlign>(
            "valign", o.vAlign,
            {{"top", VAlign::Top}, {"center", VAlign::Center}, {"bottom", VAlign::Bottom}});
        o.wordWrap = flag("wrap", true);
        o.gapXMm = number("gap-x", o.gapXMm);
        o.gapYMm = number("gap-y", o.gapYMm);
        // Only 0 and 270 are accepted for rotation, the two cases the renderer draws.
        o.rotation = choice<int>("rotation", 0, {{"0", 0}, {"270", 270}});
        o.rightToLeft = flag("rtl", false);
        for (const QString& s : attr("border").split(' ', Qt::SkipEmptyParts)) {
            if (s == "left")
                o.border.left = true;
            else if (s == "top")
                o.border.top = true;
            else if (s == "right")
                o.border.right = true;
            else if (s == "bottom")
                o.border.bottom = true;
            else
                fail(QStringLiteral("lado de borde desconocido «%1»").arg(s));
        }
        o.border.widthMm = number("border-width", o.border.widthMm);
        o.border.color = color("border-color", o.border.color);
        o.fill = color("fill", QColor());
        o.keepAspect = flag("keep-aspect", true);
        o.pictureSource = attr("source");
        // The element's text is its body; any child element inside an object is a stream error.
        const QString body = x.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (o.kind != ObjectKind::Picture) {
            o.text = body;
        } else if (!o.pictureSource.isEmpty()) {
            QString path = o.pictureSource;
            // A relative picture path is resolved against the template's directory. Source
            // "logo.png" in a template at /plantillas/forma.xml loads /plantillas/logo.png, and Qt
            // resource paths starting with ":/" are used as they are.
            if (!path.startsWith(":/") && QFileInfo(path).isRelative())
                path = QFileInfo(sourceName).absoluteDir().filePath(path);
            o.picture.load(path);  // a missing picture prints as an empty box
        } else if (!body.trimmed().isEmpty()) {
            // An embedded picture is its Base64 text, trimmed of the surrounding indentation,
            // decoded, and loaded in whatever image format it holds.
            if (!o.picture.loadFromData(QByteArray::fromBase64(body.trimmed().toLatin1())))
                fail(QStringLiteral("la imagen del objeto «%1» no se puede leer").arg(o.name));
        }
        return o;
    }
};

}  // namespace

QByteArray writeReportXml(const Report& r) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    // Two-space indentation keeps the file readable; the format attribute written next is the one
    // readRoot checks.
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(kRoot);
    w.writeAttribute("format", "1");
    if (!r.name.isEmpty()) w.writeAttribute("name", r.name);
    w.writeAttribute("version", r.version);
    if (!r.datasetName.isEmpty()) w.writeAttribute("dataset", r.datasetName);
    // script, preview and print are always written, even when empty or default, so reading the
    // file back restores each setting.
    w.writeStartElement("script");
    w.writeAttribute("language", r.scriptLanguage);
    w.writeCharacters(r.script);
    w.writeEndElement();
    w.writeEmptyElement("preview");
    w.writeAttribute("zoom", QString::number(r.preview.zoomPercent));
    w.writeAttribute("buttons", r.preview.buttons.join(' '));
    w.writeEmptyElement("print");
    w.writeAttribute("printer", r.print.printer);
    w.writeAttribute("copies", QString::number(r.print.copies));
    w.writeAttribute("collate", r.print.collate ? "true" : "false");
    w.writeAttribute("paper", QString::number(r.print.paperCode));
    w.writeAttribute("dot-matrix", r.print.dotMatrix ? "true" : "false");
    for (const ReportPage& p : r.pages) {
        w.writeStartElement("page");
        w.writeAttribute("name", p.name);
        w.writeAttribute("paper", QString::number(p.paperCode));
        w.writeAttribute("width", num(p.paperMm.width()));
        w.writeAttribute("height", num(p.paperMm.height()));
        w.writeAttribute("orientation", p.landscape ? "landscape" : "portrait");
        const QMarginsF& m = p.marginsMm;
        w.writeAttribute(
            "margins",
            QStringList{num(m.left()), num(m.top()), num(m.right()), num(m.bottom())}.join(' '));
        w.writeAttribute("duplex", duplexName(p.duplex));
        if (!p.beforePrint.isEmpty()) w.writeAttribute("before-print", p.beforePrint);
        for (const ReportObject& o : p.objects) writeObject(w, o);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

Report readReportXml(const QByteArray& xml, const QString& sourceName) {
    ensureReportResources();
    // Parsing throws on the first structural fault; checkPrintable then rejects a well-formed
    // template that could not print.
    Report read = Reader(xml, sourceName).read();
    checkPrintable(read, sourceName);
    return read;
}

Report readReportFile(const QString& path) {
    QFile file(path);
    // A missing file and one that cannot be opened get different messages. The path also serves as
    // the source name for relative pictures and error text.
    if (!file.exists())
        throw TemplateError(QStringLiteral("No se encontró la plantilla «%1».")
                                .arg(QDir::toNativeSeparators(path)));
    if (!file.open(QIODevice::ReadOnly))
        throw TemplateError(QStringLiteral("No se pudo abrir la plantilla «%1»: %2.")
                                .arg(QDir::toNativeSeparators(path), file.errorString()));
    return readReportXml(file.readAll(), path);
}

void writeReportFile(const Report& report, const QString& path) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so any failure
    // throws and leaves an existing template untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(writeReportXml(report)) < 0 ||
        !file.commit())
        throw TemplateError(QStringLiteral("No se pudo guardar la plantilla «%1»: %2.")
                                .arg(QDir::toNativeSeparators(path), file.errorString()));
}

}  // namespace kastrel
