// The cover sheet: header, instructions and the data of the person
// evaluated, with rule lines under the data lines.
#include <QRegularExpression>
#include <QStringList>

#include "EvaluationForm.h"

namespace kastrel::form {
namespace {

// Paragraph builder over Qt's rich-text subset; indents come in twips as the
// form was laid out in a word processor (15 twips to the screen pixel).
struct Para {
    // Defaults give a left-aligned, unindented 11 pt Arial paragraph. Callers override single
    // fields with designated initializers.
    QString align = "left";
    int leftTwips = 0;
    int firstTwips = 0;
    QString font = "Arial";
    double size = 11;
    bool bold = false;
    bool underline = false;

    // Converts twips to pixels by dividing by 15, kept to two decimals. For example, leftTwips 260
    // gives margin-left:17.33px and firstTwips -20 gives text-indent:-1.33px.
    QString style() const {
        return QStringLiteral(
                   "margin:0; margin-left:%1px; text-indent:%2px; font-family:'%3'; "
                   "font-size:%4pt; font-weight:%5; text-decoration:%6;")
            .arg(leftTwips / 15.0, 0, 'f', 2)
            .arg(firstTwips / 15.0, 0, 'f', 2)
            .arg(font)
            .arg(size)
            .arg(bold ? 700 : 400)
            .arg(underline ? "underline" : "none");
    }
    // Runs of blanks are kept as non-breaking ones: a preserving white-space
    // mode would stop Qt from justifying the paragraph.
    QString operator()(QString html) const {
        static const QRegularExpression blanks(QStringLiteral(" {2,}"));
        // Each pass replaces the first run of two or more blanks. A run of n blanks becomes n-1
        // "&nbsp;" plus one plain blank, so the line can still break after it; three blanks become
        // two &nbsp; and a blank. The loop ends because the greedy match takes whole runs and no
        // replacement holds two adjacent blanks.
        for (auto m = blanks.match(html); m.hasMatch(); m = blanks.match(html))
            html.replace(m.capturedStart(), m.capturedLength(),
                         QString("&nbsp;").repeated(m.capturedLength() - 1) + ' ');
        // Qt reads "justify" from the align attribute only, not from CSS.
        return QStringLiteral("<p align=\"%1\" style=\"%2\">%3</p>\n").arg(align, style(), html);
    }
    // An empty line keeps the font's height but never shows an underline.
    QString empty() const {
        // The copy keeps this paragraph's alignment, indent, font and size; only its underline is
        // cleared, and *this is left unchanged.
        Para blank = *this;
        blank.underline = false;
        return blank("&nbsp;");
    }
};

QString b(const QString& s) { return "<b>" + s + "</b>"; }
QString u(const QString& s) { return "<u>" + s + "</u>"; }
// Builds a bracketed field reference on the same dataset name as kCandidateDataset. For example,
// field("Puesto") gives [frxDBDataset1."Puesto"], which stays in the HTML as written.
QString field(const char* name) { return QStringLiteral("[frxDBDataset1.\"%1\"]").arg(name); }

QString header() {
    // Three bold, centred 12 pt title lines are separated by 8 pt blank lines, followed by a 10 pt
    // Times blank line. Their triple blanks become non-breaking through Para's call operator.
    Para p{.align = "center", .size = 12, .bold = true};
    Para gap = p;
    gap.size = 8;
    return p("GOBIERNO   DEL   ESTADO   DE   KASTRELIA") + gap.empty() +
           p(QStringLiteral("SECRETARÍA   DE   ADMINISTRACIÓN")) + gap.empty() +
           p("PROGRAMA   DE   MERITANIA") + Para{.font = "Times New Roman", .size = 10}.empty();
}

QString instructions() {
    Para title{.align = "center", .underline = true};
    Para just{.align = "justify", .underline = true};
    // The negative first-line indent pulls the first line slightly left of the 260-twip margin.
    Para objective{.align = "justify", .leftTwips = 260, .firstTwips = -20};
    Para item{.align = "justify", .leftTwips = 240};
    Para plain{.align = "justify"};
    Para times{.font = "Times New Roman"};
    QString h = title(QStringLiteral("CEDULA DE EVALUACION DEL DESEMPEÑO LABORAL")) +
                title.empty() + just.empty() + Para{.align = "justify", .bold = true}("OBJETIVO") +
                plain.empty();
    h += objective(QStringLiteral(
        "Valorar las características del personal a fin de detectar a los trabajadores que se "
        "distinguen en el Desempeño de sus funciones y considerar los beneficios que se les "
        "puedan brindar de acuerdo al Programa de  Meritania."));
    h += plain.empty() + Para{.align = "justify", .bold = true}("INSTRUCCIONES") + times.empty();
    const QStringList items{
        QStringLiteral("La calificación se realizará con la mayor objetividad e imparcialidad "
                       "posible, en la inteligencia de que su manejo será de carácter "
                       "confidencial."),
        QStringLiteral("Al reverso de esta hoja encontrará  una serie de factores que "
                       "intervienen en el Desempeño Laboral del personal  y cada uno de ellos "
                       "tiene diferentes conceptos que deberán ser calificados "
                       "individualmente."),
        QStringLiteral("Se deberá analizar cada concepto y marcar la calificación de éste  con "
                       "una “%1” en el cuadro  respectivo. No marque  más de una calificación "
                       "por concepto o de lo contrario será anulada.")
            .arg(b("X")),
        QStringLiteral("No deberá hacer ninguna anotación en la columna de “%1” ni en los "
                       "cuadros marcados con un “%2”,  Asterisco. Son para uso exclusivo de la "
                       "Dirección Administrativa.")
            .arg(b("PUNTOS"), "<span style=\"font-size:12pt; font-weight:700\"> * </span>"),
    };
    // Items are separated by one empty line and none follows the last. Four items give item,
    // blank, item, blank, item, blank, item.
    for (qsizetype i = 0; i < items.size(); ++i) {
        h += item(items[i]);
        if (i + 1 < items.size()) h += item.empty();
    }
    return h;
}

QString evaluated(bool withData) {
    // With withData false, each label is kept but its field expression becomes empty; blankForm
    // builds its cover this way.
    const auto value = [withData](const QString& expression) {
        return withData ? expression : QString();
    };
    Para line{.leftTwips = 280, .font = "Times New Roman"};
    // One bracketed expression joins three fields with single spaces. The angle brackets are
    // written as entities so the rich text does not read them as tags.
    const QString name =
        "[&lt;frxDBDataset1.\"Nombre\"&gt; + ' ' + &lt;frxDBDataset1.\"Apaterno\"&gt; + ' ' + "
        "&lt;frxDBDataset1.\"AMaterno\"&gt;]";
    const QStringList lines{
        "NOMBRE: " + value(name),
        "PUESTO: " + value(field("Puesto")),
        "DEPENDENCIA: " + value(field("Dependencia")),
        "DIRECCION: " + value(field("Area")) + u(" ") + "          ",
        "DEPARTAMENTO:",
        // The three labels stand over their own rule lines; the first column
        // keeps the paragraphs' indent.
        "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" style=\"font-family:'Times "
        "New Roman'; font-size:11pt;\"><tr><td width=\"2.6%\"></td>"
        "<td width=\"30.9%\">R.F.C.</td><td width=\"36.6%\">NUM. Y CLAVE:</td>"
        "<td width=\"29.9%\">NIVEL:</td></tr></table>",
        QStringLiteral("ANTIGÜEDAD EN EL PUESTO:"),
    };
    // The smaller empty lines set the data lines onto the cover's rule lines.
    QString h = Para{.align = "justify", .size = 8}.empty() +
                Para{.align = "justify", .bold = true}("DATOS DEL EVALUADO") +
                Para{.font = "Times New Roman"}.empty();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The table line is added as is, without a Para wrapper. Blank-run replacement and the
        // line indent therefore do not apply to it.
        h += lines[i].startsWith("<table") ? lines[i] + "\n" : line(lines[i]);
        // After DIRECCION (index 3) an 8 pt blank line replaces the usual one. After the last line
        // no blank line is added.
        if (i == 3)
            h += Para{.leftTwips = 280, .font = "Times New Roman", .size = 8}.empty();
        else if (i + 1 < lines.size())
            h += line.empty();
    }
    // The evaluator lines use a 240-twip indent against 280 for the evaluated person's lines.
    Para evaluator{.leftTwips = 240, .font = "Times New Roman"};
    h += Para{}.empty() + Para{.bold = true}("DATOS DEL EVALUADOR:") +
         Para{.font = "Times New Roman"}.empty();
    h += evaluator("NOMBRE: " + value(field("Encargado"))) + evaluator.empty() +
         evaluator("PUESTO:   " + value(field("PuestoEnc")) + u("  ") + "          ");
    return h;
}

QString signatures() {
    Para empty{.font = "Times New Roman"};
    // Four blank lines leave room above the signature captions.
    QString h = empty.empty() + empty.empty() + empty.empty() + empty.empty();
    // The captions do not pass through Para, so their blank runs are kept by white-space:pre in
    // each cell.
    h += "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" style=\"font-family:Arial; "
         "font-size:11pt;\"><tr>"
         "<td width=\"50%\" align=\"center\" style=\"white-space:pre\">FIRMA    DEL    "
         "EVALUADOR</td>"
         "<td width=\"50%\" align=\"center\" style=\"white-space:pre\">NOMBRE  Y FIRMA  DEL  "
         "JEFE<br/>INMEDIATO DEL EVALUADOR</td></tr></table>\n";
    Para centred{.align = "center", .font = "Times New Roman"};
    h += centred.empty() + centred.empty() + centred.empty() + Para{.bold = true}.empty() +
         Para{.font = "MS Sans Serif", .size = 8}.empty();
    return h;
}

// Rule lines: empty texts whose bottom border carries a data line.
QList<ReportObject> ruleLines() {
    // Each entry is a top and a left–right span. For example, {191.0, {26.0, 76.0}} gives a text
    // 50 wide and 5 high at x 26, y 191, with only its bottom border drawn. Spans sharing a top
    // form one row of separate lines.
    const QList<std::pair<double, std::pair<double, double>>> lines{
        {147.8, {34.0, 205.0}},  {156.8, {32.6, 205.6}},  {165.3, {44.0, 205.0}},
        {174.5, {38.0, 205.0}},  {182.3, {49.0, 205.0}},  {191.0, {26.0, 76.0}},
        {191.0, {107.0, 147.0}}, {191.0, {164.0, 205.0}}, {218.8, {34.0, 205.0}},
        {227.5, {34.0, 205.0}},  {242.0, {13.0, 107.0}},  {242.0, {120.0, 205.0}},
    };
    QList<ReportObject> objects;
    for (const auto& [top, extent] : lines) {
        ReportObject o = text({}, extent.first, top, extent.second - extent.first, 5.0, {}, 10);
        o.border.bottom = true;
        objects << o;
    }
    return objects;
}

}  // namespace

