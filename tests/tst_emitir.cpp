// "Emitir Cédulas" and the blank form on the issue screen: the template each
// choice of controls loads, the texts written into it, the re-run list and
// the preview with its pages, read back from the PDF it exports.
#include <QCheckBox>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "Emision.h"
#include "Emisiones.h"
#include "KastrelTestDb.h"
#include "Messages.h"
#include "Modales.h"
#include "PreviewWindow.h"
#include "Sellos.h"
#include "UPrincipal.h"
#include "UReportes.h"
#include "Udm.h"
#include "Upass.h"
#include "Ventanas.h"

using namespace kastrel;

namespace {

// What one press of a button showed.
struct Shown {
    // Set only when the next window is a PreviewWindow, so it stays false when a message box opens
    // or when no window opens at all.
    bool preview = false;
    // Stays -1 unless a preview was seen; a preview with zero pages leaves it 0 and the PDF is not
    // exported.
    int pages = -1;
    QString title;  // the preview's caption names the template's report
    QString text;   // the exported PDF's text, blanks run together
    QString box;    // the text of a message box instead
};

// The folder path ends with a slash, like the temporary folder that unreadableTemplate passes to
// setTemplateFolder.
const QString kTemplates = QStringLiteral(KASTREL_TEST_FIXTURES "/../../reports/templates/");

}  // namespace

class TstEmitir : public QObject {
    Q_OBJECT
    QStringList failures;
    // Lives as long as the test object, so every press writes into the same folder.
    QTemporaryDir dir;

    // Presses `button` and reads what opens: the preview (its PDF exported
    // and read back) or a message box.
    Shown press(QAbstractButton* button) {
        Shown s;
        const QString pdf = dir.filePath(QStringLiteral("vista.pdf"));
        // Removing the previous press's file keeps stale text from being read when this press
        // shows a message box or an empty preview.
        QFile::remove(pdf);
        const bool opened = static_cast<bool>(
            modales::siguiente([button] { QTest::mouseClick(button, Qt::LeftButton); },
                               [&](QWidget* w) {
                                   // A message box only fills box, so a failing check can print
                                   // why no preview appeared.
                                   if (auto* box = qobject_cast<QMessageBox*>(w))
                                       s.box = box->text();
                                   if (auto* p = qobject_cast<PreviewWindow*>(w)) {
                                       s.preview = true;
                                       s.pages = p->pageCount();
                                       s.title = p->windowTitle();
                                       try {
                                           // Export only happens when there are pages; for zero
                                           // pages text stays empty and the caller checks just the
                                           // page count.
                                           if (s.pages > 0) p->exportPdfTo(pdf);
                                       } catch (const Error& e) {
                                           // An export error is kept as the box text instead of
                                           // escaping the callback.
                                           s.box = e.message();
                                       }
                                   }
                                   // Closing the window ends its modal loop so the click returns
                                   // and the test can go on.
                                   w->close();
                               }));
        // Nothing opened: s keeps its defaults (no preview, pages -1, empty texts).
        if (!opened) return s;
        // There is no file when the preview had no pages or when the export threw.
        if (QFile::exists(pdf)) {
            QProcess text;
            // The "-" argument sends the text to standard output, which is read below.
            text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
            // On a timeout text stays empty, so every expected text fails instead of the test
            // hanging.
            if (text.waitForFinished(30000))
                s.text = QString::fromUtf8(text.readAllStandardOutput()).simplified();
        }
        return s;
    }

    // CBJefes is clicked only when its state differs, because a click toggles it and fires the
    // same handlers a user would. The combo texts are set directly.
    void setControls(bool jefes, const QString& tipo, const QString& periodo, const QString& mes,
                     const QString& anio) {
        if (Form1->CBJefes->isChecked() != jefes) QTest::mouseClick(Form1->CBJefes, Qt::LeftButton);
        Form1->CBTipoPuesto->setCurrentText(tipo);
        Form1->CBPeriodo->setCurrentText(periodo);
        Form1->CBMesesJefe->setCurrentText(mes);
        Form1->CBAnio->setCurrentText(anio);
    }

