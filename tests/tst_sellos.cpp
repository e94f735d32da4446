// The sealed action log: tampering found and named, two desks appending at
// once, an older register brought up to date, and the record of issued forms.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "AdminTool.h"
#include "BitacoraEmpleados.h"
#include "Connection.h"
#include "DataSet.h"
#include "Emisiones.h"
#include "EmpleadosConBitacora.h"
#include "KastrelTestDb.h"
#include "Schema.h"
#include "Sellos.h"

using namespace kastrel;

namespace {

// Six log rows on six days, one with a null action, sealed as they are written.
void llenarBitacora(Connection& c) {
    // The fourth entry's empty string is never written: for i == 3 a null QVariant goes in
    // instead, so the log holds one null action. The tampering case that sets row 4's action to ''
    // depends on this null.
    const QStringList acciones{"ALTA DE JUAN", "EDICIÓN DE ANA",    "BAJA DE LUIS", "",
                               "ALTA DE ÑOÑO", "EDICIÓN DE O'BRIEN"};
    // Row i is dated the (1 + i)th of March 2026, so the six rows span 01/03/2026 to 06/03/2026,
    // as the untouched verification message expects.
    for (int i = 0; i < acciones.size(); ++i)
        agregarSellado(c, cadenaHistorial(),
                       {QDateTime(QDate(2026, 3, 1 + i), QTime(0, 0)), 1,
                        i == 3 ? QVariant() : QVariant(acciones[i])});
}

// What one child process does: append `filas` sealed log rows.
int anotar(const QString& db, int filas, const QString& quien) {
    Connection c;
    c.Open(db);
    // A desk kept waiting past the busy timeout is told to try again, and
    // does; nothing of the failed try is left behind.
    for (int i = 0, intentos = 0; i < filas;) {
        // Any error thrown by agregarSellado lands in the catch below, before ++i runs, so the
        // same row number is tried again.
        try {
            agregarSellado(c, cadenaHistorial(),
                           {QDateTime(QDate::currentDate(), QTime(0, 0)), 1,
                            QStringLiteral("%1 FILA %2").arg(quien).arg(i)});
            // Advances only after a successful append, so the rows are numbered 0 to filas - 1
            // with no gaps or repeats, however many retries happened.
            ++i;
        } catch (const DatabaseError& e) {
            // intentos is never reset, so it counts busy errors over the whole run, not per row. A
            // 21st busy error, or any error whose message lacks "ocupada", ends the child with
            // exit code 1 and the message on stderr for the parent to show.
            if (!e.message().contains(QStringLiteral("ocupada")) || ++intentos > 20) {
                QTextStream(stderr) << e.message() << Qt::endl;
                return 1;
            }
        }
    }
    // Exit code 0 tells twoProcessesAppend that all requested rows were appended.
    return 0;
}

// Another child: saves new employees through a dataset, each with its sealed
// log row, and prints the number of each save once it is committed.
int guardarSinFin(const QString& db) {
    Connection c;
    c.Open(db);
    Table empleados(&c, QStringLiteral("Empleados"));
    // Runs after each Post, so every saved employee gets one sealed log row named "ALTA DE " plus
    // its Nombre. backupWhileSaving counts on employees and log rows staying one to one.
    empleados.AfterPost = [&](DataSet& e) {
        agregarSellado(
            c, cadenaHistorial(),
            {QDateTime(QDate::currentDate(), QTime(0, 0)), 1,
             QStringLiteral("ALTA DE ") + e.FieldByName(QStringLiteral("Nombre")).AsString()});
    };
    empleados.Open();
    QTextStream out(stdout);
    // There is no exit condition. The process runs until the parent kills it.
    for (int i = 0;; ++i) {
        empleados.Append();
        empleados.FieldByName(QStringLiteral("Nombre")).setAsString(QStringLiteral("E%1").arg(i));
        empleados.Post();
        // Qt::endl flushes the stream, so the parent can read each number as soon as the matching
        // Post has returned.
        out << i << Qt::endl;
    }
}

// Each call opens its own connection. It returns the first column of the last row read, as an int,
// or -1 if the query returns no rows.
int contar(const QString& db, const QString& sql) {
    Connection c;
    c.Open(db);
    int n = -1;
    c.forEachRow(sql, {}, [&](const std::vector<QVariant>& f) { n = f[0].toInt(); });
    return n;
}

// The engines a case runs on, as row name prefixes.
const char* const kMotores[] = {"sqlite", "postgresql"};

// Any name other than "postgresql" selects SQLite. The choice is global and outlives the test,
// which is why init resets it.
void usarMotor(const QString& motor) {
    testdb::engine() = motor == QLatin1String("postgresql") ? Engine::PostgreSQL : Engine::SQLite;
}

// A register on the current engine with the small register and the six
// sealed log rows; on a file, a copy of the one made once.
QString registroSellado(const QString& sellada, const QString& copia) {
    // On SQLite the register built once in initTestCase is copied instead of rebuilt, so every
    // case starts from identical bytes.
    if (testdb::engine() == Engine::SQLite) {
        // QFile::copy will not overwrite an existing file, so a copy left by an earlier case is
        // removed first.
        QFile::remove(copia);
        if (!QFile::copy(sellada, copia)) throw std::runtime_error("cannot copy the register");
        return copia;
    }
    // On the server nothing is copied. A fresh register is built each time and the six rows are
    // sealed again; the name returned by create is the one Open takes.
    const QString registro = testdb::create(copia, testdb::smallRegister());
    Connection c;
    c.Open(registro);
    llenarBitacora(c);
    return registro;
}

}  // namespace

