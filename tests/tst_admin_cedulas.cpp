// kastrel-admin cedulas run as a user runs it: the built program on a real
// database, the PDF read back with poppler.
#include <QProcess>
#include <QtTest>

#include "AdminTool.h"
#include "KastrelTestDb.h"

using admintool::Run;
using admintool::run;

// Runs the built kastrel-admin cedulas subcommand on the shared candidate database. Each PDF is
// checked with poppler's command-line tools, pdfinfo, pdftotext and pdfimages, run through the
// same admintool::run.
class TstAdminCedulas : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString db;

    static QString admin() { return admintool::path(); }

    Run cedulas(const QStringList& args) {
        return run(admin(), QStringList{QStringLiteral("cedulas")} + args);
    }

    // Takes the number after "Pages:" in pdfinfo's output. If the tool fails or prints no such
    // line, captured is empty and toInt gives 0, so the page comparison fails.
    static int pageCount(const QString& pdf) {
        const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
        return pages.match(run(QStringLiteral("pdfinfo"), {pdf}).out).captured(1).toInt();
    }
    static QString text(const QString& pdf) {
        // simplified joins lines and collapses spacing, so a phrase the layout split, like "ABRIL
        // DE 2026", still matches.
        return run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).out.simplified();
    }

  private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        QVERIFY2(QFileInfo(admin()).isExecutable(), qPrintable(admin()));
        db = admintool::candidateDatabase(QDir(dir.path()));
    }

    // The filters pick the list, the options the template and its texts.
    void issues_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // Each cédula is two pages, so 20 pages here means all ten candidates. In this row Primero
        // spans ENERO to ABRIL, so MAYO must be absent.
        QTest::newRow("todos, Primero")
            << QStringList{"--periodo", "Primero", "--anio", "2026"} << 20 << "grupo de servicios"
            << QStringList{"ENERO", "ABRIL DE 2026", "NOMBRE: ANA NAVA RÍOS"}
            << QStringList{"MAYO"};
        // The period name is accepted in lower case. The absent names check that the area filter
        // left the others out.
        QTest::newRow("servicios de un área, Segundo en minúsculas")
            << QStringList{"--tipo",    "SERVICIOS", "--direccion", "7",
                           "--periodo", "segundo",   "--anio",      "2025"}
            << 8 << "grupo de servicios"
            << QStringList{"MAYO", "AGOSTO DE 2025", "NOMBRE: OMAR GARCÍA ANAYA"}
            << QStringList{"NOMBRE: LUIS NUÑEZ", "ENERO"};
        QTest::newRow("administrativos, Tercero")
            << QStringList{"--tipo", "ADMINISTRATIVO", "--periodo", "Tercero", "--anio", "2024"}
            << 4 << "grupo administrativo"
            << QStringList{"SEPTIEMBRE", "DICIEMBRE DE 2024", "NOMBRE: KEVIN O'BRIEN DOYLE"}
            << QStringList{};
        // With --jefes, the span is the single month given by --mes rather than a period.
        QTest::newRow("jefes, un mes")
            << QStringList{"--jefes", "--mes", "julio", "--anio", "2026"} << 4
            << "jefes de departamento" << QStringList{"JULIO DE 2026", "NOMBRE: JOSÉ MUÑOZ LÓPEZ"}
            << QStringList{"ENERO"};
        QTest::newRow("elegidos") << QStringList{"--elegidos", "--periodo", "Primero", "--anio",
                                                 "2026"}
                                  << 4 << "grupo de servicios"
                                  << QStringList{"NOMBRE: PEDRO OCHOA GARCÍA"}
                                  << QStringList{"NOMBRE: ANA NAVA"};
        // --blanco needs no database. It gives one cédula of two pages that has the NOMBRE: label
        // but no month text.
        QTest::newRow("en blanco") << QStringList{"--blanco"} << 2 << "en blanco"
                                   << QStringList{"NOMBRE:"} << QStringList{"[", "ENERO"};
    }
    void issues() {
        QFETCH(QStringList, args);
        QFETCH(int, pages);
        QFETCH(QString, title);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        const QString pdf = dir.filePath(QStringLiteral("cedulas.pdf"));
        // Removed first, so a PDF left by an earlier row cannot pass the page count.
        QFile::remove(pdf);
        // Only --blanco runs without a database; every other row gets the shared one.
        if (!args.contains(QStringLiteral("--blanco"))) args << "--db" << db;
        const Run r = cedulas(args << "--pdf" << pdf);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(pageCount(pdf), pages);
        // The count is pages/2 cédulas: 8 pages give "4 cédulas (8 páginas) escritas en", and
        // exactly 2 pages take the singular.
        const QString count =
            pages == 2
                ? QStringLiteral("1 cédula (2 páginas) escrita en")
                : QStringLiteral("%1 cédulas (%2 páginas) escritas en").arg(pages / 2).arg(pages);
        QVERIFY2(r.out.startsWith(count), qPrintable(r.out));
        const QString info = run(QStringLiteral("pdfinfo"), {pdf}).out;
        // The title is looked for in pdfinfo's output, not in the page text.
        QVERIFY2(info.contains(title), qPrintable(info));
        const QString t = text(pdf);
        for (const QString& p : present) QVERIFY2(t.contains(p), qPrintable(p));
        for (const QString& a : absent) QVERIFY2(!t.contains(a), qPrintable(a));
        // Every cover carries its two pictures: the emblem and the logo.
        const QStringList images =
            run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                .out.split(QLatin1Char('\n'))
                .filter(QRegularExpression(QStringLiteral("^\\s*\\d+\\s+\\d+\\s+image\\b")));
        // From the pdfimages listing, only lines made of two numbers followed by the word image
        // are kept, which leaves out its header lines. At least two such lines must be counted.
        QVERIFY2(images.size() >= 2, qPrintable(QString::number(images.size())));
    }

    // Templates from another folder; a folder without them is refused.
    void templateFolder() {
        // A folder holding only blanco.fr3 is enough for a blank run but not for a period run,
        // which needs cedula4.fr3.
        QTemporaryDir other;
        const QString pdf = dir.filePath(QStringLiteral("otra.pdf"));
        QFile::copy(QStringLiteral(KASTREL_TEST_FIXTURES "/../../reports/templates/blanco.fr3"),
                    other.filePath(QStringLiteral("blanco.fr3")));
        const Run ok = cedulas({"--blanco", "--pdf", pdf, "--plantillas", other.path()});
        QVERIFY2(ok.code == 0, qPrintable(ok.err));
        QCOMPARE(pageCount(pdf), 2);
        // Removed so the check at the end sees only what the refused run left.
        QFile::remove(pdf);
        const Run missing = cedulas({"--db", db, "--periodo", "Primero", "--anio", "2026", "--pdf",
                                     pdf, "--plantillas", other.path()});
        QCOMPARE(missing.code, 2);
        QVERIFY2(missing.err.contains(QStringLiteral("cedula4.fr3")), qPrintable(missing.err));
        QVERIFY(!QFile::exists(pdf));
    }

    // base and periodo are reused, so each row differs from a valid run by one thing. Usage errors
    // give code 2; an empty list and an unwritable destination give code 1.
    void badInput_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QStringList base{"--db", "@db", "--pdf", "x.pdf"};
        const QStringList periodo{"--periodo", "Primero", "--anio", "2026"};
        QTest::newRow("opción desconocida") << base + periodo + QStringList{"--todo"} << 2
                                            << QString::fromUtf8("Opción no válida: --todo");
        QTest::newRow("sin --pdf") << QStringList{"--db", "@db"} + periodo << 2 << "Falta --pdf";
        QTest::newRow("sin --db") << QStringList{"--pdf", "x.pdf"} + periodo << 2 << "Falta --db";
        QTest::newRow("período desconocido")
            << base + QStringList{"--periodo", "Cuarto", "--anio", "2026"} << 2
            << "Primero, Segundo, Tercero";
        QTest::newRow("sin período")
            << base + QStringList{"--anio", "2026"} << 2 << "Falta --periodo";
        QTest::newRow("año no numérico")
            << base + QStringList{"--periodo", "Primero", "--anio", "dos mil"} << 2
            << "cuatro cifras";
        // These rows fix the rules between options: --mes needs --jefes, --jefes refuses a period,
        // and --blanco takes no filters.
        QTest::newRow("mes sin --jefes")
            << base + QStringList{"--mes", "MAYO", "--anio", "2026"} << 2 << "--jefes";
        QTest::newRow("mes desconocido")
            << base + QStringList{"--jefes", "--mes", "MAYOO", "--anio", "2026"} << 2 << "ENERO";
        QTest::newRow("período con --jefes")
            << base + periodo + QStringList{"--jefes"} << 2 << "use --mes";
        QTest::newRow("blanco con filtros")
            << QStringList{"--blanco", "--pdf", "x.pdf", "--jefes"} << 2 << "--blanco";
        QTest::newRow("área sin elegir")
            << base + periodo + QStringList{"--direccion"} << 2 << "--direccion necesita";
        QTest::newRow("base inexistente")
            << QStringList{"--db", "@nada.db", "--pdf", "x.pdf"} + periodo << 2
            << "No existe la base de datos";
        QTest::newRow("carpeta de plantillas inexistente")
            << base + periodo + QStringList{"--plantillas", "@no-hay"} << 2
            << "carpeta de plantillas";
        // A type that matches no one leaves the list empty, which ends with code 1, not as a usage
        // error.
        QTest::newRow("lista vacía")
            << base + QStringList{"--tipo", "NADA", "--periodo", "Primero", "--anio", "2026"} << 1
            << QString::fromUtf8("está vacía");
        QTest::newRow("carpeta de destino inexistente")
            << QStringList{"--db", "@db", "--pdf", "no/existe/x.pdf"} + periodo << 1
            << "No se pudo crear";
    }
    void badInput() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        // As in the workbook tests, the arguments pass through placeArguments with the database,
        // the folder and .pdf before the run.
        admintool::placeArguments(args, db, QDir(dir.path()), QStringLiteral(".pdf"));
        const Run r = cedulas(args);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // No refused run may leave x.pdf behind.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("x.pdf"))));
    }
};

// Runs without a GUI, with only a QCoreApplication.
QTEST_GUILESS_MAIN(TstAdminCedulas)
#include "tst_admin_cedulas.moc"
