// The selection screen: marking a batch among the candidates and narrowing
// the issue screen's list to it.
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "DataGrid.h"
#include "KastrelTestDb.h"
#include "Messages.h"
#include "Modales.h"
#include "UElegir.h"
#include "UPrincipal.h"
#include "UReportes.h"
#include "Udm.h"
#include "Upass.h"
#include "Ventanas.h"

using namespace kastrel;
using testdb::ides;

class TstElegir : public QObject {
    Q_OBJECT
    QStringList failures;

    QList<int> markedInDatabase() {
        Query q(&dm->Conector);
        q.setSQL(QStringLiteral("SELECT ide FROM Empleados WHERE Elegido ORDER BY ide"));
        q.Open();
        return ides(q);
    }

    // Opens the selection screen from the issue screen, runs `steps` on it,
    // then presses `last` ("Filtrar" or "Salir").
    void select(const std::function<void()>& steps, QPushButton* TFElegir::*last) {
        QVERIFY(modales::siguiente([] { QTest::mouseClick(Form1->SpeedButton1, Qt::LeftButton); },
                                   [&](QWidget* w) {
                                       if (w == FElegir) steps();
                                       if (FElegir->isVisible())
                                           QTest::mouseClick(FElegir->*last, Qt::LeftButton);
                                       if (w->isVisible()) w->close();
                                   }));
        QVERIFY(!FElegir->isVisible());
    }