// Each test slot builds its own register, either under dir or from sellada. Data-driven slots name
// the engine in their row and switch to it with usarMotor.
class TestSellos : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Path of the sealed SQLite register made in initTestCase. Several tests copy it and none
    // writes to it directly.
    QString sellada;

  private slots:
    void initTestCase();
    // Runs before each test function, so tests that never call usarMotor always run on SQLite.
    void init() { testdb::engine() = Engine::SQLite; }
    void canonicalFormKeepsFieldsApart_data();
    void canonicalFormKeepsFieldsApart();
    void sealsKeepTheirBytes_data();
    void sealsKeepTheirBytes();
    void tampering_data();
    void tampering();
    void outsideSealCatchesACutChain();
    void twoProcessesAppend_data();
    void twoProcessesAppend();
    void failedSealKeepsNothing_data();
    void failedSealKeepsNothing();
    void backupWhileSaving();
    void restoreChecksFirstAndKeepsTheReplaced();
    void olderRegisterWorksThenIsBroughtUpToDate();
    void serverRegisterBroughtUpToDate();
    void issuedFormsListed_data();
    void issuedFormsListed();
};

// Builds the sealed file once: the small register plus the six sealed log rows.
void TestSellos::initTestCase() {
    QVERIFY(dir.isValid());
    sellada = dir.filePath(QStringLiteral("sellada.db"));
    testdb::create(sellada, testdb::smallRegister());
    Connection c;
    c.Open(sellada);
    llenarBitacora(c);
}

// Each pair differs only in a way that a plain join of the fields could lose, so equal canonical
// forms would mean distinct rows share a seal.
void TestSellos::canonicalFormKeepsFieldsApart_data() {
    QTest::addColumn<QVariantList>("a");
    QTest::addColumn<QVariantList>("b");
    // A null and an empty string must encode differently. The tampering case that turns the null
    // action into '' relies on this.
    QTest::newRow("null and empty text") << QVariantList{1, QVariant()} << QVariantList{1, ""};
    // Joined without separators, both would read "1ABC"; the canonical form must keep field
    // boundaries.
    QTest::newRow("text moved across a field boundary")
        << QVariantList{1, "AB", "C"} << QVariantList{1, "A", "BC"};
    QTest::newRow("another key") << QVariantList{1, "X"} << QVariantList{2, "X"};
    QTest::newRow("accent") << QVariantList{1, "JOSE"} << QVariantList{1, "JOSÉ"};
}

// The seal is checked as well as the form: from the same empty previous seal, different forms must
// give different seals. The last check requires the same input to always give the same form.
void TestSellos::canonicalFormKeepsFieldsApart() {
    QFETCH(QVariantList, a);
    QFETCH(QVariantList, b);
    const Cadena& c = cadenaHistorial();
    const auto forma = [&](const QVariantList& l) {
        return formaCanonica(c, std::vector<QVariant>(l.begin(), l.end()));
    };
    QVERIFY(forma(a) != forma(b));
    QVERIFY(siguienteSello({}, forma(a)) != siguienteSello({}, forma(b)));
    QCOMPARE(forma(a), forma(a));
}

// One row per engine in kMotores.
void TestSellos::sealsKeepTheirBytes_data() {
    QTest::addColumn<QString>("motor");
    for (const char* motor : kMotores) QTest::newRow(motor) << QString::fromLatin1(motor);
}

// Registers sealed by earlier builds must keep verifying: the six rows above
// (a null action, accents, dates, a number) always seal to these bytes.
void TestSellos::sealsKeepTheirBytes() {
    QFETCH(QString, motor);
    usarMotor(motor);
    const QString registro = registroSellado(sellada, dir.filePath(QStringLiteral("bytes.db")));
    Connection c;
    c.Open(registro);
    // The expected seal of the sixth, last row. It is the chain's final value, so it depends on
    // all six rows.
    const QString esperado =
        QStringLiteral("80a454d47dec602b6ff0524ce0b0c2082a42a3aff8129b108ed23f6fe991c458");
    const Verificacion v = verificar(c, cadenaHistorial());
    QVERIFY(v.integra());
    QCOMPARE(v.ultimoSello, esperado);
    // The last seal must be stored in the seal table against row 6, not only computed by
    // verificar.
    QCOMPARE(contar(registro, QStringLiteral("SELECT count(*) FROM \"HistorialSellos\" WHERE "
                                             "ide = 6 AND \"Sello\" = '%1'")
                                  .arg(esperado)),
             1);
}

