// Registers that cannot carry the program are refused where the connection
// opens, with the connection message and the reason, by the program and by
// kastrel-admin alike.

#include <sqlite3.h>
#include <unistd.h>

#include <QtTest>

#include "AdminTool.h"
#include "Connection.h"
#include "DatabaseError.h"
#include "KastrelTestDb.h"
#include "RegisterCheck.h"
#include "Uconexion.h"

using kastrel::Connection;
using kastrel::DatabaseError;

namespace {

// Runs a script of one or more statements on the file at path and, if the engine reports failure,
// throws std::runtime_error carrying the engine's own message text.
void sql(const QString& path, const QString& script) {
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    char* err = nullptr;
    const int rc = sqlite3_exec(db, script.toUtf8().constData(), nullptr, nullptr, &err);
    const QString text = QString::fromUtf8(err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error(text.toStdString());
}

// Overwrites the first page of a table's tree with junk.
void damage(const QString& path, const QString& table) {
    // Looks up the root page number of the named table in sqlite_master, then closes the database
    // before touching the file directly.
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt* st = nullptr;
    const QByteArray q = "SELECT rootpage FROM sqlite_master WHERE name = '" + table.toUtf8() + "'";
    sqlite3_prepare_v2(db, q.constData(), -1, &st, nullptr);
    sqlite3_step(st);
    const int root = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    // Seeks to the table's root page counting 4096 bytes per page; a root page of 3, for example,
    // starts at offset 8192.
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || !f.seek(qint64(root - 1) * 4096))
        throw std::runtime_error("cannot damage");
    f.write(QByteArray(4096, '\xA5'));
}

}  // namespace

