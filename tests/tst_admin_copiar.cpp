// kastrel-admin init --postgresql, copiar and importar into a server run as
// an administrator runs them: a file register carried to the test server and
// back, keys and every value kept, the server's keys going on after the
// largest.
#include <QtTest>

#include "AdminTool.h"
#include "Connection.h"
#include "DataSet.h"
#include "KastrelTestDb.h"

using admintool::Run;
using namespace kastrel;

namespace {

Run admin(const QStringList& args) { return admintool::run(admintool::path(), args); }

// Every row of every table, as text, in key order.
QStringList contents(const QString& registro) {
    Connection c;
    c.Open(registro);
    QStringList out;
    for (const QString& t : registerTables()) {
        Table table(&c, t);
        table.Open();
        for (int r = 0; r < table.RecordCount(); ++r) {
            QStringList row{t};
            for (int f = 0; f < table.FieldCount(); ++f)
                row << table.fieldDef(f).name + QLatin1Char('=') + table.value(r, f).toString();
            out << row.join(u'|');
        }
    }
    return out;
}

const QString kLog = QStringLiteral(
    "INSERT INTO \"Historial\" (ide, \"Fecha\", \"Usuario\", \"Accion\") VALUES "
    "(40, '2012-04-25 10:30:00', 1, 'Modificó a JOSÉ'), (41, '2026-01-02 00:00:00', 2, NULL)");

}  // namespace

class TstAdminCopiar : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

  private slots:
    void initTestCase() { testdb::engine() = Engine::PostgreSQL; }

    void initMakesTheTablesOnce() {
        const QString server = testdb::serverRegister();
        {
            Connection c;
            c.Open(server);
            c.execScript(
                QStringLiteral("DROP SCHEMA IF EXISTS public CASCADE; CREATE SCHEMA public"));
        }
        const QString conninfo = server.mid(int(strlen(Connection::serverPrefix)));
        Run r = admin({"init", "--postgresql", conninfo, "--demo"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        Connection c;
        c.Open(server);
        Query q(&c);
        q.setSQL(QStringLiteral("SELECT Count(*) AS n FROM Empleados"));
        q.Open();
        QCOMPARE(q.value(0, 0).toInt(), 60);
        r = admin({"init", "--postgresql", conninfo});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("ya tiene las tablas")), qPrintable(r.err));
        q.Close();
        q.Open();
        QCOMPARE(q.value(0, 0).toInt(), 60);
    }

    void fileToServerAndBack() {
        const QString file = dir.filePath(QStringLiteral("origen.db"));
        testdb::engine() = Engine::SQLite;
        testdb::create(file, testdb::smallRegister() + QLatin1Char(';') + kLog);
        testdb::engine() = Engine::PostgreSQL;
        const QString server = testdb::create(QString());  // tables, no rows

        Run r = admin({"copiar", file, server});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out.split(u'\n', Qt::SkipEmptyParts),
                 QStringList({"Usuarios: 2", "CatAreas: 3", "CatPuestos: 3", "Empleados: 5",
                              "Historial: 2"}));
        QCOMPARE(contents(server), contents(file));

        // Back to a new file: the same again.
        const QString back = dir.filePath(QStringLiteral("vuelta.db"));
        r = admin({"copiar", server, back});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(contents(back), contents(file));

        // A new row on the server takes the key after the largest copied one.
        Connection c;
        c.Open(server);
        Table log(&c, QStringLiteral("Historial"));
        log.Open();
        log.Append();
        log.FieldByName(QStringLiteral("Accion")).setAsString(QStringLiteral("nueva"));
        log.Post();
        QCOMPARE(log.FieldByName(QStringLiteral("ide")).AsInteger(), 42);

        // A destination in use is refused and left as it was.
        const QStringList before = contents(server);
        r = admin({"copiar", file, server});
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(QStringLiteral("ya tiene datos")), qPrintable(r.err));
        QCOMPARE(contents(server), before);
    }

    // The old Access register imported into a server holds what the same
    // import writes into a file.
    void importIntoServer() {
        const QString old = QDir(QStringLiteral(KASTREL_LEGACY_DIR)).filePath("registro.mdb");
        const QString file = dir.filePath(QStringLiteral("importado.db"));
        const Run toFile = admin({"importar", old, file});
        QVERIFY2(toFile.code == 0 || toFile.code == 3, qPrintable(toFile.err));
        testdb::engine() = Engine::PostgreSQL;
        const QString server = testdb::create(QString());
        const Run toServer = admin({"importar", old, server});
        QCOMPARE(toServer.code, toFile.code);
        QVERIFY2(toServer.out.contains(QStringLiteral("Empleados: ")), qPrintable(toServer.out));
        QCOMPARE(contents(server), contents(file));
        // The log's seals came across with it: the chain is whole on the server.
        const Run check = admin({"verificar", "--db", server});
        QVERIFY2(check.code == 0, qPrintable(check.out + check.err));
    }

    void badRegisters_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("falta destino") << QStringList{"copiar", "a.db"} << 2 << "Uso:";
        QTest::newRow("origen inexistente")
            << QStringList{"copiar", "@nada.db", "@otra.db"} << 1 << "No existe la base de datos";
        QTest::newRow("servidor inalcanzable")
            << QStringList{"copiar", "postgresql:host=/nonexistent/kastrel dbname=x", "@otra.db"}
            << 1 << "No se pudo conectar con el servidor";
    }
    void badRegisters() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        for (QString& a : args)
            if (a.startsWith(u'@')) a = dir.filePath(a.mid(1));
        const Run r = admin(args);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("otra.db"))));
    }
};

QTEST_GUILESS_MAIN(TstAdminCopiar)
#include "tst_admin_copiar.moc"