// Each case gives an SQL change applied to a fresh copy, the exit code the admin tool must give,
// and text its output must contain. Code 0 means intact and 4 means altered.
void TestSellos::tampering_data() {
    QTest::addColumn<QString>("motor");
    QTest::addColumn<QString>("cambio");
    QTest::addColumn<int>("codigo");
    QTest::addColumn<QString>("mensaje");
    const struct {
        const char* nombre;
        const char* cambio;
        int codigo;
        const char* mensaje;
    } casos[] = {
        {"untouched", "", 0, "La bitácora está íntegra: 6 filas, del 01/03/2026 al 06/03/2026"},
        {"one character changed",
         "UPDATE \"Historial\" SET \"Accion\" = 'EDICIÓN DE ANO' WHERE ide = 2", 4,
         "la fila 2 fue modificada"},
        {"null action made empty", "UPDATE \"Historial\" SET \"Accion\" = '' WHERE ide = 4", 4,
         "la fila 4 fue modificada"},
        {"user changed", "UPDATE \"Historial\" SET \"Usuario\" = 2 WHERE ide = 5", 4,
         "la fila 5 fue modificada"},
        {"row deleted", "DELETE FROM \"Historial\" WHERE ide = 3", 4, "falta la fila 3"},
        {"row deleted with its seal",
         "DELETE FROM \"Historial\" WHERE ide = 3; DELETE FROM \"HistorialSellos\" WHERE ide = 3",
         4, "falta la fila 3"},
        {"row inserted",
         "INSERT INTO \"Historial\" (\"Fecha\", \"Usuario\", \"Accion\") VALUES "
         "('2026-03-07 00:00:00', 1, 'ALTA FALSA')",
         4, "la fila 7 no tiene sello"},
        {"two rows' dates swapped",
         "UPDATE \"Historial\" SET \"Fecha\" = '2026-03-05 00:00:00' WHERE ide = 2; "
         "UPDATE \"Historial\" SET \"Fecha\" = '2026-03-02 00:00:00' WHERE ide = 5",
         4, "la fila 2 está fuera de orden"},
        {"seal rewritten",
         "UPDATE \"HistorialSellos\" SET \"Sello\" = replace(\"Sello\", substr(\"Sello\", 1, 1), "
         "'x') WHERE ide = 6",
         4, "la fila 6 fue modificada"},
    };
    // Builds the cross product of engines and cases, with row names such as "sqlite: untouched".
    for (const char* motor : kMotores)
        for (const auto& k : casos)
            QTest::addRow("%s: %s", motor, k.nombre)
                << QString::fromLatin1(motor) << QString::fromUtf8(k.cambio) << k.codigo
                << QString::fromUtf8(k.mensaje);
}

// The verification runs in the separate admin tool process, so it sees only what the copy holds on
// disk or on the server.
void TestSellos::tampering() {
    QFETCH(QString, motor);
    QFETCH(QString, cambio);
    QFETCH(int, codigo);
    QFETCH(QString, mensaje);
    usarMotor(motor);
    const QString copia = registroSellado(sellada, dir.filePath(QStringLiteral("copia.db")));
    // Skipping the empty change keeps the untouched case from running an empty statement.
    if (!cambio.isEmpty()) {
        Connection c;
        c.Open(copia);
        // The change is split on ';' and each statement runs on its own. A change therefore cannot
        // contain ';' inside a quoted value.
        for (const QString& s : cambio.split(u';')) c.execNative(s);
    }
    const admintool::Run r = admintool::run(
        admintool::path(), {QStringLiteral("verificar"), QStringLiteral("--db"), copia});
    // The message is looked for in stdout. Both streams are shown when it is missing.
    QVERIFY2(r.out.contains(mensaje), qPrintable(r.out + r.err));
    QCOMPARE(r.code, codigo);
}

