// Several copies of the program writing one register at once, each a process
// of its own, on each engine.
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>
#include <iostream>
#include <string>

#include "Connection.h"
#include "DataSet.h"
#include "KastrelTestDb.h"
#include "Transaction.h"

using namespace kastrel;

namespace {

// A copy that edits employee `ide`: after reading it says "leído", waits for a
// line, saves Nombre = `nombre` and says "guardado" or the refusal.
int editor(const QString& registro, int ide, const QString& nombre) {
    Connection conn;
    conn.Open(registro);
    Query q(&conn);
    q.setSQL(QStringLiteral("SELECT * FROM Empleados WHERE ide = %1").arg(ide));
    q.Open();
    q.Edit();
    q.FieldByName(QStringLiteral("Nombre")).setAsString(nombre);
    std::cout << "leído" << std::endl;
    std::string line;
    std::getline(std::cin, line);
    try {
        q.Post();
        std::cout << "guardado" << std::endl;
    } catch (const DatabaseError& e) {
        std::cout << e.message().toStdString() << std::endl;
    }
    return 0;
}

// A copy that saves its employee `times` times, each save with its log row in
// one transaction; prints each acknowledged save's number.
int writer(const QString& registro, int ide, int times) {
    Connection conn;
    Query q(&conn);
    try {
        conn.Open(registro);
        q.setSQL(QStringLiteral("SELECT * FROM Empleados WHERE ide = %1").arg(ide));
        q.Open();
    } catch (const DatabaseError& e) {
        std::cerr << e.message().toStdString() << std::endl;
        return 3;
    }
    for (int i = 0; i < times; ++i) {
        try {
            Transaction tx(conn);
            q.Edit();
            q.FieldByName(QStringLiteral("Nombre")).setAsString(QStringLiteral("N%1").arg(i));
            q.Post();
            conn.execNative(
                QStringLiteral("INSERT INTO \"Historial\" (\"Fecha\", \"Usuario\", \"Accion\") "
                               "VALUES (?, ?, ?)"),
                {QDateTime::currentDateTime(), ide, QStringLiteral("E%1 N%2").arg(ide).arg(i)});
            tx.commit();
            std::cout << i << '\n';
        } catch (const DatabaseError& e) {
            q.Cancel();
            std::cerr << e.message().toStdString() << std::endl;
        }
    }
    return 0;
}

QStringList lines(QProcess& p) {
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

}  // namespace

class TstConcurrencia : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString registro;

    void start(QProcess& p, const QStringList& args) {
        p.start(QCoreApplication::applicationFilePath(), args);
        QVERIFY(p.waitForStarted());
    }

  private slots:
    void initTestCase_data() { testdb::engines(); }
    void init() {
        testdb::useEngine();
        registro = testdb::create(dir.filePath(QStringLiteral("c.db")), testdb::smallRegister());
    }

    // Both copies read employee 1 before either saves: the later save is
    // refused and the earlier one stays.
    void laterSaveOfTheSameEmployeeIsRefused() {
        QProcess first, second;
        start(first, {QStringLiteral("--editor"), registro, QStringLiteral("1"),
                      QStringLiteral("PRIMERO")});
        start(second, {QStringLiteral("--editor"), registro, QStringLiteral("1"),
                       QStringLiteral("SEGUNDO")});
        QVERIFY(first.waitForReadyRead(30000));
        QVERIFY(second.waitForReadyRead(30000));
        QCOMPARE(lines(first), QStringList{QStringLiteral("leído")});
        QCOMPARE(lines(second), QStringList{QStringLiteral("leído")});
        first.write("\n");
        QVERIFY(first.waitForFinished(30000));
        QCOMPARE(lines(first), QStringList{QStringLiteral("guardado")});
        second.write("\n");
        QVERIFY(second.waitForFinished(30000));
        const QStringList refused = lines(second);
        QCOMPARE(refused.size(), 1);
        QVERIFY2(refused[0].startsWith(QStringLiteral("El registro fue modificado o eliminado")),
                 qPrintable(refused[0]));

        Connection conn;
        conn.Open(registro);
        Query q(&conn);
        q.setSQL(QStringLiteral("SELECT Nombre FROM Empleados WHERE ide = 1"));
        q.Open();
        QCOMPARE(q.FieldByName(QStringLiteral("Nombre")).AsString(), QStringLiteral("PRIMERO"));
    }

