// The built-in evaluation form, its template files and the issue of forms
// from them, read back from real PDF files.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "Emision.h"
#include "EvaluationForm.h"
#include "ReportDataset.h"
#include "ReportOutput.h"
#include "ReportRenderer.h"
#include "ReportXml.h"

using namespace kastrel;

namespace {

// The column names of the in-memory dataset; every row in candidates lists its values in this
// order.
const QStringList kColumns{"ide",  "Nombre",    "Apaterno",  "AMaterno",    "Puesto",  "TipoPuesto",
                           "Area", "Encargado", "PuestoEnc", "Dependencia", "Elegido", "firmadir"};

// Rows cycle through three people by index modulo 3, e.g. count 5 gives people 1, 2, 3, 1, 2. The
// second has a null AMaterno and a blank Dependencia, and firmadir is true only for the first.
MemoryReportDataset candidates(int count) {
    MemoryReportDataset data(kColumns);
    const QList<QVariantList> people{
        {1, "MARIA JOSE", "GARCIA", "NUÑEZ", "AUXILIAR ADMINISTRATIVO", "GRUPO ADMINISTRATIVO",
         "RECURSOS HUMANOS", "LAURA PEREZ SOTO", "DIRECTORA", "ZEB ESTATAL", false, true},
        {2, "PEDRO", "LOPEZ", QVariant(), "INTENDENTE", "GRUPO DE SERVICIOS", "COMISIONADO",
         "JUAN RUIZ", "COMISIONADO", " ", false, false},
        {3, "ANA", "ZAVALA", "ORTIZ", "CAPTURISTA", "GRUPO ADMINISTRATIVO", "FINANZAS", "ROSA DIAZ",
         "DIRECTORA DE FINANZAS", "ZEB ESTATAL", true, false},
    };
    for (int i = 0; i < count; ++i) data.addRow(people[i % people.size()]);
    return data;
}

// Only standard output is read. If the program takes more than 60 seconds the result is empty, so
// the caller's contains checks fail.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Ends with a slash so file names can be appended directly.
QString sourceTemplates() {
    return QStringLiteral(KASTREL_TEST_FIXTURES "/../../reports/templates/");
}

// Pairs each installed file name with the definition it must hold. The first two copies of
// evaluationForm differ only in name, and that name is what the preview caption shows.
QList<std::pair<QString, Report>> shippedTemplates() {
    Report services = evaluationForm();
    services.name = QStringLiteral("Cédula de evaluación, grupo de servicios");
    Report admin = evaluationForm();
    admin.name = QStringLiteral("Cédula de evaluación, grupo administrativo");
    return {{"cedula4.fr3", services},
            {"ceduadmin.fr3", admin},
            {"jefes.fr3", headsForm()},
            {"blanco.fr3", blankForm()}};
}

}  // namespace

