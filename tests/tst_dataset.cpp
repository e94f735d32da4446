// Dataset behaviour the screens rely on, over a real register on each engine.
#include <QTemporaryDir>
#include <QtTest>

#include "Connection.h"
#include "DataSet.h"
#include "KastrelTestDb.h"
#include "Transaction.h"

using namespace kastrel;

// Each test slot runs once for every engine row that initTestCase_data supplies, and init rebuilds
// the small register before every slot, so no test sees another's changes.
class TstDataSet : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString path;
    // This one Connection object is shared by all slots; init closes it and reopens it on the
    // freshly made register.
    Connection conn;

  private slots:
    void initTestCase_data() { testdb::engines(); }
    void init() {
        testdb::useEngine();
        // Closing first releases the previous slot's register before testdb::create writes a new
        // file at the same path.
        conn.Close();
        path = testdb::create(dir.filePath(QStringLiteral("t.db")), testdb::smallRegister());
        conn.Open(path);
    }

    void statesAndNotifications() {
        Table t(&conn, QStringLiteral("Empleados"));
        DataSource ds(&t);
        QList<DataSetState> seen;
        // Records the dataset's state at each notification; the expected list has only one Edit,
        // so the repeated Edit call sends nothing.
        ds.OnStateChange = [&] { seen << t.State(); };
        QCOMPARE(t.RecNo(), -1);
        t.Open();
        QCOMPARE(t.RecordCount(), 5);
        // After Open the cursor sits on the first row, counted from 1; -1 means there is no
        // current row.
        QCOMPARE(t.RecNo(), 1);
        t.Edit();
        t.Edit();  // already editing: nothing happens
        t.Cancel();
        t.Insert();
        // A row being inserted has no record number yet, so RecNo reads -1.
        QCOMPARE(t.RecNo(), -1);
        t.Cancel();
        t.Close();
        QCOMPARE(seen, (QList<DataSetState>{DataSetState::Browse, DataSetState::Edit,
                                            DataSetState::Browse, DataSetState::Insert,
                                            DataSetState::Browse, DataSetState::Inactive}));
    }

    void navigationAndEof() {
        Table t(&conn, QStringLiteral("Empleados"));
        t.Open();
        int n = 0;
        // Eof becomes true on the Next past the last row, which leaves RecNo at 5 rather than 6.
        for (t.First(); !t.Eof(); t.Next()) ++n;
        QCOMPARE(n, 5);
        QCOMPARE(t.RecNo(), 5);
        t.Prior();
        QCOMPARE(t.RecNo(), 4);
        t.First();
        // Prior on the first row sets Bof but does not move RecNo below 1.
        t.Prior();
        QVERIFY(t.Bof());
        QCOMPARE(t.RecNo(), 1);
    }

    void emptyTable() {
        conn.execNative(QStringLiteral("DELETE FROM \"Empleados\""));
        Table t(&conn, QStringLiteral("Empleados"));
        t.Open();
        // An open empty table has no current row (-1) and is at Eof at once.
        QCOMPARE(t.RecNo(), -1);
        QCOMPARE(t.RecordCount(), 0);
        QVERIFY(t.Eof());
        // Edit on an empty table starts a new row.
        t.Edit();
        QCOMPARE(t.State(), DataSetState::Insert);
        t.FieldByName(QStringLiteral("nombre")).setAsString(QStringLiteral("NUEVO"));
        t.Post();
        QCOMPARE(t.RecordCount(), 1);
        // The key is given by the register on save, so a positive IDE shows the new row got one;
        // the unset jefe reads false.
        QVERIFY(t.FieldByName(QStringLiteral("IDE")).AsInteger() > 0);
        QCOMPARE(t.FieldByName(QStringLiteral("jefe")).AsBoolean(), false);
    }

    void insertAtCurrentPosition() {
        Table t(&conn, QStringLiteral("Empleados"));
        t.Open();
        // Insert places the new row at the current position: after Post it is row 3, and the
        // former third row becomes row 4.
        t.setRecNo(3);
        t.Insert();
        t.FieldByName(QStringLiteral("Nombre")).setAsString(QStringLiteral("INSERTADO"));
        t.Post();
        QCOMPARE(t.RecNo(), 3);
        QCOMPARE(t.FieldByName(QStringLiteral("Nombre")).AsString(), QStringLiteral("INSERTADO"));
        t.Next();
        // ÑEMESIO follows the inserted row, so it was row 3 before the Insert.
        QCOMPARE(t.FieldByName(QStringLiteral("Nombre")).AsString(), QString::fromUtf8("ÑEMESIO"));
    }

    void abortKeepsEditsAndState() {
        Table t(&conn, QStringLiteral("Empleados"));
        t.Open();
        int after = 0;
        // An Abort thrown from BeforePost stops the save: the state stays Edit, the typed value
        // stays, and AfterPost is not called; once the handler is cleared, the same pending edit
        // saves.
        t.BeforePost = [](DataSet&) { throw Abort(); };
        t.AfterPost = [&](DataSet&) { ++after; };
        t.Edit();
        t.FieldByName(QStringLiteral("Nombre")).setAsString(QStringLiteral("CAMBIO"));
        QVERIFY_THROWS_EXCEPTION(Abort, t.Post());
        QCOMPARE(t.State(), DataSetState::Edit);
        QCOMPARE(t.FieldByName(QStringLiteral("Nombre")).AsString(), QStringLiteral("CAMBIO"));
        QCOMPARE(after, 0);
        t.BeforePost = nullptr;
        t.Post();
        QCOMPARE(after, 1);
        // A second table opened afresh reads the stored row, showing that the change reached the
        // register.
        Table again(&conn, QStringLiteral("Empleados"));
        again.Open();
        QCOMPARE(again.FieldByName(QStringLiteral("Nombre")).AsString(), QStringLiteral("CAMBIO"));
    }

    void refusedSaveWritesNothing() {
        Table t(&conn, QStringLiteral("Empleados"));
        t.Open();
        t.Edit();
        // 36 characters is one more than the column allows, and the refusal must name the limit of
        // 35.
        t.FieldByName(QStringLiteral("Nombre")).setAsString(QString(36, QLatin1Char('A')));
        try {
            t.Post();
            QFAIL("a 36-character name was stored");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("35")), qPrintable(e.message()));
        }
        // A refused save leaves the dataset in Edit, and Cancel brings back the stored value JOSÉ.
        QCOMPARE(t.State(), DataSetState::Edit);
        t.Cancel();
        QCOMPARE(t.FieldByName(QStringLiteral("Nombre")).AsString(), QString::fromUtf8("JOSÉ"));
    }

    // Each row gives the semicolon-separated field list, the values, the locate options and the
    // expected RecNo, where -1 means no match.
    void locate_data() {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("recNo");
        QTest::newRow("exact") << "Apaterno" << QVariantList{"NAVA"} << int(loNone) << 2;
        QTest::newRow("case counts without option")
            << "Apaterno" << QVariantList{"nava"} << int(loNone) << -1;
        QTest::newRow("case-blind accented")
            << "Apaterno" << QVariantList{QString::fromUtf8("ñúñez")} << int(loCaseInsensitive)
            << 3;
        QTest::newRow("leading part not enough")
            << "Apaterno" << QVariantList{"NAV"} << int(loNone) << -1;
        QTest::newRow("partial") << "Apaterno" << QVariantList{"NAV"} << int(loPartialKey) << 2;
        QTest::newRow("partial case-blind")
            << "nombre" << QVariantList{"ped"} << int(loPartialKey | loCaseInsensitive) << 4;
        QTest::newRow("two fields")
            << "Nombre;AMaterno" << QVariantList{"ANA", QString::fromUtf8("RÍOS")} << int(loNone)
            << 2;
        // A null AMaterno is matched by an empty string value.
        QTest::newRow("null reads as empty")
            << "Nombre;AMaterno" << QVariantList{QString::fromUtf8("ÑEMESIO"), ""} << int(loNone)
            << 3;
        QTest::newRow("by number") << "ide" << QVariantList{5} << int(loNone) << 5;
    }
    void locate() {
        QFETCH(QString, fields);
        QFETCH(QVariantList, values);
        QFETCH(int, options);
        QFETCH(int, recNo);
        Table t(&conn, QStringLiteral("Empleados"));
        t.Open();
        // Starting on row 1 lets the test check that a failed Locate leaves the cursor where it
        // was.
        t.setRecNo(1);
        const bool found = t.Locate(fields, values, options);
        QCOMPARE(found, recNo > 0);
        QCOMPARE(t.RecNo(), found ? recNo : 1);
    }

    void locatePostsAChangedRowAndDropsAnUnchangedOne() {
        Table t(&conn, QStringLiteral("Empleados"));
        t.Open();
        t.Edit();
        t.FieldByName(QStringLiteral("Nombre")).setAsString(QStringLiteral("JOSEFO"));
        // The edit has changed Nombre, so Locate saves it before moving and the dataset returns to
        // Browse.
        QVERIFY(t.Locate(QStringLiteral("ide"), 2));
        QCOMPARE(t.State(), DataSetState::Browse);
        t.Edit();
        // This edit changes nothing, so Locate just leaves it; reading row 1 afterwards shows the
        // earlier save of JOSEFO was kept.
        QVERIFY(t.Locate(QStringLiteral("ide"), 1));
        QCOMPARE(t.FieldByName(QStringLiteral("Nombre")).AsString(), QStringLiteral("JOSEFO"));
    }

    void lookupFieldsFollowTheKeyAndAreCut() {
        Table areas(&conn, QStringLiteral("CatAreas"));
        areas.Open();
        Table t(&conn, QStringLiteral("Empleados"));
        // Area is computed by matching Direccion against areas.ide and reading areas.Area, cut to
        // 50 characters.
        t.addLookupField(QStringLiteral("Area"), QStringLiteral("Direccion"), &areas,
                         QStringLiteral("ide"), QStringLiteral("Area"), 50);
        t.Open();
        // Field names are matched without regard to case.
        QCOMPARE(t.FieldByName(QStringLiteral("area")).AsString(), QStringLiteral("COMISIONADO"));
        t.setRecNo(3);
        // Row 3's area name comes back exactly 50 characters long, the limit given to
        // addLookupField.
        QCOMPARE(t.FieldByName(QStringLiteral("Area")).AsString().size(), 50);
        t.setRecNo(4);  // area 99 is not in the catalogue
        QCOMPARE(t.FieldByName(QStringLiteral("Area")).AsString(), QString());
        t.Edit();
        // Changing the key while editing updates the lookup at once, before any Post.
        t.FieldByName(QStringLiteral("Direccion")).setAsInteger(2);
        QCOMPARE(t.FieldByName(QStringLiteral("Area")).AsString(),
                 QString::fromUtf8("DIRECCIÓN DE ADMINISTRACIÓN"));
    }

    void joinRowEditGoesToItsOwnTable() {
        Query q(&conn);
        // The edited Elegido column belongs to Empleados, and the checks below show the save
        // reached only row 2 of that table.
        q.setSQL(QStringLiteral(
            "SELECT Empleados.ide, Empleados.Nombre, CatAreas.Area, Empleados.Elegido FROM "
            "Empleados "
            "LEFT JOIN CatAreas ON Empleados.Direccion = CatAreas.ide ORDER BY Empleados.ide"));
        q.Open();
        q.setRecNo(2);
        q.Edit();
        q.FieldByName(QStringLiteral("Elegido")).setAsBoolean(true);
        q.Post();
        QCOMPARE(q.FieldByName(QStringLiteral("Elegido")).AsBoolean(), true);
        Table t(&conn, QStringLiteral("Empleados"));
        t.Open();
        QVERIFY(t.Locate(QStringLiteral("ide"), 2));
        QCOMPARE(t.FieldByName(QStringLiteral("Elegido")).AsBoolean(), true);
        QVERIFY(t.Locate(QStringLiteral("ide"), 1));
        QCOMPARE(t.FieldByName(QStringLiteral("Elegido")).AsBoolean(), false);
    }

    void staticSnapshotUntilReopened() {
        Table a(&conn, QStringLiteral("CatPuestos"));
        Table b(&conn, QStringLiteral("CatPuestos"));
        a.Open();
        b.Open();
        a.Append();
        a.FieldByName(QStringLiteral("Puesto")).setAsString(QStringLiteral("NUEVO"));
        a.Post();
        // Opening takes a snapshot: b keeps its 3 rows after a appends, and it sees 4 only once it
        // is reopened.
        QCOMPARE(b.RecordCount(), 3);
        b.Close();
        b.Open();
        QCOMPARE(b.RecordCount(), 4);
    }

    // Two copies of the program on one file: the second's save of a row the
    // first changed (or deleted) since it was read is refused, writing nothing.
    void anotherCopysChangeIsNeverOverwritten() {
        // A second Connection on the same path gives theirs its own view of the register, apart
        // from conn.
        Connection other;
        other.Open(path);
        Table mine(&conn, QStringLiteral("Empleados"));
        Table theirs(&other, QStringLiteral("Empleados"));
        mine.Open();
        theirs.Open();
        theirs.Edit();
        theirs.FieldByName(QStringLiteral("Nombre")).setAsString(QStringLiteral("DE ELLOS"));
        theirs.Post();

        mine.Edit();
        mine.FieldByName(QStringLiteral("Nombre")).setAsString(QStringLiteral("MÍO"));
        // mine read Nombre before theirs saved it, so mine's save of Nombre is refused, and mine
        // stays in Edit.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, mine.Post());
        QCOMPARE(mine.State(), DataSetState::Edit);
        mine.Cancel();
        // A change to another column of the same row is not in conflict.
        mine.Edit();
        // Only jefe changes here, and the save is accepted although the row's Nombre changed after
        // mine read it.
        mine.FieldByName(QStringLiteral("jefe")).setAsBoolean(false);
        mine.Post();

        theirs.setRecNo(2);
        theirs.Delete();
        mine.setRecNo(2);
        mine.Edit();
        mine.FieldByName(QStringLiteral("Nombre")).setAsString(QStringLiteral("FANTASMA"));
        // theirs deleted row 2, so mine's save of its stale copy of that row is refused as well.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, mine.Post());

        Table check(&conn, QStringLiteral("Empleados"));
        check.Open();
        // Four rows remain after the delete, and row 1 holds theirs' Nombre together with mine's
        // jefe.
        QCOMPARE(check.RecordCount(), 4);
        QCOMPARE(check.FieldByName(QStringLiteral("Nombre")).AsString(),
                 QStringLiteral("DE ELLOS"));
        QCOMPARE(check.FieldByName(QStringLiteral("jefe")).AsBoolean(), false);
    }

    // A refused text reads the same on both engines, and the failed save
    // inside a transaction leaves it usable for the next one.
    void refusalKeepsTheTransactionUsable() {
        Table t(&conn, QStringLiteral("Empleados"));
        t.Open();
        Transaction tx(conn);
        t.Append();
        t.FieldByName(QStringLiteral("Nombre")).setAsString(QString(36, QLatin1Char('A')));
        try {
            t.Post();
            QFAIL("a 36-letter name was saved");
        } catch (const DatabaseError& e) {
            // The whole text is compared, so each engine must word the length refusal the same
            // way.
            QCOMPARE(e.message(), QStringLiteral("No se pudo guardar el registro: Nombre admite "
                                                 "como máximo 35 caracteres."));
        }
        // The same appended row, shortened to the 35-character limit, must save inside the same
        // transaction.
        t.FieldByName(QStringLiteral("Nombre")).setAsString(QString(35, QLatin1Char('A')));
        t.Post();
        tx.commit();
        Table check(&conn, QStringLiteral("Empleados"));
        check.Open();
        QCOMPARE(check.RecordCount(), 6);
        check.Last();
        QCOMPARE(check.FieldByName(QStringLiteral("Nombre")).AsString().size(), 35);
        // Size reports the column's declared length, and jefe's type reads as Boolean.
        QCOMPARE(check.FieldByName(QStringLiteral("Nombre")).Size(), 35);
        QCOMPARE(check.FieldByName(QStringLiteral("jefe")).DataType(), FieldType::Boolean);
    }

    // A commit never reports a save that did not happen, even after a failed
    // read inside the transaction (which spoils it on a server).
    void commitTellsTheTruthAfterAFailedRead() {
        bool committed = false;
        {
            Transaction tx(conn);
            conn.execNative(
                QStringLiteral("INSERT INTO \"CatPuestos\" (\"Puesto\") VALUES ('NUEVO')"));
            Query bad(&conn);
            bad.setSQL(QStringLiteral("SELECT Nada FROM Empleados"));
            // The failed read may spoil the open transaction, so commit may throw; either outcome
            // passes, provided the stored count agrees with what commit reported.
            QVERIFY_THROWS_EXCEPTION(DatabaseError, bad.Open());
            try {
                tx.commit();
                committed = true;
            } catch (const DatabaseError& e) {
                QVERIFY(!e.message().isEmpty());
            }
        }
        Query q(&conn);
        q.setSQL(QStringLiteral("SELECT Count(*) AS n FROM CatPuestos WHERE Puesto = 'NUEVO'"));
        q.Open();
        QCOMPARE(q.value(0, 0).toInt(), committed ? 1 : 0);
    }

    void deleteRunsItsEvents() {
        Table t(&conn, QStringLiteral("Empleados"));
        t.Open();
        QStringList order;
        // BeforeDelete sees the row still present (LAURA, the last row), while AfterDelete sees
        // the count already down to 4.
        t.BeforeDelete = [&](DataSet& d) {
            order << d.FieldByName(QStringLiteral("Nombre")).AsString();
        };
        t.AfterDelete = [&](DataSet& d) { order << QString::number(d.RecordCount()); };
        t.Last();
        t.Delete();
        QCOMPARE(order, (QStringList{QStringLiteral("LAURA"), QStringLiteral("4")}));
        // Deleting the last row leaves the cursor on the new last row, number 4.
        QCOMPARE(t.RecNo(), 4);
    }

    void queryReplacingTextClosesIt() {
        Query q(&conn);
        q.setSQL(QStringLiteral("SELECT ide FROM Empleados"));
        q.Open();
        QVERIFY(q.Active());
        // Setting new SQL on an open query closes it.
        q.setSQL(QStringLiteral("SELECT ide FROM CatAreas"));
        QVERIFY(!q.Active());
        q.Open();
        QCOMPARE(q.RecordCount(), 3);
        q.setSQL(QStringLiteral("update Empleados set Elegido = 1"));
        // ExecSQL returns the number of rows affected, here all 5 employees.
        QCOMPARE(q.ExecSQL(), 5);
    }

    void unreadableStatementIsADatabaseError() {
        Query q(&conn);
        q.setSQL(QStringLiteral("SELEC ide FROM"));
        // A failed Open throws DatabaseError and leaves the query inactive.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, q.Open());
        QVERIFY(!q.Active());
    }

    void longMemoStoredWhole() {
        // 567 copies of a non-ASCII character check that long text comes back whole and unchanged.
        const QString text(567, QChar(0x00D1));
        // The values in the list bind in order to the ? placeholders.
        conn.execNative(
            QStringLiteral(
                "INSERT INTO \"Historial\" (\"Fecha\", \"Usuario\", \"Accion\") VALUES (?, 1, ?)"),
            {QDateTime(QDate(2012, 4, 25), QTime(0, 0)), text});
        Table h(&conn, QStringLiteral("Historial"));
        h.Open();
        QCOMPARE(h.FieldByName(QStringLiteral("Accion")).AsString(), text);
        QCOMPARE(h.FieldByName(QStringLiteral("Fecha")).AsDateTime(),
                 QDateTime(QDate(2012, 4, 25), QTime(0, 0)));
    }
};

// QTEST_GUILESS_MAIN supplies a main that runs these slots without a widget application.
QTEST_GUILESS_MAIN(TstDataSet)
#include "tst_dataset.moc"
