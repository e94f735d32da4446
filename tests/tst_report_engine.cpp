// The report engine on its own: expressions, page sets, the template format
// and the preview window over a large batch.
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include "EvaluationForm.h"
#include "PreviewWindow.h"
#include "ReportDataset.h"
#include "ReportExpression.h"
#include "ReportOutput.h"
#include "ReportPrinting.h"
#include "ReportRenderer.h"
#include "ReportXml.h"

using namespace kastrel;

namespace {

// Three records that mix value kinds on purpose: nulls in Apaterno and Puesto, and firmadir as a
// bool, the integer 0 and the text "False", which the IIF rows test as conditions.
MemoryReportDataset people() {
    return MemoryReportDataset({"Nombre", "Apaterno", "firmadir", "Puesto"},
                               {{"ANA", "RUIZ", true, QVariant()},
                                {"LUIS", QVariant(), 0, "CHOFER"},
                                {"EVA", "SOL", "False", "AUXILIAR"}});
}

// Two pages, Portada and Reverso, each with one text object printing the Nombre field; the dataset
// name decides whether the pages repeat per record, as pageSets shows.
Report twoPages(const QString& dataset) {
    Report r;
    r.name = "Prueba";
    r.datasetName = dataset;
    for (const char* name : {"Portada", "Reverso"}) {
        ReportPage p;
        p.name = name;
        ReportObject o;
        o.name = QString(name) + "Texto";
        o.geometry = QRectF(10, 10, 100, 10);
        o.text = "[datos.\"Nombre\"]";
        p.objects << o;
        r.pages << p;
    }
    return r;
}

}  // namespace

// Each test drives the report engine directly, with in-memory datasets and no database.
class TestReportEngine : public QObject {
    Q_OBJECT