class TestEvaluationForm : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { setTemplateFolder(sourceTemplates()); }

    // The files installed as Reportes/ are the writer's output of the
    // definitions; KASTREL_WRITE_TEMPLATES=1 rewrites them after a change.
    void templateFilesMatchDefinitions() {
        for (const auto& [file, report] : shippedTemplates()) {
            const QString path = sourceTemplates() + file;
            // With the variable set the files are rewritten first, so the comparisons below then
            // check the fresh output.
            if (qEnvironmentVariableIsSet("KASTREL_WRITE_TEMPLATES")) {
                writeReportFile(report, path);
            }
            QFile f(path);
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
            // A byte-for-byte comparison: any change in a definition or in the writer shows up
            // here.
            QCOMPARE(f.readAll(), writeReportXml(report));
            const Report read = readReportFile(path);
            // Reading the file and writing it again must give the same XML, so nothing is lost in
            // the round trip.
            QCOMPARE(writeReportXml(read), writeReportXml(report));
            // Passes when the report has no Picture1, or when its image loaded from the file.
            QVERIFY(!read.findObject("Picture1") || !read.findObject("Picture1")->picture.isNull());
        }
    }

    void settingsAndGeometry() {
        const Report r = evaluationForm();
        QCOMPARE(r.version, QString("6.9.3"));
        QCOMPARE(r.datasetName, QString("frxDBDataset1"));
        QCOMPARE(r.script, QString("begin\n\nend."));
        QCOMPARE(r.preview.zoomPercent, 100);
        QCOMPARE(r.preview.buttons.size(), 12);
        QCOMPARE(r.print.paperCode, 1);
        QVERIFY(!r.print.collate);
        QCOMPARE(r.pages.size(), 2);
        for (const ReportPage& p : r.pages) {
            // 215.9 by 279.4 mm is US letter, which pdfReadBack later sees as 612 x 792 pts.
            QCOMPARE(p.paperMm, QSizeF(215.9, 279.4));
            QCOMPARE(p.duplex, Duplex::LongEdge);
        }
        // The first page has no margins, while the grid page has 10 mm on every side.
        QCOMPARE(r.pages[0].marginsMm, QMarginsF());
        QCOMPARE(r.pages[1].marginsMm, QMarginsF(10, 10, 10, 10));
        QCOMPARE(r.pages[1].beforePrint, QString("Page2OnBeforePrint"));

        const auto at = [&](const QString& name) { return r.findObject(name)->geometry; };
        QCOMPARE(at("Rich1"), QRectF(10.5, 12.0, 195.0, 252.0));
        QCOMPARE(at("Fecha"), QRectF(98.0, 264.5, 43.0, 5.0));
        QCOMPARE(at("Picture1"), QRectF(175.9, 6.6, 25.0, 33.3));
        QCOMPARE(at("Picture2"), QRectF(6.6, 10.1, 46.4, 34.4));
        QCOMPARE(at("Mes1"), QRectF(67.0, 206.4, 29.0, 10.0));
        QCOMPARE(at("Mes4"), QRectF(151.0, 206.4, 30.0, 10.0));
        QCOMPARE(at("firma").top(), 251.3);
        QCOMPARE(r.findObject("Picture1")->picture.size(), QSize(768, 1024));
        QVERIFY(r.findObject("Picture1")->picture.hasAlphaChannel());
        QCOMPARE(r.findObject("Picture2")->picture.size(), QSize(281, 170));

        // The grid is the second page's objects, searched by their exact text.
        const QList<ReportObject>& grid = r.pages[1].objects;
        // Returns the first object whose text matches exactly, or nullptr when none does.
        const auto find = [&](const QString& text) -> const ReportObject* {
            for (const ReportObject& o : grid)
                if (o.text == text) return &o;
            return nullptr;
        };
        // The trailing blanks are part of the header's text, so the search has to include them.
        const ReportObject* header = find("Sobresaliente  ");
        QVERIFY(header);
        QCOMPARE(header->geometry, QRectF(151.0, -1.1, 6.0, 32.0));
        QCOMPARE(header->rotation, 270);
        QVERIFY(header->rightToLeft);
        QCOMPARE(header->font.pointSize, 12.0);
        // "Puntos" followed by exactly 11 spaces.
        QVERIFY(find("Puntos" + QString(11, ' ')));
        const ReportObject* discretion = find(
            "EL USO DE LA INFORMACION ADQUIRIDA EN EL AMBITO "
            "LABORAL HA SIDO:");
        QVERIFY(discretion);
        QCOMPARE(discretion->geometry, QRectF(11.0, 150.7, 170.0, 5.0));
        QCOMPARE(discretion->font.pointSize, 6.0);
        const ReportObject* first = find("LA PRESENTACION Y LIMPIEZA EN SUS TRABAJOS HA SIDO:");
        QVERIFY(first && !first->border.bottom && first->border.top);
        const ReportObject* last = find("LOS VOLUMENES DE TRABAJO REALIZADO HA SIDO:");
        QCOMPARE(last->geometry, QRectF(11.0, 44.7, 176.0, 5.0));

        int questions = 0, initiative = 0;
        for (const ReportObject& o : grid) {
            // Every question ends with "HA SIDO:", and 24 of them appear on the grid.
            if (o.text.endsWith("HA SIDO:")) ++questions;
            if (o.text.startsWith("SU DISPOSICION HACIA LAS LABORES ADICIONALES")) ++initiative;
        }
        QCOMPARE(questions, 24);
        QCOMPARE(initiative, 4);  // COLABORACION and INICIATIVA share two questions
    }

    void findsByNameIgnoringCase() {
        Report r = evaluationForm();
        // The lookup ignores case, so both spellings give the same object.
        QVERIFY(r.findObject("mes1") == r.findObject("Mes1"));
        QVERIFY(r.findObject("FECHA"));
        QVERIFY(!r.findObject("Mes5"));
        QVERIFY(r.setText("mes2", "JUNIO"));
        QCOMPARE(r.findObject("Mes2")->text, QString("JUNIO"));
        // setText returns false for an object that is not text and for a name that is not found.
        QVERIFY(!r.setText("Rich1", "x"));  // not a text object
        QVERIFY(!r.setText("nadie", "x"));
    }

    void templateChoice_data() {
        QTest::addColumn<bool>("jefes");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("file");
        // Only the exact "SERVICIOS" selects cedula4.fr3; the lowercase form, ADMINISTRATIVO, a
        // head's type without the box, and typed text all fall to ceduadmin.fr3.
        QTest::newRow("servicios") << false << "SERVICIOS"
                                   << "cedula4.fr3";
        QTest::newRow("servicios en minúsculas") << false << "servicios"
                                                 << "ceduadmin.fr3";
        QTest::newRow("administrativo") << false << "ADMINISTRATIVO"
                                        << "ceduadmin.fr3";
        QTest::newRow("jefe sin casilla") << false << "JEFE DE DEPARTAMENTO"
                                          << "ceduadmin.fr3";
        QTest::newRow("tecleado") << false << "OTRO"
                                  << "ceduadmin.fr3";
        // With jefes checked, jefes.fr3 wins whatever the type.
        QTest::newRow("sólo jefes") << true << "SERVICIOS"
                                    << "jefes.fr3";
    }
    void templateChoice() {
        QFETCH(bool, jefes);
        QFETCH(QString, tipo);
        QFETCH(QString, file);
        QCOMPARE(plantillaEmision(jefes, tipo), file);
    }

    void periodTexts_data() {
        QTest::addColumn<QString>("periodo");
        QTest::addColumn<QStringList>("months");
        QTest::addColumn<QString>("fecha");
        // Each period fills four months and a date that starts with a blank, e.g. Tercero gives "
        // DICIEMBRE DE 2024".
        QTest::newRow("Primero") << "Primero" << QStringList{"ENERO", "FEBRERO", "MARZO", "ABRIL"}
                                 << " ABRIL DE 2024";
        QTest::newRow("Segundo") << "Segundo" << QStringList{"MAYO", "JUNIO", "JULIO", "AGOSTO"}
                                 << " AGOSTO DE 2024";
        QTest::newRow("Tercero") << "Tercero"
                                 << QStringList{"SEPTIEMBRE", "OCTUBRE", "NOVIEMBRE", "DICIEMBRE"}
                                 << " DICIEMBRE DE 2024";
        // The period must match exactly: lowercase or a trailing blank leaves all four months and
        // the date empty.
        QTest::newRow("minúsculas") << "primero" << QStringList{"", "", "", ""} << "";
        QTest::newRow("con blanco") << "Primero " << QStringList{"", "", "", ""} << "";
    }
    void periodTexts() {
        QFETCH(QString, periodo);
        QFETCH(QStringList, months);
        QFETCH(QString, fecha);
        // The fields are jefes, type, period, month and year; without jefes the month "MARZO" does
        // not reach the date, which follows the period.
        SolicitudEmision request{false, "SERVICIOS", periodo, "MARZO", "2024"};
        const Report r = prepareIssue(request);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(r.findObject(QString("Mes%1").arg(i + 1))->text, months[i]);
        QCOMPARE(r.findObject("Fecha")->text, fecha);
    }

    void headsDateAndFreshLoad() {
        Report r = prepareIssue({true, "SERVICIOS", "Primero", "MARZO", "2012"});
        // For heads the date is the month and year, with no leading blank.
        QCOMPARE(r.findObject("Fecha")->text, QString("MARZO DE 2012"));
        QVERIFY(!r.findObject("Mes1"));  // heads are rated for one month
        // A template lacking the month objects prints without those texts.
        Report heads = headsForm();
        // applyPeriod on a template without month objects still writes the period date.
        applyPeriod(heads, "Primero", "2024");
        QCOMPARE(heads.findObject("Fecha")->text, QString(" ABRIL DE 2024"));
        // The next issue starts from the file again: nothing carries over.
        r = prepareIssue({false, "SERVICIOS", "otro", "", "2012"});
        QCOMPARE(r.findObject("Fecha")->text, QString());
    }

    void missingAndMalformedTemplates() {
        QTemporaryDir dir;
        // An empty folder, so cedula4.fr3 is missing.
        setTemplateFolder(dir.path() + "/");
        Report r = evaluationForm();
        QString error;
        try {
            r = prepareIssue({false, "SERVICIOS", "Primero", "", "2024"});
        } catch (const TemplateError& e) {
            error = e.message();
        }
        QVERIFY2(error.contains("No se encontró la plantilla") && error.contains("cedula4.fr3"),
                 qPrintable(error));
        // The throw happens before the assignment, so r still holds the two-page evaluationForm.
        QCOMPARE(r.pages.size(), 2);  // the report in hand is untouched

        QFile::copy(KASTREL_TEST_FIXTURES "/reports/malformed.fr3", dir.filePath("blanco.fr3"));
        error.clear();
        try {
            r = prepareBlank();
        } catch (const TemplateError& e) {
            error = e.message();
        }
        QVERIFY2(error.contains("blanco.fr3") && error.contains("línea 5"), qPrintable(error));
        QCOMPARE(r.pages.size(), 2);
        // Restores the shipped folder, which this test changed.
        setTemplateFolder(sourceTemplates());
    }

    // Three candidates through the shipped template to a real PDF.
    void pdfReadBack() {
        const Report r = prepareIssue({false, "ADMINISTRATIVO", "Segundo", "", "2025"});
        MemoryReportDataset data = candidates(3);
        ReportRenderer renderer(r, &data);
        // Three candidates at two pages each give 6 pages.
        QCOMPARE(renderer.pageCount(), 6);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("cedulas.pdf");
        int calls = 0;
        // The callback returns true every time and is called once per page, so it runs 6 times.
        QVERIFY(exportPdf(renderer, pdf, r.name, [&](int done, int total) {
            ++calls;
            return done <= total;
        }));
        QCOMPARE(calls, 6);
        const QString info = run("pdfinfo", {pdf});
        // The \b stops a count such as 60 from matching.
        QVERIFY2(info.contains(QRegularExpression("Pages:\\s+6\\b")), qPrintable(info));
        QVERIFY2(info.contains("612 x 792 pts (letter)"), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression("Creator:\\s+Kastrel")), qPrintable(info));

        QStringList pages;
        // -f and -l pick a single page, so pages[i] holds the text of page i + 1.
        for (int i = 1; i <= 6; ++i)
            pages << run("pdftotext",
                         {"-f", QString::number(i), "-l", QString::number(i), pdf, "-"})
                         .simplified();
        // Even indices are each candidate's data page and odd indices its grid page, and all of
        // them show the Segundo texts.
        for (int i = 0; i < 6; i += 2) {
            QVERIFY2(pages[i].contains("DATOS DEL EVALUADO"), qPrintable(pages[i]));
            QVERIFY2(pages[i].contains("AGOSTO DE 2025"), qPrintable(pages[i]));
            QVERIFY2(pages[i + 1].contains(QString::fromUtf8("CÉDULA DE EVALUACIÓN")),
                     qPrintable(pages[i + 1]));
            QVERIFY(pages[i + 1].contains("MAYO") && pages[i + 1].contains("AGOSTO"));
        }
        QVERIFY2(pages[0].contains(QString::fromUtf8("NOMBRE: MARIA JOSE GARCIA NUÑEZ")),
                 qPrintable(pages[0]));
        // The first page also prints the Encargado's name.
        QVERIFY(pages[0].contains("NOMBRE: LAURA PEREZ SOTO"));
        // Pedro has no AMaterno, so only the first two names are checked.
        QVERIFY(pages[2].contains("NOMBRE: PEDRO LOPEZ"));
        QVERIFY(pages[4].contains("NOMBRE: ANA ZAVALA ORTIZ"));
        // firmadir true prints the administrative director's signature line; false prints the
        // human resources one.
        QVERIFY(pages[1].contains("FIRMA DEL DIRECTOR ADMINISTRATIVO"));
        QVERIFY(pages[3].contains("FIRMA DEL DIRECTOR DE RECURSOS HUMANOS"));
        QVERIFY(pages[1].contains("GRUPO ADMINISTRATIVO"));
        QVERIFY(pages[3].contains("GRUPO DE SERVICIOS"));
        // The dataset name never appears in the printed text.
        QVERIFY(!pages.join(' ').contains("frxDBDataset1"));
    }

    void emptyListAndBlankForm() {
        Report r = prepareIssue({false, "SERVICIOS", "Primero", "", "2024"});
        MemoryReportDataset none(kColumns);
        // An empty dataset renders no pages at all.
        QCOMPARE(ReportRenderer(r, &none).pageCount(), 0);
        QTemporaryDir empty;
        try {
            // Exporting zero pages throws ExportError, and no file is left behind.
            exportPdf(ReportRenderer(r, &none), empty.filePath("x.pdf"), r.name);
            QFAIL("an empty report was written");
        } catch (const ExportError& e) {
            QVERIFY2(e.message().contains("no tiene páginas"), qPrintable(e.message()));
        }
        QVERIFY(!QFile::exists(empty.filePath("x.pdf")));

        r = prepareBlank();
        // The blank form renders without a dataset: two pages, with "NOMBRE:" and no '['.
        ReportRenderer blank(r, nullptr);
        QCOMPARE(blank.pageCount(), 2);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("blanco.pdf");
        QVERIFY(exportPdf(blank, pdf, r.name));
        const QString text = run("pdftotext", {pdf, "-"});
        QVERIFY(text.contains("NOMBRE:") && !text.contains("["));
    }
};

QTEST_MAIN(TestEvaluationForm)
#include "tst_evaluation_form.moc"