QString coverHtml(bool withData) {
    // The sections are concatenated in page order: header, instructions, evaluated data,
    // signatures.
    return "<html><body>\n" + header() + instructions() + evaluated(withData) + signatures() +
           "</body></html>\n";
}

ReportPage coverPage(const QString& html) {
    // The page holds the rich-text body, a FECHA label with the Fecha text below it, the rule
    // lines and two pictures. Fecha is the object that applyPeriod and applyHeadsDate write into.
    ReportPage page;
    page.name = "Page1";
    ReportObject rich;
    rich.name = "Rich1";
    rich.kind = ObjectKind::RichText;
    rich.geometry = QRectF(10.5, 12.0, 195.0, 252.0);
    rich.text = html;
    rich.font = ReportFont{.family = "Times New Roman", .pointSize = 10};
    page.objects << rich;

    ReportObject label = text({}, 80.0, 264.0, 16.0, 5.0, "FECHA:", 10);
    label.vAlign = VAlign::Center;
    ReportObject date = text("Fecha", 98.0, 264.5, 43.0, 5.0, {}, 10);
    date.hAlign = HAlign::Center;
    date.vAlign = VAlign::Center;
    date.border.bottom = true;
    page.objects << label << date << ruleLines();

    ReportObject arms;
    arms.name = "Picture1";
    arms.kind = ObjectKind::Picture;
    arms.geometry = QRectF(175.9, 6.6, 25.0, 33.3);
    // The pictures load from Qt resources, so ensureReportResources must have run beforehand.
    // evaluationForm, headsForm and blankForm ensure this by calling baseReport before building
    // pages.
    arms.pictureSource = ":/kastrel/reports/escudo.png";
    arms.picture.load(arms.pictureSource);
    // logo starts as a copy of arms, keeping its kind. It then gets its own name, geometry and
    // source, and its picture is reloaded from that source.
    ReportObject logo = arms;
    logo.name = "Picture2";
    logo.geometry = QRectF(6.6, 10.1, 46.4, 34.4);
    logo.pictureSource = ":/kastrel/reports/logo.jpg";
    logo.picture.load(logo.pictureSource);
    page.objects << arms << logo;
    return page;
}

}  // namespace kastrel::form