// Removing the last row together with its seal leaves a chain that verifies
// on its own; only the seal written down before tells.
void TestSellos::outsideSealCatchesACutChain() {
    // No engine is chosen, so this case runs only on SQLite.
    const QString copia = dir.filePath(QStringLiteral("recortada.db"));
    QFile::remove(copia);
    QVERIFY(QFile::copy(sellada, copia));
    const auto admin = [&](QStringList args) {
        args << QStringLiteral("--db") << copia;
        return admintool::run(admintool::path(), args);
    };
    // "sello" prints the chain's current last seal. The test notes it the way a person would
    // before any tampering.
    const admintool::Run sello = admin({QStringLiteral("sello")});
    QCOMPARE(sello.code, 0);
    // Captures 71 characters of lowercase hex digits and spaces and passes them back to --sello
    // exactly as printed.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Sello: ([0-9a-f ]{71})")).match(sello.out);
    QVERIFY2(m.hasMatch(), qPrintable(sello.out));
    const QString anotado = m.captured(1);
    // Before the cut, the noted seal is found in the log and verification passes.
    QCOMPARE(admin({QStringLiteral("verificar"), QStringLiteral("--sello"), anotado}).code, 0);
    {
        Connection c;
        c.Open(copia);
        // The last row and its seal are removed together, so every remaining link still checks.
        c.execNative(QStringLiteral("DELETE FROM Historial WHERE ide = 6"));
        c.execNative(QStringLiteral("DELETE FROM HistorialSellos WHERE ide = 6"));
    }
    // Without the outside seal the shortened chain passes with code 0, which is the gap this test
    // shows.
    QCOMPARE(admin({QStringLiteral("verificar")}).code, 0);
    const admintool::Run r =
        admin({QStringLiteral("verificar"), QStringLiteral("--sello"), anotado});
    // With the noted seal the tool fails with code 4, because that seal no longer appears in the
    // log.
    QCOMPARE(r.code, 4);
    QVERIFY2(r.out.contains(QStringLiteral("no está en la bitácora")), qPrintable(r.out));
}

void TestSellos::twoProcessesAppend_data() {
    QTest::addColumn<QString>("motor");
    for (const char* motor : kMotores) QTest::newRow(motor) << QString::fromLatin1(motor);
}

void TestSellos::twoProcessesAppend() {
    QFETCH(QString, motor);
    usarMotor(motor);
    // A register with no log rows, so the final count is exactly the children's rows.
    const QString db = testdb::create(dir.filePath(QStringLiteral("dos.db")));
    QProcess a, b;
    // Both children run this same executable in the --anotar mode handled in main. They start back
    // to back, so their appends overlap.
    for (auto [p, quien] : {std::pair{&a, "A"}, std::pair{&b, "B"}})
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--anotar"), db, QStringLiteral("500"), QLatin1String(quien)});
    for (QProcess* p : {&a, &b}) {
        // Waits up to four minutes for each child. A child that exits with a nonzero code fails
        // the test and shows its stderr.
        QVERIFY(p->waitForFinished(240000));
        QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0,
                 p->readAllStandardError().constData());
    }
    Connection c;
    c.Open(db);
    const Verificacion v = verificar(c, cadenaHistorial());
    QVERIFY2(v.integra(), qPrintable(v.descripcion(cadenaHistorial())));
    // 1000 rows means each child's 500 rows arrived once, with no retry adding or losing a row.
    QCOMPARE(v.filas, 1000);
    // 'A FILA %' matches only child A's rows, so this checks that the rows are split 500 and 500
    // between the two children.
    QCOMPARE(contar(db, "SELECT count(*) FROM \"Historial\" WHERE \"Accion\" LIKE 'A FILA %'"),
             500);
}

void TestSellos::failedSealKeepsNothing_data() {
    QTest::addColumn<QString>("motor");
    QTest::addColumn<QString>("falla");
    // A trigger that aborts every insert into the seal table. The failure happens after the log
    // row's own insert, inside the same save.
    QTest::newRow("sqlite") << "sqlite"
                            << "CREATE TRIGGER sinSello BEFORE INSERT ON HistorialSellos "
                               "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END";
    // PostgreSQL needs the failing function created first, then a row trigger that calls it.
    QTest::newRow("postgresql")
        << "postgresql"
        << "CREATE FUNCTION sin_sello() RETURNS trigger LANGUAGE plpgsql AS "
           "$$BEGIN RAISE EXCEPTION 'disco lleno'; END$$; "
           "CREATE TRIGGER sin_sello BEFORE INSERT ON \"HistorialSellos\" "
           "FOR EACH ROW EXECUTE FUNCTION sin_sello()";
}

// A log row whose seal cannot be written takes the row and the employee's
// save with it: the register never holds a change its sealed log lacks.
void TestSellos::failedSealKeepsNothing() {
    QFETCH(QString, motor);
    QFETCH(QString, falla);
    usarMotor(motor);
    // The trigger statements are appended to the register script after a ';', so they run once the
    // tables exist.
    const QString db = testdb::create(dir.filePath(QStringLiteral("falla.db")),
                                      testdb::smallRegister() + u';' + falla);
    Connection c;
    c.Open(db);
    EmpleadosConBitacora t(c, 1);
    Table& empleados = t.empleados;
    empleados.Append();
    empleados.FieldByName(QStringLiteral("Nombre")).setAsString(QStringLiteral("NUEVO"));
    // The failed seal must reach the caller as a DatabaseError thrown from Post.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, empleados.Post());
    QCOMPARE(contar(db, "SELECT count(*) FROM \"Empleados\" WHERE \"Nombre\" = 'NUEVO'"), 0);
    // A zero here also shows the small register has no log rows of its own.
    QCOMPARE(contar(db, "SELECT count(*) FROM \"Historial\""), 0);
    QCOMPARE(contar(db, "SELECT count(*) FROM \"HistorialSellos\""), 0);
}