  private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        // Failures reported by the program are collected instead of shown, so each test can assert
        // on them.
        setFailureReporter([this](const QString& t) { failures << t; });
        setTemplateFolder(kTemplates);
        // The database is built from the candidatos.sql fixture before crearVentanas, so the
        // windows open against it.
        testdb::create(testdb::besideExecutable(),
                       testdb::fixture(QStringLiteral("candidatos.sql")));
        QVERIFY(crearVentanas());
    }

    void init() {
        // Each test sees only the failures it caused.
        failures.clear();
        // Restores the shipped folder in case a previous test (unreadableTemplate) pointed it at a
        // temporary one.
        setTemplateFolder(kTemplates);
    }

    // Each choice of the controls: the template (by its report's name in the
    // caption), the pages (two per candidate) and the texts written.
    void issue_data() {
        QTest::addColumn<bool>("buscar");  // "Buscar" first, else the initial list
        QTest::addColumn<bool>("jefes");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("periodo");
        QTest::addColumn<QString>("mes");
        QTest::addColumn<QString>("anio");
        // Two pages per candidate; issue compares RecordCount with pages / 2, e.g. 20 pages to 10
        // records.
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("plantilla");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        const QString servicios = QStringLiteral("grupo de servicios");
        const QString admin = QStringLiteral("grupo administrativo");
        // Without Buscar the initial statement lists all candidates: 20 pages, 10 people. Primero
        // fills ENERO to ABRIL, and the date is "ABRIL DE 2013", so MAYO never appears.
        QTest::newRow("antes de buscar: todos, Primero")
            << false << false << "SERVICIOS"
            << "Primero"
            << "MARZO"
            << "2013" << 20 << servicios
            << QStringList{"ENERO",
                           "FEBRERO",
                           "MARZO",
                           "ABRIL",
                           "ABRIL DE 2013",
                           "NOMBRE: ANA NAVA RÍOS",
                           "NOMBRE: KEVIN O'BRIEN DOYLE"}
            << QStringList{"MAYO"};
        // Lowercase "servicios" does not match SERVICIOS, so the administrative template loads;
        // Tercero gives SEPTIEMBRE to DICIEMBRE.
        QTest::newRow("servicios en minúsculas: administrativo, Tercero")
            << true << false << "servicios"
            << "Tercero"
            << "MARZO"
            << "2014" << 12 << admin
            << QStringList{"SEPTIEMBRE", "OCTUBRE", "NOVIEMBRE", "DICIEMBRE DE 2014",
                           "NOMBRE: OMAR GARCÍA ANAYA"}
            << QStringList{"ENERO"};
        QTest::newRow("ADMINISTRATIVO, Segundo")
            << true << false << "ADMINISTRATIVO"
            << "Segundo"
            << "MARZO"
            << "2012" << 4 << admin
            << QStringList{"MAYO", "JUNIO", "JULIO", "AGOSTO DE 2012", "NOMBRE: ROSA GARCÍA ZAMORA"}
            << QStringList{"NOMBRE: ANA NAVA"};
        // Zero pages: the preview still opens, nothing is exported, and the list ends with no
        // records.
        QTest::newRow("JEFE DE DEPARTAMENTO sin Sólo jefes: lista vacía")
            << true << false << "JEFE DE DEPARTAMENTO"
            << "Primero"
            << "MARZO"
            << "2012" << 0 << admin << QStringList{} << QStringList{};
        // With Sólo jefes the date comes from the month and year ("JULIO DE 2015"), and no period
        // months are written.
        QTest::newRow("Sólo jefes: mes y año, sin período")
            << true << true << "SERVICIOS"
            << "Primero"
            << "JULIO"
            << "2015" << 4 << "jefes de departamento"
            << QStringList{"JULIO DE 2015", "NOMBRE: LAURA ÁLVAREZ ZAPATA"}
            << QStringList{"ENERO", "FEBRERO", " ABRIL DE"};
        // "primero" in lowercase matches no period, so neither months nor a date are written, yet
        // the 12 pages still print.
        QTest::newRow("período inexacto: ningún mes")
            << true << false << "SERVICIOS"
            << "primero"
            << "MARZO"
            << "2013" << 12 << servicios << QStringList{"NOMBRE: MARTA GARZA NAVA"}
            << QStringList{"ENERO", "FEBRERO", "ABRIL DE"};
    }
    void issue() {
        QFETCH(bool, buscar);
        QFETCH(bool, jefes);
        QFETCH(QString, tipo);
        QFETCH(QString, periodo);
        QFETCH(QString, mes);
        QFETCH(QString, anio);
        QFETCH(int, pages);
        QFETCH(QString, plantilla);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        // Resetting the statement first makes every row start from the initial list, whatever the
        // previous row searched.
        Form1->QConsultas.setSQL(sentenciaInicialCandidatos());
        setControls(jefes, tipo, periodo, mes, anio);
        // BitBtn2 is Buscar and BitBtn1 is Emitir; Buscar runs before the issue only when the row
        // asks for it.
        if (buscar) QTest::mouseClick(Form1->BitBtn2, Qt::LeftButton);
        const Shown s = press(Form1->BitBtn1);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
        QVERIFY2(s.preview, qPrintable(s.box));
        QCOMPARE(s.pages, pages);
        QVERIFY2(s.title.contains(plantilla), qPrintable(s.title));
        for (const QString& t : present) QVERIFY2(s.text.contains(t), qPrintable(t));
        for (const QString& t : absent) QVERIFY2(!s.text.contains(t), qPrintable(t));
        // The report leaves the list open for the grid.
        QVERIFY(Form1->QConsultas.Active());
        // Ties the printed pages to the list the grid shows: two pages per record.
        QCOMPARE(Form1->QConsultas.RecordCount(), pages / 2);
    }

    // The list is run again at each issue, and a second issue replaces the
    // first instead of adding to it.
    void rerunsTheList() {
        // ADMINISTRATIVO, Primero, 2012 lists two candidates, which gives the first 4 pages.
        setControls(false, QStringLiteral("ADMINISTRATIVO"), QStringLiteral("Primero"),
                    QStringLiteral("MARZO"), QStringLiteral("2012"));
        QTest::mouseClick(Form1->BitBtn2, Qt::LeftButton);
        QCOMPARE(press(Form1->BitBtn1).pages, 4);
        // Adds an employee who matches the same filter, without pressing Buscar again.
        dm->Conector.execNative(QStringLiteral(
            "INSERT INTO Empleados (ide, Nombre, Apaterno, AMaterno, Direccion, Puesto, jefe) "
            "VALUES (50, 'NUEVA', 'ALTA', 'RECIENTE', 9, 1, 0)"));
        const Shown s = press(Form1->BitBtn1);
        // The row is deleted before the checks, because a failing QCOMPARE returns at once and
        // would leave it behind for later tests.
        dm->Conector.execNative(QStringLiteral("DELETE FROM Empleados WHERE ide = 50"));
        // 6 pages and 3 records: the list was run again at the second issue (3 people, not 2), and
        // its pages replace the first issue's 4 instead of adding to them (not 10).
        QCOMPARE(s.pages, 6);
        QVERIFY(s.text.contains(QStringLiteral("NOMBRE: NUEVA ALTA RECIENTE")));
        QCOMPARE(Form1->QConsultas.RecordCount(), 3);
    }

    // A template that cannot be read: its message, no preview, the list as it was.
    void unreadableTemplate_data() {
        // An empty array means no file is written, so the template is missing.
        QTest::addColumn<QByteArray>("content");  // empty: the file is missing
        QTest::addColumn<QString>("message");
        // SERVICIOS selects cedula4.fr3, so the missing-file message has to name it.
        QTest::newRow("falta") << QByteArray() << "cedula4.fr3";
        // A cut-off XML document, so the file exists but cannot be parsed.
        QTest::newRow("dañada") << QByteArray("<kastrel-report format=\"1\"><page")
                                << QStringLiteral("está dañada");
    }
    void unreadableTemplate() {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QTemporaryDir folder;
        if (!content.isEmpty()) {
            QFile f(folder.filePath(QStringLiteral("cedula4.fr3")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        setTemplateFolder(folder.path() + u'/');
        setControls(false, QStringLiteral("SERVICIOS"), QStringLiteral("Primero"),
                    QStringLiteral("MARZO"), QStringLiteral("2012"));
        // Buscar runs before the statement is saved, so the later comparison shows that Emitir
        // alone left it unchanged.
        QTest::mouseClick(Form1->BitBtn2, Qt::LeftButton);
        const QString statement = Form1->QConsultas.SQL();
        const Shown s = press(Form1->BitBtn1);
        QVERIFY(!s.preview);
        QVERIFY2(s.box.contains(message), qPrintable(s.box));
        // Template errors reach the user as a message box, not through the failure reporter.
        QVERIFY(failures.isEmpty());
        QCOMPARE(Form1->QConsultas.SQL(), statement);
        QVERIFY(Form1->QConsultas.Active());
    }

    // A statement the database refuses: the general error handler, no preview.
    void databaseRefusal() {
        // A table the database refuses; Emitir runs this statement, so the refusal surfaces there.
        Form1->QConsultas.setSQL(QStringLiteral("SELECT * FROM NoExiste"));
        const Shown s = press(Form1->BitBtn1);
        QVERIFY(!s.preview);
        // Exactly one report reaches the failure reporter, and the list stays closed afterwards.
        QCOMPARE(failures.size(), 1);
        QVERIFY(!Form1->QConsultas.Active());
        // Puts back the initial statement so later tests start from a working list.
        Form1->QConsultas.setSQL(sentenciaInicialCandidatos());
    }

    // The blank form: its two pages, no data, and the list left alone.
    void blankForm() {
        // Closing the list first shows that the blank form neither needs it nor reopens it.
        Form1->QConsultas.Close();
        const Shown s = press(Form1->SpeedButton3);
        QVERIFY2(s.preview, qPrintable(s.box));
        QCOMPARE(s.pages, 2);
        QVERIFY(s.title.contains(QStringLiteral("en blanco")));
        QVERIFY(s.text.contains(QStringLiteral("NOMBRE:")));
        // No '[' in the text means no bracketed field was printed unfilled.
        QVERIFY(!s.text.contains(u'['));
        QVERIFY(!Form1->QConsultas.Active());
        QVERIFY(failures.isEmpty());
    }

    // A batch is recorded, sealed, once it is exported (twice counts once);
    // a preview closed without output records nothing.
    void issueIsRecorded() {
        Connection& c = dm->Conector;
        // Both tables are emptied so the counts below start from zero.
        c.execNative(QStringLiteral("DELETE FROM EmisionesSellos"));
        c.execNative(QStringLiteral("DELETE FROM Emisiones"));
        setControls(false, QStringLiteral("ADMINISTRATIVO"), QStringLiteral("Tercero"),
                    QStringLiteral("MARZO"), QStringLiteral("2027"));
        QTest::mouseClick(Form1->BitBtn2, Qt::LeftButton);
        // First preview closed without exporting: no record may be written.
        modales::siguiente([] { QTest::mouseClick(Form1->BitBtn1, Qt::LeftButton); },
                           [](QWidget* w) { w->close(); });
        QCOMPARE(leerEmisiones(c, {}, {}).size(), size_t(0));
        // Second preview exported twice to the same file; only one record may result.
        modales::siguiente([] { QTest::mouseClick(Form1->BitBtn1, Qt::LeftButton); },
                           [&](QWidget* w) {
                               auto* p = qobject_cast<PreviewWindow*>(w);
                               // The guard on p means a window that is not a preview is only
                               // closed.
                               for (int i = 0; p && i < 2; ++i)
                                   p->exportPdfTo(dir.filePath(QStringLiteral("e.pdf")));
                               w->close();
                           });
        // The blank form goes through press, which exports vista.pdf, so it adds a second record.
        QVERIFY(press(Form1->SpeedButton3).preview);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
        const std::vector<Emision> emisiones = leerEmisiones(c, {}, {});
        QCOMPARE(emisiones.size(), size_t(2));
        // The record for the issue comes first and the blank form second, in the order
        // leerEmisiones returns them.
        const Emision& e = emisiones[0];
        QCOMPARE(e.plantilla, QStringLiteral("ceduadmin.fr3"));
        QCOMPARE(e.periodo, QStringLiteral("Tercero"));
        QCOMPARE(e.anio, QStringLiteral("2027"));
        // The recorded user is the current record of Tusuarios, which must not be empty.
        QCOMPARE(e.usuario, dm->Tusuarios.FieldByName(QStringLiteral("Usuario")).AsString());
        QVERIFY(!e.usuario.isEmpty());
        // The filters are stored with the type in quotes, as a statement literal.
        QVERIFY(e.filtros.contains(QStringLiteral("'ADMINISTRATIVO'")));
        QList<qint64> ides;
        // Column 0 of each list row gives the ides, which must equal the recorded employees in the
        // same order and in number.
        for (int r = 0; r < Form1->QConsultas.RecordCount(); ++r)
            ides << Form1->QConsultas.value(r, 0).toLongLong();
        QCOMPARE(e.empleados, ides);
        QCOMPARE(e.cedulas, int(ides.size()));
        QCOMPARE(emisiones[1].plantilla, QStringLiteral("blanco.fr3"));
        // The chain over the emisiones must still verify after these inserts.
        QVERIFY(verificar(c, cadenaEmisiones()).integra());
    }

    void cleanupTestCase() { destruirVentanas(); }
};

QTEST_MAIN(TstEmitir)
#include "tst_emitir.moc"
