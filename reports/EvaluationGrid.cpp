// The evaluation grid printed on the back of the cover.
#include "EvaluationForm.h"

namespace kastrel::form {
namespace {

// Question rows span x 11 to 181. The asterisk column runs from 181 to kAsteriskRight, 6 wide, and
// every row is kRowHeight high.
constexpr double kRowLeft = 11.0;
constexpr double kRowRight = 181.0;
constexpr double kAsteriskRight = 187.0;
constexpr double kRowHeight = 5.0;
// Left edges of the five 6-wide rating strips. The last one ends at 181, where the question rows
// end.
constexpr double kColumns[] = {151.0, 157.0, 163.0, 169.0, 175.0};

// headingTop places the group's caption and rowsTop its first question row. Questions follow at
// kRowHeight steps.
struct Group {
    const char* heading;
    double headingTop;
    double rowsTop;
    QList<const char*> questions;
    bool topBorder = false;  // strips closed on top
};

// Shared because COLABORACION and INICIATIVA ask these same two questions.
const char* const kLaborAdicional =
    "SU DISPOSICION HACIA LAS LABORES ADICIONALES A LA JORNADA NORMAL HA SIDO:";
const char* const kLaborFuera =
    "SU DISPOSICION HACIA LAS LABORES ADICIONALES FUERA DE LA JORNADA NORMAL HA SIDO:";

// Rows are kRowHeight apart, so the first group's four rows sit at 29.7, 34.7, 39.7 and 44.7.
// DISCIPLINA and CRITERIO close their strips on top.
const QList<Group> kGroups = {
    {"CALIDAD Y CANTIDAD DE TRABAJO",
     18.6,
     29.7,
     {"LA PRESENTACION Y LIMPIEZA EN SUS TRABAJOS HA SIDO:",
      "LA OPORTUNIDAD EN LA ENTREGA DE SUS TRABAJOS HA SIDO:",
      "LA AUSENCIA DE ERRORES EN SUS TRABAJOS HA SIDO:",
      "LOS VOLUMENES DE TRABAJO REALIZADO HA SIDO:"}},
    {"USO DE MATERIALES Y EQUIPO",
     50.2,
     55.0,
     {"EL CONOCIMIENTO DEL EQUIPO DE TRABAJO HA SIDO:",
      "EL APROVECHAMIENTO DEL EQUIPO DE TRABAJO HA SIDO:",
      "EL CUIDADO DEL EQUIPO Y MATERIALES DE TRABAJO HA SIDO:",
      "EL APROVECHAMIENTO DEL MATERIAL DE TRABAJO HA SIDO:"}},
    {"COLABORACION",
     75.7,
     80.7,
     {"SU INTERES Y DISPOSICION HACIA LAS LABORES COTIDIANAS HA SIDO:", kLaborAdicional,
      kLaborFuera}},
    {"DISCIPLINA",
     96.5,
     102.3,
     {"SU ACTITUD HACIA LAS DISPOSICIONES Y ORDENES HA SIDO:",
      "SU ACTITUD ANTE LA AUTORIDAD JERARQUICA HA SIDO:",
      "SU ACTITUD HACIA LAS NORMAS Y LINEAMIENTOS ESTABLECIDOS HA SIDO:",
      "SU COMPORTAMIENTO EN EL AREA DE TRABAJO HA SIDO:"},
     true},
    {"INICIATIVA", 122.7, 128.4, {kLaborAdicional, kLaborFuera}},
    {"DISCRECION",
     140.0,
     145.7,
     {"EL MANEJO DE LA INFORMACION CONFIDENCIAL HA SIDO:",
      "EL USO DE LA INFORMACION ADQUIRIDA EN EL AMBITO LABORAL HA SIDO:"}},
    {"CRITERIO",
     157.0,
     162.8,
     {"EL CONOCIMIENTO Y APLICACIÓN DE LAS NORMAS EST. PARA SOLUCIONAR PROBLEMAS DE TRABAJO "
      "HA SIDO:",
      "LAS SOLUCIONES DADAS ANTE IMPREVISTOS HA SIDO:"},
     true},
    {"RELACIONES INTERPERSONALES",
     173.3,
     179.0,
     {"EL COMPORTAMIENTO HACIA SUS COMPAÑEROS HA SIDO:",
      "EL COMPORTAMIENTO HACIA EL PUBLICO HA SIDO:"}},
    {"ASPECTO PERSONAL",
     189.7,
     195.4,
     {"SU PRESENTACION PERSONAL EN EL CENTRO DE TRABAJO HA SIDO:"}},
};

ReportBorder allSides() { return ReportBorder{true, true, true, true}; }

ReportObject heading(const QString& caption, double top) {
    // A bold 8 pt caption centred over the full row width, 170 wide.
    ReportObject o = text({}, kRowLeft, top, kRowRight - kRowLeft, kRowHeight, caption, 8, true);
    o.hAlign = HAlign::Center;
    o.vAlign = VAlign::Center;
    return o;
}

ReportObject asterisk(double top, bool boxed) {
    // Sits right of the rows in the 6-wide asterisk column. Only a boxed asterisk draws borders.
    ReportObject o = text({}, kRowRight, top, kAsteriskRight - kRowRight, kRowHeight, "*", 10);
    o.hAlign = HAlign::Center;
    o.vAlign = VAlign::Center;
    if (boxed) o.border = allSides();
    return o;
}

ReportObject rotatedStrip(double x, double top, double height, const QString& content) {
    // Every strip is 6 wide, matching the kColumns spacing, and set to rotation 270.
    ReportObject o = text({}, x, top, 6.0, height, content, 12, true);
    o.rotation = 270;
    return o;
}

void addHeaders(QList<ReportObject>& objects) {
    // Each caption carries its own count of trailing blanks, and the first strip starts at -1.1
    // while the others start at 0.9. All five get centred alignment, the right-to-left flag and a
    // gap of five pixels converted with kMmPerPx.
    const QStringList captions{"Sobresaliente" + QString(2, ' '), "Bueno" + QString(12, ' '),
                               "Regular" + QString(10, ' '), "Deficiente" + QString(6, ' '),
                               "Puntos" + QString(11, ' ')};
    const double tops[] = {-1.1, 0.9, 0.9, 0.9, 0.9};
    const double heights[] = {32.0, 32.0, 32.0, 33.0, 33.0};
    for (int i = 0; i < 5; ++i) {
        ReportObject o = rotatedStrip(kColumns[i], tops[i], heights[i], captions[i]);
        o.vAlign = VAlign::Center;
        o.rightToLeft = true;
        o.gapYMm = 5 * kMmPerPx;
        objects << o;
    }
}

void addGroup(QList<ReportObject>& objects, const Group& g, bool first) {
    ReportObject h = heading(g.heading, g.headingTop);
    // Only the first group's heading starts at 12 and is top-aligned.
    if (first) {
        h.geometry.setLeft(12.0);
        h.vAlign = VAlign::Top;
    }
    objects << h;
    const int rows = int(g.questions.size());
    // Only DISCRECION gets a boxed asterisk, and its last row then stops at kRowRight. In every
    // other group the last row reaches kAsteriskRight, under the unboxed asterisk.
    const bool boxedAsterisk = QString(g.heading) == "DISCRECION";
    for (int i = 0; i < rows; ++i) {
        const bool last = i == rows - 1;
        const double right = last && !boxedAsterisk ? kAsteriskRight : kRowRight;
        ReportObject q = text({}, kRowLeft, g.rowsTop + i * kRowHeight, right - kRowLeft,
                              kRowHeight, g.questions[i], 6);
        q.vAlign = VAlign::Center;
        q.border = allSides();
        // The first row drops its bottom border when more rows follow, so the edge between rows is
        // drawn once.
        if (i == 0 && rows > 1) q.border.bottom = false;
        objects << q;
    }
    for (int c = 0; c < 5; ++c) {
        // Each strip spans all rows, so four rows give a height of 20. Strips 0 to 3 draw both
        // sides; the last draws only its right side, since its left edge at 175 is strip 3's
        // right.
        ReportObject strip = rotatedStrip(kColumns[c], g.rowsTop, kRowHeight * rows, {});
        strip.border.right = true;
        strip.border.left = c < 4;
        strip.border.top = g.topBorder;
        objects << strip;
    }
    // The asterisk sits on the last row at rowsTop + (rows-1)·5; for the first group that is 29.7
    // + 15 = 44.7.
    objects << asterisk(g.rowsTop + (rows - 1) * kRowHeight, boxedAsterisk);
}

void addAttendance(QList<ReportObject>& objects, bool withMonths) {
    objects << heading("PUNTUALIDAD Y ASISTENCIA", 200.8);
    ReportObject months = text({}, kRowLeft, 206.4, kRowRight - kRowLeft, kRowHeight,
                               withMonths ? "MESES:" : "MES:", 10);
    ReportObject notes = text({}, kRowLeft, 211.4, kAsteriskRight - kRowLeft, kRowHeight,
                              "NOTAS DE ASISTENCIA:", 10);
    for (ReportObject* o : {&months, &notes}) {
        o->vAlign = VAlign::Center;
        o->border = allSides();
    }
    objects << months << notes << asterisk(211.4, false);
    // Heads are rated month by month: one cell, dated by Fecha on the cover.
    const QList<std::pair<const char*, std::pair<double, double>>> cells =
        withMonths
            ? QList<std::pair<const char*, std::pair<double, double>>>{{"Mes1", {67.0, 96.0}},
                                                                       {"Mes2", {96.0, 123.0}},
                                                                       {"Mes3", {123.0, 151.0}},
                                                                       {"Mes4", {151.0, 181.0}}}
            : QList<std::pair<const char*, std::pair<double, double>>>{{"", {67.0, 181.0}}};
    for (const auto& [name, span] : cells) {
        // The cells are 10 high, so they reach from the MESES row down over the notes row.
        ReportObject m = text(name, span.first, 206.4, span.second - span.first, 10.0, {}, 10);
        m.hAlign = HAlign::Center;
        m.border = allSides();
        objects << m;
    }
}

void addClosing(QList<ReportObject>& objects, bool withMonths) {
    ReportObject months = text({}, kRowLeft, 219.8, 85.0, 12.0, withMonths ? "MESES:" : "MES:", 10);
    ReportObject results = text({}, 96.0, 219.8, 85.0, 12.0, "RESULTADOS", 10);
    months.border = results.border = allSides();
    objects << months << results;
    objects << heading(QStringLiteral("REVISÓ"), 236.6);
    // The IIF chooses between two captions by the firmadir field. The object is named "firma" so
    // blankForm can replace this expression.
    ReportObject firma = heading(
        "[IIF(<frxDBDataset1.\"firmadir\">,'FIRMA DEL DIRECTOR ADMINISTRATIVO',"
        "'FIRMA DEL DIRECTOR DE RECURSOS HUMANOS')]",
        251.3);
    firma.name = "firma";
    objects << firma;
}

}  // namespace

ReportPage gridPage(bool withMonths) {
    // Objects are appended in this order: title and job-type lines, rating headers, each group
    // with the first flagged, then attendance and closing.
    ReportPage page;
    page.name = "Page2";
    page.marginsMm = QMarginsF(10, 10, 10, 10);
    page.beforePrint = "Page2OnBeforePrint";
    QList<ReportObject>& o = page.objects;
    ReportObject title =
        text({}, 12.0, 4.6, 169.0, 5.0, QStringLiteral("CÉDULA DE EVALUACIÓN"), 10, true);
    title.hAlign = HAlign::Center;
    ReportObject group = text("frxDBDataset1TipoPuesto", 12.0, 11.0, 169.0, 5.0,
                              "[frxDBDataset1.\"TipoPuesto\"]", 10, true);
    group.hAlign = HAlign::Center;
    o << title << group;
    addHeaders(o);
    for (qsizetype i = 0; i < kGroups.size(); ++i) addGroup(o, kGroups[i], i == 0);
    addAttendance(o, withMonths);
    addClosing(o, withMonths);
    return page;
}

}  // namespace kastrel::form