// No engine is chosen, so this runs on SQLite only.
void TestSellos::backupWhileSaving() {
    const QString db = dir.filePath(QStringLiteral("ocupada.db"));
    const QString copia = dir.filePath(QStringLiteral("respaldo.db"));
    testdb::create(db, testdb::smallRegister());
    QProcess escritor;
    // The writer is this executable in --guardar mode. It keeps saving employees until it is
    // killed.
    escritor.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--guardar"), db});
    // Wait for a few acknowledged saves; the last one seen is the backup's floor.
    int vistos = -1;
    // Reads until the writer has acknowledged save 20 or has printed nothing for 30 seconds. Each
    // line overwrites vistos, so it ends as the latest acknowledged save.
    while (vistos < 20 && escritor.waitForReadyRead(30000))
        while (escritor.canReadLine()) vistos = escritor.readLine().trimmed().toInt();
    QVERIFY(vistos >= 20);
    // The backup runs while the writer is still saving. The kill comes only after the backup
    // returns.
    const admintool::Run r = admintool::run(
        admintool::path(), {QStringLiteral("respaldo"), copia, QStringLiteral("--db"), db});
    escritor.kill();
    escritor.waitForFinished();
    // r.out must name the copy and report "mismas filas".
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    QVERIFY(r.out.contains(copia));
    QVERIFY(r.out.contains(QStringLiteral("mismas filas")));
    // Saves 0 to vistos give vistos + 1 rows, so a count above vistos means every acknowledged
    // save is in the copy.
    QVERIFY(contar(copia, QStringLiteral("SELECT count(*) FROM Empleados WHERE Nombre LIKE 'E%'")) >
            vistos);
    // Exactly one employee is named after the last acknowledged save: it is present and not
    // duplicated.
    QCOMPARE(
        contar(copia,
               QStringLiteral("SELECT count(*) FROM Empleados WHERE Nombre = 'E%1'").arg(vistos)),
        1);
    // Every employee in the copy has its sealed log row, and the chain holds.
    QCOMPARE(contar(copia, "SELECT count(*) FROM Empleados WHERE Nombre LIKE 'E%'"),
             contar(copia, "SELECT count(*) FROM Historial"));
    // The copy's chain verifies by itself, with code 0.
    QCOMPARE(admintool::run(admintool::path(),
                            {QStringLiteral("verificar"), QStringLiteral("--db"), copia})
                 .code,
             0);
    // A second backup to the same name is refused and the first stays.
    QCOMPARE(admintool::run(admintool::path(),
                            {QStringLiteral("respaldo"), copia, QStringLiteral("--db"), db})
                 .code,
             2);
}

void TestSellos::restoreChecksFirstAndKeepsTheReplaced() {
    // A separate folder, so the entryList patterns see only this test's backups and replaced
    // files.
    QTemporaryDir carpeta;
    const QString db = carpeta.filePath(QStringLiteral("Kastrelia.db"));
    QVERIFY(QFile::copy(sellada, db));
    const auto admin = [&](QStringList args) {
        args << QStringLiteral("--db") << db;
        return admintool::run(admintool::path(), args);
    };
    // A folder as destination gets a dated name inside it.
    admintool::Run r = admin({QStringLiteral("respaldo"), carpeta.path()});
    QCOMPARE(r.code, 0);
    const QStringList copias =
        QDir(carpeta.path()).entryList({QStringLiteral("Kastrelia-respaldo-*.db")});
    QCOMPARE(copias.size(), 1);
    const QString copia = carpeta.filePath(copias[0]);
    {
        Connection c;
        c.Open(db);
        // Removes one employee from the live register, leaving 4 of the 5. Counts from here show
        // whether a restore took effect.
        c.execNative(QStringLiteral("DELETE FROM Empleados WHERE ide = 1"));
    }
    // A copy that fails its check is refused and the register stays as it is.
    const QString alterada = carpeta.filePath(QStringLiteral("alterada.db"));
    QVERIFY(QFile::copy(copia, alterada));
    {
        Connection c;
        c.Open(alterada);
        // Breaks the copied log's first row, so the copy fails its check.
        c.execNative(QStringLiteral("UPDATE Historial SET Usuario = 2 WHERE ide = 1"));
    }
    // A copy that fails verification is refused with code 4.
    QCOMPARE(admin({QStringLiteral("restaurar"), alterada}).code, 4);
    const QString basura = carpeta.filePath(QStringLiteral("basura.db"));
    QFile b(basura);
    QVERIFY(b.open(QIODevice::WriteOnly));
    b.write(QByteArray(4096, 'x'));
    b.close();
    // A file of 4096 'x' bytes is not a register and is refused with code 2, as is a file that
    // does not exist.
    QCOMPARE(admin({QStringLiteral("restaurar"), basura}).code, 2);
    QCOMPARE(admin({QStringLiteral("restaurar"), carpeta.filePath(QStringLiteral("no.db"))}).code,
             2);
    // The refused restores left the register as it was, and none of them saved a replaced file.
    QCOMPARE(contar(db, QStringLiteral("SELECT count(*) FROM Empleados")), 4);
    QVERIFY(QDir(carpeta.path()).entryList({QStringLiteral("Kastrelia-reemplazada-*")}).isEmpty());

    // The real backup restores the five employees. The register it replaces is kept under a
    // "reemplazada" name, which the output reports.
    r = admin({QStringLiteral("restaurar"), copia});
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    QCOMPARE(contar(db, QStringLiteral("SELECT count(*) FROM Empleados")), 5);
    QCOMPARE(admin({QStringLiteral("verificar")}).code, 0);
    const QStringList guardadas =
        QDir(carpeta.path()).entryList({QStringLiteral("Kastrelia-reemplazada-*.db")});
    QCOMPARE(guardadas.size(), 1);
    QVERIFY(r.out.contains(guardadas[0]));
    // The kept file holds the state just before the restore, with 4 employees.
    QCOMPARE(
        contar(carpeta.filePath(guardadas[0]), QStringLiteral("SELECT count(*) FROM Empleados")),
        4);
}

