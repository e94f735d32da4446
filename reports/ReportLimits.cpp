/*
 * Checks that a report can be printed before it is used. checkPrintable asks reportProblem for the
 * first fault: no pages, a paper size or margins leaving no printable area, a bad object found by
 * objectProblem, or no objects at all. A fault is thrown as a TemplateError naming the template
 * file.
 */
#include "ReportLimits.h"

#include <QDir>

#include "ReportExpression.h"
#include "TemplateError.h"

namespace kastrel {
namespace {

bool within(double v, double low, double high) { return v >= low && v <= high; }

// Six significant digits keep sizes in messages short, e.g. 215.9 rather than a long binary
// expansion.
QString num(double v) { return QString::number(v, 'g', 6); }

QString pageName(const ReportPage& page, int index) {
    // Unnamed pages are shown by their 1-based number, and named ones in guillemets.
    return page.name.isEmpty() ? QStringLiteral("%1").arg(index + 1)
                               : QStringLiteral("«%1»").arg(page.name);
}

QString objectProblem(const ReportObject& o, const ReportPage& page) {
    const QString name = o.name.isEmpty() ? QStringLiteral("sin nombre") : o.name;
    const QRectF& g = o.geometry;
    // The negated test also rejects NaN sizes, since every comparison with NaN is false.
    if (!(g.width() > 0 && g.height() > 0) || g.width() > kMaxPaperMm || g.height() > kMaxPaperMm)
        return QStringLiteral("el objeto «%1» mide %2 × %3 mm; debe medir más de 0 y hasta %4 mm")
            .arg(name, num(g.width()), num(g.height()), num(kMaxPaperMm));
    // Geometry counts from the printable area; the paper is what bounds it.
    const QRectF printable = page.printableMm();
    const QRectF paper(QPointF(0, 0), page.landscape ? page.paperMm.transposed() : page.paperMm);
    // Object geometry is relative to the printable area, so it is shifted by the top-left margins.
    // With a 10 mm left margin, x -5 sits 5 mm from the paper edge and passes.
    const QRectF onPaper = g.translated(printable.topLeft());
    if (!paper.adjusted(-kOverhangMm, -kOverhangMm, kOverhangMm, kOverhangMm).contains(onPaper))
        return QStringLiteral("el objeto «%1» (x %2, y %3 mm) queda fuera de su página")
            .arg(name, num(g.x()), num(g.y()));
    if (!within(o.font.pointSize, 0.1, kMaxFontPt))
        return QStringLiteral("el objeto «%1» tiene un tamaño de letra de %2 puntos")
            .arg(name, num(o.font.pointSize));
    if (!within(o.border.widthMm, 0, kMaxStrokeMm) || !within(o.gapXMm, 0, kMaxStrokeMm) ||
        !within(o.gapYMm, 0, kMaxStrokeMm))
        return QStringLiteral(
                   "el objeto «%1» tiene un borde o un margen interior fuera de "
                   "medida (de 0 a %2 mm)")
            .arg(name, num(kMaxStrokeMm));
    // Refusing deep expressions here means a template is rejected when it is read, not left with
    // unevaluated text at print time.
    if (expressionDepth(o.text) > kMaxExpressionDepth)
        return QStringLiteral("el objeto «%1» anida una expresión a más de %2 niveles")
            .arg(name)
            .arg(kMaxExpressionDepth);
    return QString();
}

// What makes the report unprintable, or empty when it is fit.
QString reportProblem(const Report& report) {
    if (report.pages.isEmpty()) return QStringLiteral("no tiene ninguna página");
    int objects = 0;
    for (int i = 0; i < report.pages.size(); ++i) {
        const ReportPage& page = report.pages[i];
        const QSizeF& paper = page.paperMm;
        if (!within(paper.width(), 1, kMaxPaperMm) || !within(paper.height(), 1, kMaxPaperMm))
            return QStringLiteral("la página %1 mide %2 × %3 mm; debe medir de 1 a %4 mm")
                .arg(pageName(page, i), num(paper.width()), num(paper.height()), num(kMaxPaperMm));
        const QMarginsF& m = page.marginsMm;
        const QRectF printable = page.printableMm();
        // Negative margins are refused, as are margins that consume the paper, e.g. left plus
        // right of 216 mm on 215.9 mm paper.
        if (m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0 ||
            !(printable.width() > 0 && printable.height() > 0))
            return QStringLiteral("los márgenes de la página %1 no dejan sitio para imprimir")
                .arg(pageName(page, i));
        for (const ReportObject& o : page.objects)
            if (const QString p = objectProblem(o, page); !p.isEmpty()) return p;
        objects += int(page.objects.size());
    }
    if (objects == 0) return QStringLiteral("no tiene ningún objeto que imprimir");
    return QString();
}

}  // namespace

void checkPrintable(const Report& report, const QString& sourceName) {
    if (const QString problem = reportProblem(report); !problem.isEmpty())
        throw TemplateError(QStringLiteral("La plantilla «%1» no se puede usar: %2.")
                                .arg(QDir::toNativeSeparators(sourceName), problem));
}

}  // namespace kastrel