// The temporary folder lives as long as the test object, so every data row of unusableRegisters
// writes its register into the same folder.
class TstRegistro : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

  private slots:
    // The first word of kind picks how the register is spoiled; any further words in drop or
    // damage rows are table names, and reason is the text the second line of the message must
    // contain.
    void unusableRegisters_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing file") << "missing"
                                      << "No existe la base de datos";
        QTest::newRow("zero bytes") << "empty"
                                    << "está vacío";
        QTest::newRow("not a database") << "junk"
                                        << "no es una base de datos";
        QTest::newRow("no Historial") << "drop Historial"
                                      << "Falta la tabla Historial";
        QTest::newRow("no users, no areas") << "drop Usuarios CatAreas"
                                            << "Faltan las tablas Usuarios, CatAreas";
        QTest::newRow("damaged Empleados") << "damage Empleados"
                                           << "La base de datos está dañada";
    }

    void unusableRegisters() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString path = dir.filePath(QStringLiteral("Kastrelia.db"));
        // Deletes whatever the previous data row left behind, so each row starts from no file at
        // all.
        QFile::remove(path);
        const QStringList words = kind.split(u' ');
        // An empty row leaves a file of zero bytes, because the file is opened for writing and
        // closed without writing anything.
        if (kind == QLatin1String("empty")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (kind == QLatin1String("junk")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        } else if (kind != QLatin1String("missing")) {
            QString rows;
            // Builds 300 insert statements whose names carry their number, such as 'NOMBRE 7 CON
            // ALGO DE TEXTO'.
            for (int i = 0; i < 300; ++i)
                rows += QStringLiteral(
                            "INSERT INTO Empleados (Nombre, Apaterno) VALUES "
                            "('NOMBRE %1 CON ALGO DE TEXTO', 'APELLIDO');")
                            .arg(i);
            testdb::create(path, testdb::smallRegister() + u';' + rows);
            // For "drop Usuarios CatAreas" both tables are dropped one after the other, which is
            // what gives the plural reason in that row.
            for (const QString& table : words.mid(1)) {
                if (words[0] == QLatin1String("drop"))
                    sql(path, QStringLiteral("DROP TABLE %1").arg(table));
                else
                    damage(path, table);
            }
        }

        // The program's path must refuse the register by throwing DatabaseError, with
        // kErrorConexion as the first line and the reason on the second, and must leave the
        // connection closed.
        Connection conn;
        try {
            kastrel::openRegister(conn, path);
            QFAIL("opened");
        } catch (const DatabaseError& e) {
            const QStringList lines = e.message().split(u'\n');
            QCOMPARE(lines.first(), kastrel::kErrorConexion);
            QVERIFY2(lines.size() >= 2 && lines[1].contains(reason), qPrintable(e.message()));
        }
        QVERIFY(!conn.Connected());

        // kastrel-admin runs on the same register and must exit with code 2, start its error
        // output with the same connection line, keep the engine's "no such" wording out of it and
        // write no spreadsheet.
        const admintool::Run r = admintool::run(
            admintool::path(), {QStringLiteral("candidatos"), QStringLiteral("--db"), path,
                                QStringLiteral("--xlsx"), dir.filePath(QStringLiteral("x.xlsx"))});
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.startsWith(kastrel::kErrorConexion + u'\n') && r.err.contains(reason),
                 qPrintable(r.err));
        QVERIFY(!r.err.contains(QLatin1String("no such")));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("x.xlsx"))));
    }

    // The program's own connection routine hands the same two lines over.
    void connectionRoutineGivesTheReason() {
        const QString path = testdb::besideExecutable();
        testdb::create(path, testdb::smallRegister());
        Connection conn;
        QString motivo;
        // The first call opens the intact register and succeeds; the connection is then closed
        // before CatPuestos is dropped, so the second call has to open the register again.
        QVERIFY(AbrirConexion(conn, QStringLiteral("Kastrelia"), QString(), QString(), &motivo));
        conn.Close();
        sql(path, QStringLiteral("DROP TABLE CatPuestos"));
        QVERIFY(!AbrirConexion(conn, QStringLiteral("Kastrelia"), QString(), QString(), &motivo));
        QCOMPARE(motivo, kastrel::kErrorConexion +
                             QStringLiteral("\nFalta la tabla CatPuestos en la base de datos."));
        QVERIFY(!conn.Connected());
    }

    // A failure the engine reports in English reaches the user in Spanish,
    // with the engine's words only on a detail line.
    void engineErrorsInSpanish() {
        kastrel::Connection conn;
        testdb::TempDatabase db(testdb::smallRegister());
        conn.Open(db.path());
        try {
            // Empleados has no column named Nada, so the engine rejects the statement.
            conn.execNative(QStringLiteral("SELECT Nada FROM Empleados"));
            QFAIL("ran");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.message().section(u'\n', 0, 0),
                     QStringLiteral("Falta la columna Nada en la base de datos."));
            QCOMPARE(e.message().section(u'\n', 1),
                     QStringLiteral("Detalle: no such column: Nada"));
        }
    }

    void folderWithoutJournalSaysSo() {
        // root is not stopped by folder permissions, so the journal could still be created and the
        // test would not show the failure.
        if (geteuid() == 0) QSKIP("root writes in any folder");
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Kastrelia.db"));
        testdb::create(path, testdb::smallRegister());
        // Without write permission on the folder, the register can still be opened and read, but
        // no journal file can be created beside it.
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner);
        Connection conn;
        // Opening succeeds here; the failure is expected only on the first write, which needs the
        // journal.
        kastrel::openRegister(conn, path);
        try {
            conn.execNative(QStringLiteral("UPDATE Empleados SET Nombre = 'X'"));
            QFAIL("saved");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("No se puede escribir en la carpeta")) &&
                         e.message().contains(QStringLiteral("Kastrelia.db-journal")),
                     qPrintable(e.message()));
        }
        conn.Close();
        // Write permission is given back so the temporary folder and its files can be removed when
        // it goes out of scope.
        QFile::setPermissions(folder.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

// Runs every private slot as a test under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TstRegistro)
#include "tst_registro.moc"