  private slots:
    // Each row gives template text, a record index into people() and the expected expansion.
    void expressions_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("record");
        QTest::addColumn<QString>("expected");
        QTest::newRow("campo") << "NOMBRE: [datos.\"Nombre\"]" << 0 << "NOMBRE: ANA";
        // Dataset and field names match regardless of case.
        QTest::newRow("campo sin mayúsculas") << "[DATOS.\"nombre\"]" << 0 << "ANA";
        QTest::newRow("varios campos")
            << "[datos.\"Nombre\"] [datos.\"Apaterno\"]!" << 0 << "ANA RUIZ!";
        // Record 1 is LUIS with a null Apaterno, so the join yields "LUIS ", the null counting as
        // empty text.
        QTest::newRow("unión con +")
            << "[<datos.\"Nombre\"> + ' ' + <datos.\"Apaterno\">]" << 1 << "LUIS ";
        QTest::newRow("nulo") << "[datos.\"Puesto\"]." << 0 << ".";
        // An unknown field expands to empty text, like a null.
        QTest::newRow("campo desconocido") << "[datos.\"Nada\"]" << 0 << "";
        // The same IIF runs on each record: true picks the first branch, while 0 and the text
        // "False" both pick the second.
        const QString iif = "[IIF(<datos.\"firmadir\">,'ADMINISTRATIVO','RECURSOS HUMANOS')]";
        QTest::newRow("IIF verdadero") << iif << 0 << "ADMINISTRATIVO";
        QTest::newRow("IIF cero") << iif << 1 << "RECURSOS HUMANOS";
        QTest::newRow("IIF texto False") << iif << 2 << "RECURSOS HUMANOS";
        QTest::newRow("comparación") << "[IIF(<datos.\"Nombre\"> = 'EVA','sí','no')]" << 2 << "sí";
        // A bracket inside a quoted string does not end the expression.
        QTest::newRow("corchete con comillas") << "[IIF(true,'a]b','c')]" << 0 << "a]b";
        // Bracketed text that is not an expression, a name of a dataset other than the context's,
        // and an unclosed bracket are each left exactly as written.
        QTest::newRow("texto sin expresión") << "[ver anexo]" << 0 << "[ver anexo]";
        QTest::newRow("otro conjunto") << "[otros.\"Nombre\"]" << 0 << "[otros.\"Nombre\"]";
        QTest::newRow("sin cerrar") << "a [datos.\"Nombre\"" << 0 << "a [datos.\"Nombre\"";
    }
    void expressions() {
        QFETCH(QString, text);
        QFETCH(int, record);
        QFETCH(QString, expected);
        const MemoryReportDataset data = people();
        // The context names the dataset "datos", points at the data and picks the record.
        QCOMPARE(expandExpressions(text, {"datos", &data, record}), expected);
    }

    void htmlValuesAreEscaped() {
        MemoryReportDataset data({"Nombre"}, {{"<b>O'BRIEN & CIA</b>"}});
        // With the HTML flag, the template's own &quot; entities are read as quotes, while the
        // field's value is escaped: <, > and & become entities and the apostrophe stays.
        QCOMPARE(expandExpressions("<p>[datos.&quot;Nombre&quot;]</p>", {"datos", &data, 0}, true),
                 QString("<p>&lt;b&gt;O'BRIEN &amp; CIA&lt;/b&gt;</p>"));
    }

    // With a dataset named, the page set repeats for each record, pages in order within a record:
    // 3 records times 2 pages gives 6. An empty dataset or none gives no pages, and an unnamed
    // dataset prints the pages once.
    void pageSets() {
        const MemoryReportDataset data = people();
        const Report r = twoPages("datos");
        ReportRenderer renderer(r, &data);
        QCOMPARE(renderer.pageCount(), 6);
        QStringList order;
        for (int i = 0; i < 6; ++i)
            order << QString("%1:%2").arg(renderer.pageAt(i).name).arg(renderer.recordOf(i));
        QCOMPARE(order, QStringList({"Portada:0", "Reverso:0", "Portada:1", "Reverso:1",
                                     "Portada:2", "Reverso:2"}));
        MemoryReportDataset empty({"Nombre"});
        QCOMPARE(ReportRenderer(r, &empty).pageCount(), 0);
        QCOMPARE(ReportRenderer(r, nullptr).pageCount(), 0);
        const Report once = twoPages(QString());
        QCOMPARE(ReportRenderer(once, &data).pageCount(), 2);
    }

    void bordersLandWhereDefined() {
        Report r = twoPages(QString());
        // Only the first page is kept, with its single object reused as a border box.
        r.pages.resize(1);
        ReportObject& o = r.pages[0].objects[0];
        // No text, so only the border can darken pixels.
        o.text.clear();
        o.geometry = QRectF(25.4, 25.4, 50.8, 25.4);  // one inch from the corner
        o.border.bottom = true;
        o.border.widthMm = 0.5;
        // The pixel positions assume 100 pixels per inch: the object then spans x 100 to 300 and y
        // 100 to 200, so (150, 200) is on the bottom edge, (150, 100) on the top one and (100,
        // 150) on the left one.
        const QImage image = ReportRenderer(r, nullptr).renderImage(0, 100);
        QCOMPARE(QColor(image.pixel(150, 200)).lightness() < 80, true);   // bottom edge
        QCOMPARE(QColor(image.pixel(150, 100)).lightness() > 200, true);  // no top edge
        QCOMPARE(QColor(image.pixel(100, 150)).lightness() > 200, true);  // no left edge
    }

    // Sets nearly every attribute of one text object to a non-default value, adds a picture and
    // page settings, and checks that writing, reading and writing again gives the same bytes.
    void xmlRoundTrip() {
        Report r = twoPages("datos");
        ReportObject o;
        o.name = "Todo";
        o.geometry = QRectF(1.5, -1.1, 6, 32);
        // Trailing spaces, a line break and XML special characters must survive the round trip.
        o.text = "Bueno            \nsegunda línea <&> \"x\"";
        o.font = ReportFont{"Times New Roman", 12, true, true, true, QColor("#123456")};
        o.hAlign = HAlign::Justify;
        o.vAlign = VAlign::Bottom;
        o.wordWrap = false;
        o.gapXMm = 1.25;
        o.gapYMm = 0.75;
        o.border = ReportBorder{true, false, true, false, 0.4, QColor("#ff0000")};
        o.fill = QColor("#eeeeee");
        o.rotation = 270;
        o.rightToLeft = true;
        r.pages[0].objects << o;
        ReportObject pic;
        pic.kind = ObjectKind::Picture;
        pic.name = "Foto";
        pic.geometry = QRectF(0, 0, 10, 10);
        pic.picture = QImage(4, 3, QImage::Format_ARGB32);
        pic.picture.fill(Qt::red);
        pic.keepAspect = false;
        r.pages[1].objects << pic;
        r.pages[1].marginsMm = QMarginsF(10, 11, 12, 13);
        r.pages[1].duplex = Duplex::ShortEdge;
        r.pages[1].landscape = true;

        const QByteArray xml = writeReportXml(r);
        const Report back = readReportXml(xml, "memoria.fr3");
        // A byte-equal second write shows nothing was lost or reordered; findObject then matches
        // names regardless of case.
        QCOMPARE(writeReportXml(back), xml);
        const ReportObject* t = back.findObject("todo");
        QVERIFY(t);
        QCOMPARE(t->text, o.text);
        QCOMPARE(t->font, o.font);
        QCOMPARE(t->border, o.border);
        QCOMPARE(t->geometry, o.geometry);
        QCOMPARE(back.findObject("FOTO")->picture.size(), QSize(4, 3));
        QCOMPARE(back.pages[1].marginsMm, QMarginsF(10, 11, 12, 13));
    }

    // Each row holds broken template bytes and a fragment that the error message must contain.
    void malformedTemplates_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("fault");
        QTest::newRow("vacío") << QByteArray() << "vacío";
        QTest::newRow("no es XML") << QByteArray("hola") << "línea 1";
        QTest::newRow("otra raíz") << QByteArray("<report/>") << "no es una plantilla";
        QTest::newRow("cortado") << QByteArray("<kastrel-report><page name=\"P\">") << "línea 1";
        QTest::newRow("número") << QByteArray(
                                       "<kastrel-report><page><text x=\"1\" y=\"2\" "
                                       "w=\"uno\" h=\"4\"/></page></kastrel-report>")
                                << "«w» no es un número";
        QTest::newRow("falta atributo")
            << QByteArray(
                   "<kastrel-report><page><text x=\"1\" y=\"2\" w=\"3\"/></page>"
                   "</kastrel-report>")
            << "falta el atributo «h»";
        QTest::newRow("objeto desconocido")
            << QByteArray("<kastrel-report><page><ole x=\"1\"/></page></kastrel-report>")
            << "objeto desconocido «ole»";
        QTest::newRow("giro") << QByteArray(
                                     "<kastrel-report><page><text x=\"1\" y=\"1\" w=\"1\" "
                                     "h=\"1\" rotation=\"45\"/></page></kastrel-report>")
                              << "«rotation»";
        QTest::newRow("imagen") << QByteArray(
                                       "<kastrel-report><page><picture name=\"P\" x=\"1\" "
                                       "y=\"1\" w=\"1\" h=\"1\">AAAA</picture></page>"
                                       "</kastrel-report>")
                                << "imagen del objeto «P»";
    }
    // Reads through a real file, so the message can name the path in native separators after its
    // fixed opening.
    void malformedTemplates() {
        QFETCH(QByteArray, xml);
        QFETCH(QString, fault);
        QTemporaryDir dir;
        const QString path = dir.filePath("cedula4.fr3");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(xml);
        f.close();
        Report report = twoPages("datos");
        QString error;
        try {
            // A throw skips the assignment, so report must still be the two-page one built above.
            report = readReportFile(path);
        } catch (const TemplateError& e) {
            error = e.message();
        }
        QVERIFY2(error.startsWith(QStringLiteral("La plantilla «%1» está dañada")
                                      .arg(QDir::toNativeSeparators(path))),
                 qPrintable(error));
        QVERIFY2(error.contains(fault), qPrintable(error));
        QCOMPARE(report.pages.size(), 2);  // untouched
        QCOMPARE(report.name, QString("Prueba"));
    }

    // Templates that read well but would print nothing, blank pages or
    // exhaust the stack are refused by name before anything is drawn.
    void unusableTemplates_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("fault");
        // A valid text object, used where only the page is under test; page wraps a body in the
        // root and a page named P, and object builds a text object named T with the given
        // attributes.
        const QByteArray text = "<text name=\"T\" x=\"10\" y=\"10\" w=\"20\" h=\"5\">A</text>";
        auto page = [](const QByteArray& attrs, const QByteArray& body) {
            return "<kastrel-report><page name=\"P\" " + attrs + ">" + body +
                   "</page></kastrel-report>";
        };
        auto object = [](const QByteArray& attrs) {
            return "<text name=\"T\" " + attrs + ">A</text>";
        };
        QTest::newRow("no page") << QByteArray("<kastrel-report/>") << "no tiene ninguna página";
        QTest::newRow("no object") << page("", "") << "ningún objeto";
        QTest::newRow("huge page") << page("width=\"1e308\"", text) << "la página «P» mide";
        QTest::newRow("no room inside margins")
            << page("margins=\"120 0 120 0\"", text) << "no dejan sitio";
        QTest::newRow("huge position")
            << page("", object("x=\"1e308\" y=\"0\" w=\"10\" h=\"10\"")) << "fuera de su página";
        QTest::newRow("below the paper")
            << page("", object("x=\"0\" y=\"290\" w=\"10\" h=\"10\"")) << "fuera de su página";
        QTest::newRow("huge size")
            << page("", object("x=\"0\" y=\"0\" w=\"1e308\" h=\"10\"")) << "debe medir";
        QTest::newRow("zero size")
            << page("", object("x=\"0\" y=\"0\" w=\"0\" h=\"10\"")) << "debe medir";
        QTest::newRow("huge letter")
            << page("", object("x=\"0\" y=\"0\" w=\"5\" h=\"5\" size=\"1e308\""))
            << "tamaño de letra";
        QTest::newRow("huge border")
            << page("", object("x=\"0\" y=\"0\" w=\"5\" h=\"5\" border-width=\"1e308\""))
            << "borde";
        // Twenty thousand nested parentheses, far past the depth named in the expected message.
        const QByteArray deep = "[" + QByteArray(20000, '(') + "1" + QByteArray(20000, ')') + "]";
        QTest::newRow("expression 20,000 deep")
            << page("", "<text name=\"T\" x=\"0\" y=\"0\" w=\"5\" h=\"5\">" + deep + "</text>")
            << "más de 64 niveles";
    }
    void unusableTemplates() {
        QFETCH(QByteArray, xml);
        QFETCH(QString, fault);
        Report report = twoPages("datos");
        QString error;
        try {
            // The second argument is the template name that the message prefix must show.
            report = readReportXml(xml, "raro.fr3");
        } catch (const TemplateError& e) {
            error = e.message();
        }
        QVERIFY2(error.startsWith(QStringLiteral("La plantilla «raro.fr3» no se puede usar: ")),
                 qPrintable(error));
        QVERIFY2(error.contains(fault), qPrintable(error));
        QCOMPARE(report.pages.size(), 2);  // untouched
    }

    // An expression built in code past the limit stays as written instead
    // of recursing; one just inside it is evaluated.
    void deepExpressionsStayText() {
        // A default context has no dataset, so only literals can be evaluated.
        const ExpressionContext none;
        // One level under kMaxExpressionDepth around the literal 'x', which must expand to x.
        const QString inside = "[" + QString(kMaxExpressionDepth - 1, '(') + "'x'" +
                               QString(kMaxExpressionDepth - 1, ')') + "]";
        QCOMPARE(expandExpressions(inside, none), QStringLiteral("x"));
        const QString deep = "[" + QString(20000, '(') + "'x'" + QString(20000, ')') + "]";
        QCOMPARE(expandExpressions(deep, none), deep);
    }

    // Issuing reads every record before the preview and stops at a cancel.
    void preparingStopsWhenCancelled() {
        // Ten records with firmadir alternating 0 and 1.
        MemoryReportDataset data({"Nombre", "firmadir"});
        for (int i = 0; i < 10; ++i) data.addRow({QString("PERSONA %1").arg(i), i % 2});
        const Report form = evaluationForm();
        const ReportRenderer renderer(form, &data);
        QList<int> seen;
        // The callback gets records done and the total and returns whether to go on; here it goes
        // on at each call, so 10 calls are seen and prepareReport returns true.
        QVERIFY(prepareReport(renderer, [&](int done, int total) {
            seen << done;
            return total == 10;
        }));
        QCOMPARE(seen.size(), 10);
        seen.clear();
        // Stops once done reaches 3: the calls for 1 and 2 go on, the call for 3 stops, so seen is
        // [1, 2, 3] and prepareReport returns false.
        QVERIFY(!prepareReport(renderer, [&](int done, int) {
            seen << done;
            return done < 3;
        }));
        QCOMPARE(seen, QList<int>({1, 2, 3}));
    }

    // A batch of 1,000 forms opens on its first page; pages are drawn as
    // they are shown.
    void previewOfLargeBatch() {
        // evaluationForm yields two pages per record, so 1,000 records make 2,000 pages.
        MemoryReportDataset data({"Nombre", "firmadir"});
        for (int i = 0; i < 1000; ++i) data.addRow({QString("PERSONA %1").arg(i), i % 2});
        PreviewWindow window(evaluationForm(), &data);
        window.show();
        QCOMPARE(window.pageCount(), 2000);
        // currentPage counts from 0 and the page spin box from 1: after one Next the page is 1 and
        // the box shows 2, and setting the box to 7 shows page 6.
        QCOMPARE(window.currentPage(), 0);
        auto* next = window.findChild<QAbstractButton*>("btnSiguiente");
        auto* last = window.findChild<QAbstractButton*>("btnUltima");
        auto* previous = window.findChild<QAbstractButton*>("btnAnterior");
        auto* page = window.findChild<QSpinBox*>("spnPagina");
        QVERIFY(next && last && previous && page);
        // Previous is disabled on the first page, and Next on the last.
        QVERIFY(!previous->isEnabled());
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(window.currentPage(), 1);
        QCOMPARE(page->value(), 2);
        QTest::mouseClick(last, Qt::LeftButton);
        QCOMPARE(window.currentPage(), 1999);
        QVERIFY(!next->isEnabled());
        page->setValue(7);
        QCOMPARE(window.currentPage(), 6);
        auto* zoom = window.findChild<QComboBox*>("cmbZoom");
        QCOMPARE(zoom->currentText(), QString("100 %"));
        const QSize before = window.findChild<QLabel*>("lblPagina")->pixmap().size();
        window.setZoom(2.0);
        // At zoom 2 the page image must be more than 1.8 times as wide, leaving room for rounding.
        QVERIFY(window.findChild<QLabel*>("lblPagina")->pixmap().width() > before.width() * 1.8);
        window.setZoom(1.0);
        // To look at the window: KASTREL_SCREENSHOTS=folder.
        if (qEnvironmentVariableIsSet("KASTREL_SCREENSHOTS"))
            window.grab().save(qEnvironmentVariable("KASTREL_SCREENSHOTS") + "/vista_previa.png");
        // Every button, combo box and spin box in the window needs an accessible name; a failure
        // reports the widget's objectName.
        for (QWidget* w : window.findChildren<QWidget*>())
            if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                qobject_cast<QSpinBox*>(w))
                QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
    }

    void previewExportsPdf() {
        // Two records make four pages, counted by the external pdfinfo tool.
        MemoryReportDataset data({"Nombre", "firmadir"}, {{"ANA", true}, {"LUIS", false}});
        PreviewWindow window(evaluationForm(), &data);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("vista.pdf");
        QVERIFY(window.exportPdfTo(pdf));
        QProcess info;
        info.start("pdfinfo", {pdf});
        QVERIFY(info.waitForFinished());
        QVERIFY(
            QString(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+4\\b")));
        // An unwritable path is reported and leaves no file.
        try {
            // exportPdfTo reports failure by throwing ExportError; returning normally fails the
            // test.
            window.exportPdfTo(dir.filePath("no/existe/x.pdf"));
            QFAIL("an unwritable path was reported as written");
        } catch (const ExportError& e) {
            QVERIFY2(e.message().contains("No se pudo crear"), qPrintable(e.message()));
        }
        QVERIFY(!QFile::exists(dir.filePath("no/existe/x.pdf")));
    }

    // The print path, with the printer writing a file: Letter, long-edge
    // duplex by default, and the page range chosen in the dialog.
    void printsChosenPages() {
        MemoryReportDataset data({"Nombre", "firmadir"}, {{"ANA", true}, {"LUIS", false}});
        const Report r = evaluationForm();
        ReportRenderer renderer(r, &data);
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        // preparePrinter applies the report's defaults, which are checked before the printer is
        // redirected to a file.
        preparePrinter(printer, r.name);
        if (printer.outputFormat() == QPrinter::NativeFormat)  // a PDF printer has no duplex
            QCOMPARE(printer.duplex(), QPrinter::DuplexLongSide);
        QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::Letter);
        // Pages 3 and 4, counted from 1, are the second record's pair.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("impreso.pdf"));
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(3, 4);
        int steps = 0;
        // The callback runs once per chosen page with a total of 2, so steps ends at 2.
        QVERIFY(printReport(renderer, printer, [&](int, int total) {
            ++steps;
            return total == 2;
        }));
        QCOMPARE(steps, 2);
        QProcess text;
        text.start("pdftotext", {dir.filePath("impreso.pdf"), "-"});
        QVERIFY(text.waitForFinished());
        const QString out = QString::fromUtf8(text.readAllStandardOutput());
        // Only LUIS's pages were printed, and ANA's pages 1 and 2 were skipped.
        QVERIFY2(out.contains("NOMBRE: LUIS") && !out.contains("NOMBRE: ANA"), qPrintable(out));
        QVERIFY(out.contains("FIRMA DEL DIRECTOR DE RECURSOS HUMANOS"));
    }
};

QTEST_MAIN(TestReportEngine)
#include "tst_report_engine.moc"