void TestSellos::olderRegisterWorksThenIsBroughtUpToDate() {
    // A register made before the audit tables: the five tables only, with
    // four log rows written by the older program.
    const QString db = dir.filePath(QStringLiteral("antigua.db"));
    {
        // The raw SQLite API builds the register without going through Connection.
        sqlite3* h = nullptr;
        QCOMPARE(sqlite3_open_v2(db.toUtf8().constData(), &h,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
                 SQLITE_OK);
        // The four old rows include a null action, an empty one and user 9, with two rows on the
        // same day.
        const QString script =
            schemaSql() + u';' + testdb::smallRegister() +
            QStringLiteral(
                ";INSERT INTO Historial (Fecha, Usuario, Accion) VALUES "
                "('2025-01-02 00:00:00', 1, 'UNO'), ('2025-01-03 00:00:00', 2, NULL),"
                "('2025-01-03 00:00:00', 9, ''), ('2025-02-01 00:00:00', 1, 'CUATRO')");
        // sqlite3_exec runs the whole script, statement by statement.
        QCOMPARE(sqlite3_exec(h, script.toUtf8().constData(), nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(h);
    }
    const auto admin = [&](QStringList args) {
        args << QStringLiteral("--db") << db;
        return admintool::run(admintool::path(), args);
    };
    // The employee save and its log row as the screen writes them: no seal, no
    // error. This desk stays open through the update below.
    Connection c;
    c.Open(db);
    EmpleadosConBitacora t(c, 1);
    Table& empleados = t.empleados;
    Table& historial = t.historial;
    empleados.Append();
    empleados.FieldByName(QStringLiteral("Nombre")).setAsString(QStringLiteral("NUEVO"));
    // On a register without the seal table, the save and its log row go through with no exception.
    empleados.Post();
    // 4 rows written by the older program plus the one just saved.
    QCOMPARE(historial.RecordCount(), 5);
    QVERIFY(!c.hasTable(QStringLiteral("HistorialSellos")));
    admintool::Run r = admin({QStringLiteral("verificar")});
    // Code 3 means the register has not been brought up to date. Here verificar, sello and
    // emisiones all refuse.
    QCOMPARE(r.code, 3);
    QVERIFY2(r.out.contains(QStringLiteral("no ha sido actualizada")), qPrintable(r.out));
    QCOMPARE(admin({QStringLiteral("sello")}).code, 3);
    QCOMPARE(admin({QStringLiteral("emisiones")}).code, 3);
    const QString pdf = dir.filePath(QStringLiteral("antigua.pdf"));
    // Printing forms still works on the older register, with code 0.
    r = admin({QStringLiteral("cedulas"), QStringLiteral("--pdf"), pdf, QStringLiteral("--periodo"),
               QStringLiteral("Primero"), QStringLiteral("--anio"), QStringLiteral("2026")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(QFileInfo(pdf).size() > 0);

    // Adds the audit tables and seals the log rows already there: 5 rows, the old 4 plus NUEVO.
    r = admin({QStringLiteral("actualizar")});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.contains(QStringLiteral(
                 "Tablas añadidas: HistorialSellos, Emisiones, EmisionesSellos, Sellados.")),
             qPrintable(r.out));
    QVERIFY(r.out.contains(QStringLiteral("Filas de la bitácora selladas: 5.")));
    r = admin({QStringLiteral("verificar")});
    QCOMPARE(r.code, 0);
    // Verification now starts from the first old row's date.
    QVERIFY2(r.out.contains(QStringLiteral("5 filas, del 02/01/2025 al ")), qPrintable(r.out));
    // Once only: a second run adds and seals nothing, and records nothing.
    r = admin({QStringLiteral("actualizar")});
    QVERIFY(r.out.contains(QStringLiteral("ya estaba actualizada")));
    QVERIFY(!r.out.contains(QStringLiteral("selladas")));
    // The update leaves exactly one entry in Sellados, recording the 5 rows it sealed.
    QCOMPARE(contar(db, QStringLiteral("SELECT count(*) FROM Sellados WHERE Filas = 5")), 1);
    QCOMPARE(contar(db, QStringLiteral("SELECT count(*) FROM Sellados")), 1);
    // The small register's 5 employees plus NUEVO.
    QCOMPARE(contar(db, QStringLiteral("SELECT count(*) FROM Empleados")), 6);
    r = admin({QStringLiteral("sello")});
    QCOMPARE(r.code, 0);
    // sello reports 5 sealed rows and names row 5 as the last.
    QVERIFY(r.out.contains(QStringLiteral("5 filas selladas; la última, la 5,")));
    // The desk open since before the update seals its next save: a table
    // once missing is looked for again after the schema changed.
    empleados.Append();
    empleados.FieldByName(QStringLiteral("Nombre")).setAsString(QStringLiteral("OTRO"));
    empleados.Post();
    r = admin({QStringLiteral("verificar")});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.contains(QStringLiteral("6 filas")), qPrintable(r.out));
}

// A server register made before the audit tables, with log rows written
// without seals, is brought up to date as a file is.
void TestSellos::serverRegisterBroughtUpToDate() {
    // init resets the engine to SQLite before the next test.
    usarMotor(QStringLiteral("postgresql"));
    // Builds a full register, then drops the four audit tables and adds four unsealed log rows,
    // like a server register from before the audit tables.
    const QString db = testdb::create(
        dir.filePath(QStringLiteral("servidor.db")),
        testdb::smallRegister() +
            QStringLiteral(";DROP TABLE \"HistorialSellos\", \"Emisiones\", \"EmisionesSellos\", "
                           "\"Sellados\";"
                           "INSERT INTO \"Historial\" (\"Fecha\", \"Usuario\", \"Accion\") VALUES "
                           "('2025-01-02 00:00:00', 1, 'UNO'), ('2025-01-03 00:00:00', 2, NULL),"
                           "('2025-01-03 00:00:00', 9, ''), ('2025-02-01 00:00:00', 1, 'CUATRO')"));
    const auto admin = [&](QStringList args) {
        args << QStringLiteral("--db") << db;
        return admintool::run(admintool::path(), args);
    };
    admintool::Run r = admin({QStringLiteral("verificar")});
    QCOMPARE(r.code, 3);
    r = admin({QStringLiteral("actualizar")});
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    QVERIFY2(r.out.contains(QStringLiteral(
                 "Tablas añadidas: HistorialSellos, Emisiones, EmisionesSellos, Sellados.")),
             qPrintable(r.out));
    // All 4 old rows are sealed, since nothing was saved through the program before the update.
    QVERIFY(r.out.contains(QStringLiteral("Filas de la bitácora selladas: 4.")));
    r = admin({QStringLiteral("verificar")});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.contains(QStringLiteral("4 filas, del 02/01/2025 al 01/02/2025")),
             qPrintable(r.out));
    r = admin({QStringLiteral("actualizar")});
    QVERIFY(r.out.contains(QStringLiteral("ya estaba actualizada")));
    // A second update is refused, and Sellados still holds one entry.
    QCOMPARE(contar(db, QStringLiteral("SELECT count(*) FROM \"Sellados\"")), 1);
    // Backups are refused on a server register with code 2, and the reason goes to stderr.
    r = admin({QStringLiteral("respaldo"), dir.filePath(QStringLiteral("servidor-copia.db"))});
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(QStringLiteral("solo para un registro en archivo")), qPrintable(r.err));
    // Rows appended after are sealed onto the same chain.
    {
        Connection c;
        c.Open(db);
        // The new row is sealed onto the chain left by the update. Its 09:30 time appears in the
        // range shown below.
        agregarSellado(c, cadenaHistorial(),
                       {QDateTime(QDate(2025, 3, 1), QTime(9, 30)), 1, QStringLiteral("CINCO")});
    }
    r = admin({QStringLiteral("verificar")});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.contains(QStringLiteral("5 filas, del 02/01/2025 al 01/03/2025 09:30")),
             qPrintable(r.out));
}

