// kastrel-admin candidatos run as a user runs it: the built program on a
// real database, the workbook read back.
#include <QProcess>
#include <QtTest>

#include "AdminTool.h"
#include "KastrelTestDb.h"
#include "XlsxReadBack.h"

using admintool::Run;

// Runs the built kastrel-admin as a child process. One candidate database is made in the temporary
// folder at start and is only read after that, and each test writes its workbook into the same
// folder.
class TstAdminCandidatos : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString db;

    static QString admin() { return admintool::path(); }

    // Every call through here is the candidatos subcommand. progressOnATerminalOnly builds its own
    // arguments instead.
    Run run(const QStringList& args) {
        return admintool::run(admin(), QStringList{QStringLiteral("candidatos")} + args);
    }

    // Column A from row 2 on.
    static QList<int> idesIn(const QString& file) {
        QList<int> out;
        const auto rows = xlsxread::sheetRows(file);
        // Row 0 is the header, so reading starts at 1. A cell that is not a number gives 0 from
        // toInt.
        for (int r = 1; r < rows.size(); ++r) out << xlsxread::cellAt(rows[r], 0).text.toInt();
        return out;
    }

  private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        // Stops at once, naming the path, when the program is not built, rather than letting every
        // test fail on a run that cannot start.
        QVERIFY2(QFileInfo(admin()).isExecutable(), qPrintable(admin()));
        db = admintool::candidateDatabase(QDir(dir.path()));
    }

    // The lists are compared in order, so each row fixes the program's sort as well as who is
    // listed. SERVICIOS, for example, gives 9, 6, 1, 7, 3, 4, not ascending ides.
    void listsByEveryFilter_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("sin filtros: todos")
            << QStringList{} << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        QTest::newRow("tipo SERVICIOS")
            << QStringList{"--tipo", "SERVICIOS"} << QList<int>{9, 6, 1, 7, 3, 4};
        QTest::newRow("dirección") << QStringList{"--direccion", "7"} << QList<int>{9, 6, 1, 3};
        // An empty --nombre is still a filter, not an absent one: the ten candidates shrink to
        // five.
        QTest::newRow("nombre vacío deja fuera los nulos")
            << QStringList{"--nombre", ""} << QList<int>{9, 6, 1, 7, 4};
        QTest::newRow("apellido en minúsculas con acento")
            << QStringList{"--apaterno", QString::fromUtf8("garcía")} << QList<int>{9};
        QTest::newRow("jefes") << QStringList{"--jefes"} << QList<int>{5, 2};
        QTest::newRow("jefes de un área")
            << QStringList{"--jefes", "--direccion", "7"} << QList<int>{5};
        QTest::newRow("elegidos de la lista inicial")
            << QStringList{"--elegidos"} << QList<int>{4, 6};
        QTest::newRow("elegidos de una búsqueda")
            << QStringList{"--tipo", "SERVICIOS", "--elegidos"} << QList<int>{6, 4};
        // A surname with an apostrophe still matches, and only ide 10 does.
        QTest::newRow("comilla") << QStringList{"--apaterno", "O'B", "--tipo", "ADMINISTRATIVO"}
                                 << QList<int>{10};
    }
    void listsByEveryFilter() {
        QFETCH(QStringList, args);
        QFETCH(QList<int>, rows);
        const QString out = dir.filePath(QStringLiteral("lista.xlsx"));
        const Run r = run(QStringList{"--db", db, "--xlsx", out} + args);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(idesIn(out), rows);
        // Singular and plural as the program prints them: one row gives "1 candidato escrito en",
        // and four give "4 candidatos escritos en".
        const QString count = rows.size() == 1
                                  ? QStringLiteral("1 candidato escrito en")
                                  : QStringLiteral("%1 candidatos escritos en").arg(rows.size());
        QVERIFY2(r.out.startsWith(count), qPrintable(r.out));
    }

    void workbookAsTheScreenWritesIt() {
        const QString out = dir.filePath(QStringLiteral("jefes.xlsx"));
        QCOMPARE(run({"--db", db, "--xlsx", out, "--jefes"}).code, 0);
        const auto rows = xlsxread::sheetRows(out);
        // One header row and two chiefs.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(xlsxread::cellAt(rows[0], 0).text, QStringLiteral("ide"));
        QCOMPARE(xlsxread::cellAt(rows[0], 11).text, QStringLiteral("firmadir"));
        // By the Cell convention, an empty type marks a number, and "b" in column K marks a yes/no
        // cell.
        QCOMPARE(xlsxread::cellAt(rows[1], 0).type, QString());  // number
        QCOMPARE(xlsxread::cellAt(rows[1], 5).text, QStringLiteral("JEFE DE DEPARTAMENTO"));
        QCOMPARE(xlsxread::cellAt(rows[1], 10).type, QStringLiteral("b"));
        QCOMPARE(xlsxread::cellAt(rows[1], 11).text, QStringLiteral("1"));  // ÁLVAREZ signs
    }

    // Progress goes to a terminal only; a pipe or a log gets none of it.
    void progressOnATerminalOnly() {
        const QString out = dir.filePath(QStringLiteral("avance.xlsx"));
        const QStringList args{"candidatos", "--db", db, "--xlsx", out};
        // admintool::run reads stderr through a pipe, so an empty err means no progress was
        // written there.
        const Run piped = admintool::run(admin(), args);
        QCOMPARE(piped.code, 0);
        QCOMPARE(piped.err, QString());
        const Run shown = admintool::runOnTerminal(admin(), args);
        QCOMPARE(shown.code, 0);
        // The count of 10 matches the ten candidates in the unfiltered list.
        QVERIFY2(shown.out.contains(QStringLiteral("Filas escritas: 10\r\n")),
                 qPrintable(shown.out));
    }

    // Usage errors end with code 2 and a failed write with code 1. Each message only has to be
    // contained in stderr.
    void badInput_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QString out = QStringLiteral("x.xlsx");
        QTest::newRow("opción desconocida") << QStringList{"--db", "@db", "--xlsx", out, "--todo"}
                                            << 2 << QString::fromUtf8("Opción no válida: --todo");
        QTest::newRow("sin --db") << QStringList{"--xlsx", out} << 2 << "Falta --db";
        QTest::newRow("sin --xlsx") << QStringList{"--db", "@db"} << 2 << "Falta --xlsx";
        QTest::newRow("base inexistente")
            << QStringList{"--db", "@nada.db", "--xlsx", out} << 2 << "No existe la base de datos";
        QTest::newRow("archivo que no es base")
            << QStringList{"--db", "@basura.db", "--xlsx", out} << 2 << "no es una base de datos";
        QTest::newRow("área no numérica")
            << QStringList{"--db", "@db", "--xlsx", out, "--direccion", "siete"} << 2
            << "clave numérica";
        QTest::newRow("área sin valor") << QStringList{"--db", "@db", "--xlsx", out, "--direccion"}
                                        << 2 << "--direccion necesita";
        QTest::newRow("carpeta inexistente")
            << QStringList{"--db", "@db", "--xlsx", "no/existe/x.xlsx"} << 1
            << "No se pudo guardar";
    }
    void badInput() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        // Rewritten for each row: 4096 'x' bytes make a file that exists but is not a SQLite
        // database, for the row that expects that refusal.
        QFile junk(dir.filePath(QStringLiteral("basura.db")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        // The arguments pass through placeArguments with the shared database, the folder and the
        // extension before the run.
        admintool::placeArguments(args, db, QDir(dir.path()), QStringLiteral(".xlsx"));
        const Run r = run(args);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // No refused run may leave a workbook behind.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("x.xlsx"))));
    }
};

// No windows are needed, so no QApplication is made.
QTEST_GUILESS_MAIN(TstAdminCandidatos)
#include "tst_admin_candidatos.moc"