    // Ticks or clears Elegido on a row as a click on the grid's tick box does.
    static void tick(int row, bool on) {
        DataSetModel* m = FElegir->JvDBUltimGrid1->dataModel();
        m->setData(m->index(row, 4), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }

    void searchServices() {
        Form1->CBDireccion->setChecked(false);
        Form1->CBNombre->setChecked(false);
        Form1->CBJefes->setChecked(false);
        Form1->CBTipoPuesto->setCurrentText(QStringLiteral("SERVICIOS"));
        Form1->BitBtn2Click();
    }

  private slots:
    void initTestCase() {
        setFailureReporter([this](const QString& t) { failures << t; });
        testdb::create(testdb::besideExecutable(),
                       testdb::fixture(QStringLiteral("candidatos.sql")));
        QVERIFY(crearVentanas());
        Form1->show();
    }

    void init() {
        failures.clear();
        dm->Conector.ExecSQL(QStringLiteral("UPDATE Empleados SET Elegido = 0"));
    }
    void cleanup() { QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n'))); }

    void gridAsDescribed() {
        searchServices();
        select([] {}, &TFElegir::BitBtn2);
        DataSetModel* m = FElegir->JvDBUltimGrid1->dataModel();
        QStringList titles;
        for (int c = 0; c < m->columnCount(); ++c)
            titles << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        QCOMPARE(titles,
                 QStringList({"ide", "Nombre", "Apaterno", "AMaterno", "Elegido", "Puesto",
                              "TipoPuesto", "Area", "Encargado", "PuestoEnc", "Dependencia"}));
        QCOMPARE(FElegir->JvDBUltimGrid1->columnWidth(4), 65);
        QVERIFY(m->flags(m->index(0, 4)) & Qt::ItemIsUserCheckable);
        QCOMPARE(FElegir->QElegir.SQL(), Form1->QConsultas.SQL());
        QCOMPARE(FElegir->BitBtn1->nextInFocusChain(), static_cast<QWidget*>(FElegir->BitBtn2));
    }

    // Select all, filter, filter again from the filtered list; then clear
    // all and filter: nothing left.
    void walksAndFilter() {
        searchServices();
        const QList<int> all = ides(Form1->QConsultas);
        QCOMPARE(all.size(), 6);
        select([] { QTest::mouseClick(FElegir->BitBtn3, Qt::LeftButton); }, &TFElegir::BitBtn1);
        QVERIFY(FElegir->QElegir.Eof());
        QList<int> sorted = all;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(markedInDatabase(), sorted);
        QCOMPARE(ides(Form1->QConsultas), all);
        const QString filtered = Form1->QConsultas.SQL();
        QVERIFY(filtered.endsWith(QStringLiteral(
            " AND (Empleados.Elegido) Order by Empleados.Apaterno, Empleados.Amaterno")));

        select([] {}, &TFElegir::BitBtn1);
        QCOMPARE(Form1->QConsultas.SQL(), filtered);
        QCOMPARE(ides(Form1->QConsultas), all);

        select([] { QTest::mouseClick(FElegir->BitBtn4, Qt::LeftButton); }, &TFElegir::BitBtn1);
        QCOMPARE(markedInDatabase(), QList<int>());
        QVERIFY(Form1->QConsultas.Active());
        QCOMPARE(Form1->QConsultas.RecordCount(), 0);

        // A walk over no rows changes nothing.
        select([] { QTest::mouseClick(FElegir->BitBtn3, Qt::LeftButton); }, &TFElegir::BitBtn2);
        QCOMPARE(markedInDatabase(), QList<int>());
    }

    // Another copy marked the third row after this list was read: the walk
    // stops there with the database's refusal, the rows before it stored.
    void walkStopsAtARowChangedElsewhere() {
        searchServices();
        QStringList seen;
        select(
            [&] {
                dm->Conector.ExecSQL(
                    QStringLiteral("UPDATE Empleados SET Elegido = 1 WHERE ide = 1"));
                QTest::mouseClick(FElegir->BitBtn3, Qt::LeftButton);
                seen = failures;
                failures.clear();
                FElegir->QElegir.Cancel();
            },
            &TFElegir::BitBtn2);
        QCOMPARE(seen.size(), 1);
        QVERIFY2(seen.first().contains(QStringLiteral("vuelva a abrir")), qPrintable(seen.first()));
        QCOMPARE(FElegir->QElegir.RecNo(), 3);
        QCOMPARE(markedInDatabase(), QList<int>({1, 6, 9}));
    }

    // The walk fails on its third row and the COMMIT that would keep the
    // rows before it fails too: the user still sees why the walk stopped.
    void walkErrorOutlivesARefusedCommit() {
        // The refusals are made with the file engine's triggers and deferred keys.
        if (dm->Conector.engine() == Engine::PostgreSQL)
            QSKIP("Rechazos hechos con disparadores del motor de archivo");
        searchServices();
        Connection& c = dm->Conector;
        c.execNative(QStringLiteral("PRAGMA foreign_keys = ON"));
        c.execNative(
            QStringLiteral("CREATE TABLE Hija (padre INTEGER REFERENCES CatAreas(ide) "
                           "DEFERRABLE INITIALLY DEFERRED)"));
        c.execNative(
            QStringLiteral("CREATE TRIGGER huerfana AFTER UPDATE OF Elegido ON Empleados "
                           "BEGIN INSERT INTO Hija VALUES (999); END"));
        QStringList seen;
        select(
            [&] {
                FElegir->QElegir.setRecNo(3);
                const int tercera = FElegir->QElegir.FieldByName(QStringLiteral("ide")).AsInteger();
                c.execNative(QStringLiteral("CREATE TRIGGER rechazo BEFORE UPDATE OF Elegido ON "
                                            "Empleados WHEN new.ide = %1 BEGIN SELECT "
                                            "RAISE(ABORT, 'fila rechazada'); END")
                                 .arg(tercera));
                QTest::mouseClick(FElegir->BitBtn3, Qt::LeftButton);
                seen = failures;
                failures.clear();
                FElegir->QElegir.Cancel();
            },
            &TFElegir::BitBtn2);
        c.execNative(QStringLiteral("DROP TRIGGER rechazo"));
        c.execNative(QStringLiteral("DROP TRIGGER huerfana"));
        c.execNative(QStringLiteral("DROP TABLE Hija"));
        c.execNative(QStringLiteral("PRAGMA foreign_keys = OFF"));
        QCOMPARE(seen.size(), 1);
        QVERIFY2(seen.first().contains(QStringLiteral("fila rechazada")), qPrintable(seen.first()));
        QCOMPARE(c.transactionDepth(), 0);
    }

    // A tick still pending on the current row counts, also when leaving by
    // "Salir", which keeps the marks but leaves the list as it was.
    void ticksAndLeaving() {
        searchServices();
        select([] { tick(1, true); }, &TFElegir::BitBtn2);
        QCOMPARE(markedInDatabase(), QList<int>{6});
        QCOMPARE(ides(Form1->QConsultas).size(), 6);

        select(
            [] {
                tick(0, true);
                tick(3, true);  // still pending when "Filtrar" is pressed
                QCOMPARE(FElegir->QElegir.State(), DataSetState::Edit);
            },
            &TFElegir::BitBtn1);
        QCOMPARE(ides(Form1->QConsultas), QList<int>({9, 6, 7}));
        QCOMPARE(markedInDatabase(), QList<int>({6, 7, 9}));
    }

    // Before any search the list is every employee; the filter still lists
    // exactly the marked ones.
    void filterOfTheInitialList() {
        Form1->QConsultas.setSQL(sentenciaInicialCandidatos());
        select(
            [] {
                QVERIFY(FElegir->QElegir.Locate(QStringLiteral("ide"), 5));
                tick(FElegir->QElegir.RecNo() - 1, true);
                QVERIFY(FElegir->QElegir.Locate(QStringLiteral("ide"), 3));
                tick(FElegir->QElegir.RecNo() - 1, true);
            },
            &TFElegir::BitBtn1);
        QList<int> got = ides(Form1->QConsultas);
        std::sort(got.begin(), got.end());
        QCOMPARE(got, QList<int>({3, 5}));
    }

    void locateByGivenName_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("ide");
        QTest::newRow("comienzo, minúsculas") << "mar" << 6;
        QTest::newRow("nombre completo") << "OMAR" << 9;
        QTest::newRow("un apellido no se busca") << "garza" << 1;
        QTest::newRow("en medio no") << "ARTA" << 1;
    }
    void locateByGivenName() {
        QFETCH(QString, typed);
        QFETCH(int, ide);
        searchServices();
        int landed = 0;
        select(
            [&] {
                FElegir->QElegir.Locate(QStringLiteral("ide"), 1);
                QTest::keyClicks(FElegir->Edit1, typed);
                landed = int(FElegir->QElegir.FieldByName(QStringLiteral("ide")).AsInteger());
                FElegir->Edit1->clear();
            },
            &TFElegir::BitBtn2);
        QCOMPARE(landed, ide);
    }

    // A walk takes a dated copy of the register first only when the settings
    // file beside the program asks for one.
    void walkBacksUpWhenAsked_data() {
        QTest::addColumn<QString>("respaldo");
        QTest::addColumn<int>("copias");
        QTest::newRow("no settings file") << QString() << 0;
        QTest::newRow("automatico=no") << "no" << 0;
        QTest::newRow("automatico=si") << "si" << 1;
    }
    void walkBacksUpWhenAsked() {
        QFETCH(QString, respaldo);
        QFETCH(int, copias);
        // A copy beside the program is made of a file register only.
        if (dm->Conector.engine() == Engine::PostgreSQL)
            QSKIP("Respaldo de un registro de archivo");
        const QDir carpeta(QCoreApplication::applicationDirPath());
        const QString ajustes = carpeta.filePath(QStringLiteral("Kastrelia.conf"));
        const QStringList antes = carpeta.entryList({QStringLiteral("Kastrelia-auto-*.db")});
        if (!respaldo.isNull()) {
            QFile f(ajustes);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral("[registro]\nmotor=sqlite\narchivo=Kastrelia.db\n"
                                   "[respaldo]\nautomatico=%1\n")
                        .arg(respaldo)
                        .toUtf8());
        }
        searchServices();
        select([] { QTest::mouseClick(FElegir->BitBtn3, Qt::LeftButton); }, &TFElegir::BitBtn2);
        QFile::remove(ajustes);
        QStringList nuevas = carpeta.entryList({QStringLiteral("Kastrelia-auto-*.db")});
        for (const QString& a : antes) nuevas.removeAll(a);
        QCOMPARE(nuevas.size(), copias);
        QCOMPARE(markedInDatabase().size(), 6);
        // The copy is the register as it was before the walk: nothing marked.
        for (const QString& copia : nuevas) {
            Connection c;
            c.Open(carpeta.filePath(copia));
            int marcados = -1;
            c.forEachRow(QStringLiteral("SELECT count(*) FROM Empleados WHERE Elegido"), {},
                         [&](const std::vector<QVariant>& f) { marcados = f[0].toInt(); });
            QCOMPARE(marcados, 0);
            c.Close();
            QFile::remove(carpeta.filePath(copia));
        }
    }

    void cleanupTestCase() {
        Form1->hide();
        destruirVentanas();
    }
};

QTEST_MAIN(TstElegir)
#include "tst_elegir.moc"