void TestSellos::issuedFormsListed_data() {
    QTest::addColumn<QString>("motor");
    for (const char* motor : kMotores) QTest::newRow(motor) << QString::fromLatin1(motor);
}

void TestSellos::issuedFormsListed() {
    QFETCH(QString, motor);
    usarMotor(motor);
    const QString db =
        testdb::create(dir.filePath(QStringLiteral("emisiones.db")), testdb::smallRegister());
    const auto admin = [&](QStringList args) {
        args << QStringLiteral("--db") << db;
        return admintool::run(admintool::path(), args);
    };
    const QString pdf = dir.filePath(QStringLiteral("c.pdf"));
    // A filtered print for the second period of 2026, followed by a blank form below. Each must
    // leave one entry in the issued-forms record.
    admintool::Run r =
        admin({QStringLiteral("cedulas"), QStringLiteral("--pdf"), pdf, QStringLiteral("--tipo"),
               QStringLiteral("ADMINISTRATIVO"), QStringLiteral("--periodo"),
               QStringLiteral("Segundo"), QStringLiteral("--anio"), QStringLiteral("2026")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    r = admin(
        {QStringLiteral("cedulas"), QStringLiteral("--blanco"), QStringLiteral("--pdf"), pdf});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    Connection c;
    c.Open(db);
    // Empty filters return every issue, earliest first, so todas[0] is the filtered print.
    const std::vector<Emision> todas = leerEmisiones(c, {}, {});
    QCOMPARE(todas.size(), size_t(2));
    const Emision& e = todas[0];
    QCOMPARE(e.plantilla, QStringLiteral("ceduadmin.fr3"));
    QCOMPARE(e.periodo, QStringLiteral("Segundo"));
    QCOMPARE(e.anio, QStringLiteral("2026"));
    // The issuer is recorded as the operating-system user.
    QCOMPARE(e.usuario, usuarioDelSistema());
    QVERIFY2(e.filtros.contains(QStringLiteral("(CatPuestos.Tipo = 'ADMINISTRATIVO')")),
             qPrintable(e.filtros));
    // The two administrative employees who are not heads: ANA's post is CHOFER
    // (SERVICIOS), so only ÑEMESIO and PEDRO.
    QCOMPARE(e.empleados, (QList<qint64>{3, 4}));
    QCOMPARE(e.cedulas, 2);
    QCOMPARE(todas[1].plantilla, QStringLiteral("blanco.fr3"));

    const QString csv = dir.filePath(QStringLiteral("emisiones.csv"));
    r = admin({QStringLiteral("emisiones"), QStringLiteral("--csv"), csv});
    QCOMPARE(r.code, 0);
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Splitting without empty parts drops the trailing newline: a header plus one line per issue.
    const QStringList lineas = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lineas.size(), 3);
    // The first issue's line ends with its form count and its employee ids, the ids separated by
    // commas.
    QVERIFY2(lineas[1].endsWith(QStringLiteral(";2;3,4")), qPrintable(lineas[1]));

    const QString hoy = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    const QString manana = QDate::currentDate().addDays(1).toString(QStringLiteral("dd/MM/yyyy"));
    // Dates are given as dd/MM/yyyy. A range of today alone includes both issues, and a range from
    // tomorrow finds none.
    QVERIFY(admin({QStringLiteral("emisiones"), QStringLiteral("--desde"), hoy,
                   QStringLiteral("--hasta"), hoy})
                .out.contains(QStringLiteral("ceduadmin.fr3")));
    QVERIFY(admin({QStringLiteral("emisiones"), QStringLiteral("--desde"), manana})
                .out.contains(QStringLiteral("No hay emisiones")));
    // An impossible date, or --hasta without a value, is refused with code 2.
    QCOMPARE(admin({QStringLiteral("emisiones"), QStringLiteral("--desde"),
                    QStringLiteral("31/02/2026")})
                 .code,
             2);
    QCOMPARE(admin({QStringLiteral("emisiones"), QStringLiteral("--hasta")}).code, 2);

    // The record is sealed like the log.
    QCOMPARE(admin({QStringLiteral("verificar")}).code, 0);
    // Changes the first issue's form count behind the program's back. Verification must then
    // report that the issued-forms record is altered at row 1.
    c.execNative(QStringLiteral("UPDATE \"Emisiones\" SET \"Cedulas\" = 1 WHERE ide = 1"));
    r = admin({QStringLiteral("verificar")});
    QCOMPARE(r.code, 4);
    QVERIFY2(
        r.out.contains(QStringLiteral("El registro de cédulas emitidas está alterado: la fila 1")),
        qPrintable(r.out));
}

// The child modes are checked before QCoreApplication and QTest are set up. The argument counts
// must match exactly, or the process runs the tests instead.
int main(int argc, char* argv[]) {
    if (argc == 5 && qstrcmp(argv[1], "--anotar") == 0)
        return anotar(QString::fromLocal8Bit(argv[2]), atoi(argv[3]),
                      QString::fromLocal8Bit(argv[4]));
    if (argc == 3 && qstrcmp(argv[1], "--guardar") == 0)
        return guardarSinFin(QString::fromLocal8Bit(argv[2]));
    // With no child-mode arguments, the process runs TestSellos and passes the command line
    // through to QTest.
    QCoreApplication app(argc, argv);
    TestSellos t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_sellos.moc"