    // A desk waiting on another's lock gives up with a message instead of
    // hanging the window, whether it waits to begin writing or on the row.
    void aWaitingWriterGivesUp() {
        Connection mine, other;
        mine.Open(registro);
        other.Open(registro);
        other.setLockWait(300);
        Transaction holding(mine);
        mine.execNative(
            QStringLiteral("UPDATE \"Empleados\" SET \"Nombre\" = 'MÍO' WHERE ide = 1"));
        try {
            Transaction waiting(other);
            QFAIL("a second writer began while the first held the register");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.message(), busyMessage());
        }
        QVERIFY_THROWS_EXCEPTION(
            DatabaseError, other.execNative(QStringLiteral(
                               "UPDATE \"Empleados\" SET \"Nombre\" = 'OTRO' WHERE ide = 1")));
        holding.commit();
        // Once the first is done the second goes ahead.
        Transaction after(other);
        QCOMPARE(other.execNative(
                     QStringLiteral("UPDATE \"Empleados\" SET \"Nombre\" = 'OTRO' WHERE ide = 1")),
                 1);
        after.commit();
    }

    // Four copies save a thousand times each on a server: every acknowledged
    // save and its log row are there afterwards.
    void fourWritersLoseNothing() {
        // A file's readers starve behind a steady queue of writers (the reason
        // offices with several desks move to a server): fewer saves there.
        const int kTimes = testdb::engine() == Engine::PostgreSQL ? 1000 : 200;
        QProcess writers[4];
        for (int k = 0; k < 4; ++k)
            start(writers[k], {QStringLiteral("--escritor"), registro, QString::number(k + 1),
                               QString::number(kTimes)});
        QList<QStringList> acknowledged;
        for (QProcess& w : writers) {
            QVERIFY(w.waitForFinished(240000));
            QVERIFY2(w.exitStatus() == QProcess::NormalExit && w.exitCode() == 0,
                     w.readAllStandardError().constData());
            acknowledged << lines(w);
        }
        Connection conn;
        conn.Open(registro);
        Query log(&conn);
        log.setSQL(QStringLiteral("SELECT Usuario, Accion FROM Historial ORDER BY ide"));
        log.Open();
        QSet<QString> logged;
        for (int r = 0; r < log.RecordCount(); ++r) logged.insert(log.value(r, 1).toString());
        Query staff(&conn);
        staff.setSQL(QStringLiteral("SELECT ide, Nombre FROM Empleados ORDER BY ide"));
        staff.Open();
        for (int k = 0; k < 4; ++k) {
            // A busy refusal may turn a save away, but not most of them.
            QVERIFY2(acknowledged[k].size() > kTimes / 2, qPrintable(QString::number(k)));
            for (const QString& i : acknowledged[k])
                QVERIFY2(logged.contains(QStringLiteral("E%1 N%2").arg(k + 1).arg(i)),
                         qPrintable(i));
            QCOMPARE(staff.value(k, 1).toString(), QStringLiteral("N") + acknowledged[k].last());
        }
        int total = 0;
        for (const QStringList& a : acknowledged) total += int(a.size());
        QCOMPARE(log.RecordCount(), total);
    }
};

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--editor"))
        return editor(args[2], args[3].toInt(), args[4]);
    if (args.size() == 5 && args[1] == QLatin1String("--escritor"))
        return writer(args[2], args[3].toInt(), args[4].toInt());
    TstConcurrencia t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_concurrencia.moc"
