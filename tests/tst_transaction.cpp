// The transaction object on a real SQLite file: what commit keeps, what
// destruction undoes, and how a nested one stays within its own part.

#include <QtTest>

#include "Connection.h"
#include "DataSet.h"
#include "DatabaseError.h"
#include "KastrelTestDb.h"
#include "Transaction.h"

using namespace kastrel;

// Each test gets a new temporary file in init, and cleanup requires depth 0, so every Transaction
// must have closed its level by the end of its test.
class TstTransaction : public QObject {
    Q_OBJECT
    std::unique_ptr<testdb::TempDatabase> db;
    Connection conn;

    // The connection is a parameter so a second connection can read the file.
    QStringList areas(Connection& c) {
        Query q(&c);
        q.setSQL(QStringLiteral("SELECT Area FROM CatAreas ORDER BY Area"));
        q.Open();
        QStringList out;
        for (q.First(); !q.Eof(); q.Next()) out << q.FieldByName(QStringLiteral("Area")).AsString();
        return out;
    }
    void add(const char* area) {
        conn.execNative(QStringLiteral("INSERT INTO CatAreas (Area) VALUES (?)"),
                        {QString::fromLatin1(area)});
    }

  private slots:
    void init() {
        // The connection is closed before the old temporary database is replaced and destroyed.
        conn.Close();
        db = std::make_unique<testdb::TempDatabase>();
        conn.Open(db->path());
    }
    void cleanup() { QCOMPARE(conn.transactionDepth(), 0); }

    void commitKeepsDestructionUndoes() {
        {
            Transaction tx(conn);
            add("A");
            tx.commit();
        }
        {
            Transaction tx(conn);
            add("B");
        }
        // What another copy of the program reads: the file itself.
        Connection other;
        other.Open(db->path());
        // Only A reached the file; B's transaction was destroyed without commit.
        QCOMPARE(areas(other), QStringList{"A"});
    }

    void nestedRollbackUndoesOnlyItsPart() {
        {
            Transaction outer(conn);
            add("A");
            {
                Transaction inner(conn);
                // A second Transaction on a connection that already has one reports itself nested.
                QVERIFY(inner.nested());
                add("B");
            }
            {
                Transaction inner(conn);
                add("C");
                inner.commit();
            }
            add("D");
            outer.commit();
        }
        // B was undone when its inner object was destroyed; C survived through its own commit and
        // then the outer one.
        QCOMPARE(areas(conn), QStringList({"A", "C", "D"}));
    }

    void outerRollbackUndoesCommittedInner() {
        {
            Transaction outer(conn);
            Transaction inner(conn);
            add("A");
            inner.commit();
        }
        // The inner commit is lost because the outer transaction was destroyed without committing.
        QCOMPARE(areas(conn), QStringList());
    }

    // A refused COMMIT throws and leaves the work to the destructor, which
    // undoes it; a second commit is refused too.
    void refusedCommitRollsBack() {
        // With deferred checking, the broken reference is only refused at COMMIT.
        conn.execNative(QStringLiteral("PRAGMA foreign_keys = ON"));
        conn.execNative(
            QStringLiteral("CREATE TABLE Hija (padre INTEGER REFERENCES CatAreas(ide) "
                           "DEFERRABLE INITIALLY DEFERRED)"));
        {
            Transaction tx(conn);
            add("A");
            // No CatAreas row has ide 999.
            conn.execNative(QStringLiteral("INSERT INTO Hija VALUES (999)"));
            QVERIFY_THROWS_EXCEPTION(DatabaseError, tx.commit());
        }
        QCOMPARE(areas(conn), QStringList());
        Transaction tx(conn);
        // After the rollback a new transaction commits normally; committing the same object again
        // is refused.
        tx.commit();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, tx.commit());
    }
};

QTEST_GUILESS_MAIN(TstTransaction)
#include "tst_transaction.moc"
