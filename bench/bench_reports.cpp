// Issues 1,000 evaluation forms (2,000 pages) to PDF through the report
// engine and, for comparison, draws the same objects straight onto a
// QPdfWriter. Each run happens in a child process so that its peak memory
// (VmHWM) is its own. Also times the preview's first page of the batch.
//
//   bench_reports [--records N]
//   bench_reports --sample file.pdf [--template file.fr3]   (two forms, to look at)
#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextOption>
#include <cstdio>

#include "BenchUtil.h"
#include "Emision.h"
#include "EvaluationForm.h"
#include "ReportDataset.h"
#include "ReportExpression.h"
#include "ReportOutput.h"
#include "ReportRenderer.h"
#include "ReportXml.h"

using namespace kastrel;

namespace {

MemoryReportDataset candidates(int count) {
    MemoryReportDataset data({"ide", "Nombre", "Apaterno", "AMaterno", "Puesto", "TipoPuesto",
                              "Area", "Encargado", "PuestoEnc", "Dependencia", "Elegido",
                              "firmadir"});
    const QStringList names{"MARIA JOSE", "PEDRO", "ANA", "LUIS ALBERTO", "SOFIA"};
    const QStringList surnames{"GARCIA", "LOPEZ", "NUÑEZ", "ZAVALA", "ORTIZ", "PEÑA"};
    // Rows cycle through 5 names and 6 surnames. Worked example for i = 7: ide 8, ANA LOPEZ NUÑEZ
    // (surnames[(7/3) % 6] = surnames[2]), GRUPO DE SERVICIOS because i is odd, firmadir false
    // because 7 % 3 = 1.
    for (int i = 0; i < count; ++i)
        data.addRow({i + 1, names[i % names.size()], surnames[i % surnames.size()],
                     surnames[(i / 3) % surnames.size()], "AUXILIAR ADMINISTRATIVO",
                     i % 2 ? "GRUPO DE SERVICIOS" : "GRUPO ADMINISTRATIVO", "RECURSOS HUMANOS",
                     "LAURA PEREZ SOTO", "DIRECTORA", "ZEB ESTATAL", false, i % 3 == 0});
    return data;
}

// The built-in evaluation form with its period text applied. The baseline, engine and preview
// modes all draw this same report.
Report periodForm() {
    Report r = evaluationForm();
    applyPeriod(r, "Primero", "2025");
    return r;
}

// The same objects, drawn by hand without the engine's model or renderer.
void baseline(const Report& r, const MemoryReportDataset& data, const QString& path) {
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setPageMargins(QMarginsF());
    QPainter p(&writer);
    // Device units per millimetre at 600 dpi, about 23.62, so a 10 mm box becomes about 236 units
    // wide.
    const double s = 600 / 25.4;
    for (int rec = 0; rec < data.recordCount(); ++rec) {
        for (int pg = 0; pg < r.pages.size(); ++pg) {
            // A new page is started before every page except the very first, since the writer
            // already begins with an open page.
            if (rec || pg) writer.newPage();
            const ReportPage& page = r.pages[pg];
            // Object geometry is relative to the page margins. It is shifted by them before
            // scaling, because the writer's own margins are zero.
            const QPointF origin(page.marginsMm.left(), page.marginsMm.top());
            for (const ReportObject& o : page.objects) {
                const QRectF mm = o.geometry.translated(origin);
                const QRectF box(mm.x() * s, mm.y() * s, mm.width() * s, mm.height() * s);
                // Binds the dataset under the name the templates refer to, positioned on record
                // `rec`, so field expressions take that candidate's values.
                const ExpressionContext ctx{"frxDBDataset1", &data, rec};
                if (o.kind == ObjectKind::Picture) {
                    QSizeF size = o.picture.size();
                    // The picture is shrunk or grown to fit the box with its aspect ratio kept,
                    // anchored at the box's top-left corner.
                    size.scale(box.size(), Qt::KeepAspectRatio);
                    p.drawImage(QRectF(box.topLeft(), size), o.picture);
                } else if (o.kind == ObjectKind::RichText) {
                    QTextDocument doc;
                    // Lays the document out against the writer, so fonts are measured at 600 dpi
                    // rather than at a screen resolution.
                    doc.documentLayout()->setPaintDevice(&writer);
                    doc.setDocumentMargin(0);
                    doc.setHtml(expandExpressions(o.text, ctx, true));
                    doc.setTextWidth(box.width());
                    p.save();
                    p.translate(box.topLeft());
                    doc.drawContents(&p);
                    p.restore();
                } else if (!o.text.isEmpty()) {
                    QFont f(o.font.family);
                    f.setPointSizeF(o.font.pointSize);
                    f.setBold(o.font.bold);
                    p.setFont(f);
                    p.setPen(Qt::black);
                    p.save();
                    QRectF area = box;
                    // For rotated text the origin moves to the box's top-right corner and turns
                    // 90°, so text runs downward. Width and height swap so lines wrap along the
                    // box's height.
                    if (o.rotation) {
                        p.translate(box.topRight());
                        p.rotate(90);
                        area = QRectF(0, 0, box.height(), box.width());
                    }
                    p.drawText(area, expandExpressions(o.text, ctx),
                               QTextOption(Qt::AlignLeft | Qt::AlignVCenter));
                    p.restore();
                }
                if (o.border.any()) {
                    // Border width is given in millimetres and scaled to device units like the
                    // geometry.
                    p.setPen(QPen(Qt::black, o.border.widthMm * s));
                    if (o.border.top) p.drawLine(box.topLeft(), box.topRight());
                    if (o.border.bottom) p.drawLine(box.bottomLeft(), box.bottomRight());
                    if (o.border.left) p.drawLine(box.topLeft(), box.bottomLeft());
                    if (o.border.right) p.drawLine(box.topRight(), box.bottomRight());
                }
            }
        }
    }
}

int child(const QString& mode, int records, const QString& path) {
    // The report and the data are built before the timer starts, so only drawing or exporting is
    // timed.
    const Report r = periodForm();
    const MemoryReportDataset data = candidates(records);
    QElapsedTimer t;
    t.start();
    if (mode == "baseline") {
        baseline(r, data, path);
    } else if (mode == "engine") {
        ReportRenderer renderer(r, &data);
        try {
            exportPdf(renderer, path, r.name);
        } catch (const ExportError& e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.message()));
            return 1;
        }
    } else {  // first preview page
        ReportRenderer renderer(r, &data);
        // Preview mode renders just page 0 as a 96 dpi image.
        renderer.renderImage(0, 96);
    }
    // Prints "milliseconds peakKB" on one line. The parent's measure() splits that line on the
    // space.
    std::printf("%lld %ld\n", t.elapsed(), peakKb());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    int records = 1000;
    // indexOf() > 0 keeps the program name from matching. The size check makes sure a value
    // follows the flag.
    if (int i = args.indexOf("--records"); i > 0 && i + 1 < args.size())
        records = args[i + 1].toInt();
    // Child mode needs two values after the flag: the mode name and the output path.
    if (int i = args.indexOf("--child"); i > 0 && i + 2 < args.size())
        return child(args[i + 1], records, args[i + 2]);
    // Sample mode writes two records to one PDF for inspection. A --template file replaces the
    // built-in form, and read or export errors end the run with status 1.
    if (int i = args.indexOf("--sample"); i > 0 && i + 1 < args.size()) {
        Report r = periodForm();
        if (int t = args.indexOf("--template"); t > 0 && t + 1 < args.size()) {
            try {
                r = readReportFile(args[t + 1]);
            } catch (const TemplateError& e) {
                std::fprintf(stderr, "%s\n", qPrintable(e.message()));
                return 1;
            }
        }
        const MemoryReportDataset data = candidates(2);
        try {
            exportPdf(ReportRenderer(r, &data), args[i + 1], r.name);
            return 0;
        } catch (const ExportError& e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.message()));
            return 1;
        }
    }

    QTemporaryDir dir;
    // Runs one mode in a fresh child process and parses its output line. If the child printed
    // nothing, QStringList::value yields empty strings, which convert to 0.
    const auto measure = [&](const QString& mode) {
        QProcess p;
        p.start(app.applicationFilePath(), {"--child", mode, dir.filePath(mode + ".pdf"),
                                            "--records", QString::number(records)});
        p.waitForFinished(-1);
        const QStringList out = QString(p.readAllStandardOutput()).split(' ');
        return std::pair<double, double>(out.value(0).toDouble(), out.value(1).toDouble());
    };
    // Two pages per record, matching the form's two pages.
    const int pages = records * 2;
    const auto [baseMs, baseKb] = measure("baseline");
    const auto [engineMs, engineKb] = measure("engine");
    const auto [firstMs, firstKb] = measure("first");
    std::printf("pages: %d\n", pages);
    // Pages per second is pages / ms × 1000; for example 2000 pages in 4000 ms gives 500 pages/s.
    // kB / 1024 gives MB, and the file size is divided by 1048576.
    std::printf("baseline: %.0f ms, %.1f pages/s, peak %.1f MB, file %.1f MB\n", baseMs,
                pages / baseMs * 1000, baseKb / 1024,
                QFile(dir.filePath("baseline.pdf")).size() / 1048576.0);
    std::printf("engine:   %.0f ms, %.1f pages/s, peak %.1f MB, file %.1f MB\n", engineMs,
                pages / engineMs * 1000, engineKb / 1024,
                QFile(dir.filePath("engine.pdf")).size() / 1048576.0);
    std::printf("engine / baseline time: %.2f (goal <= 1.5), peak goal < 150 MB\n",
                engineMs / baseMs);
    std::printf("preview first page of the batch: %.0f ms (goal < 500), peak %.1f MB\n", firstMs,
                firstKb / 1024);
    return 0;
}
