/*
 * Qt Test suite for the log window FBitacora, driven as a user would drive it. initTestCase writes
 * a test database beside the executable with extra Historial rows, then builds the program's
 * windows once. Each slot picks a day in DateTimePicker1, presses BitBtn1 and checks the dataset
 * QHistorial, the grid and the detail fields bound to it. All slots share that one window and
 * dataset, and Qt Test runs them in declaration order, so each starts from whatever the previous
 * one left. calendarioLegible is declared last and so runs after the search tests.
 */
#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "DataControls.h"
#include "DataGrid.h"
#include "KastrelTestDb.h"
#include "Legible.h"
#include "Messages.h"
#include "Sentencias.h"
#include "Theme.h"
#include "UBitacora.h"
#include "Udm.h"
#include "Upass.h"
#include "Ventanas.h"

using namespace kastrel;

namespace {

// Log rows on days whose day and month swap into each other (3 April and
// 4 March), on 25 April, and one by a user deleted since (ide 7).
QString registro() {
    // The added rows are appended after a semicolon so they run as one script after the small
    // register. Usuario holds user ide values: the detail test expects names for 1 and 2 and an
    // empty text for 7.
    return testdb::smallRegister() +
           QStringLiteral(
               ";INSERT INTO \"Historial\" (\"Fecha\", \"Usuario\", \"Accion\") VALUES "
               "('2012-04-03 00:00:00', 1, 'Se modificó a JOSÉ MUÑOZ LÓPEZ'),"
               "('2012-04-03 00:00:00', 2, 'Se modificó a ANA NAVA RÍOS'),"
               "('2012-04-03 00:00:00', 7, 'Se eliminó a PEDRO OCHOA GARCÍA'),"
               "('2012-03-04 00:00:00', 1, 'Un día de marzo'),"
               "('2012-04-25 00:00:00', 2, 'Se agregó a LAURA ÁLVAREZ ZAPATA'),"
               "('2012-04-26 00:00:00', 1, 'Al día siguiente')");
}

// Rows are read by position and then sorted, so the check does not depend on the order the query
// returns them in. The expected lists in unDia_data are written already sorted to match.
QStringList acciones(DataSet& q) {
    QStringList out;
    const int f = q.FieldByName(QStringLiteral("Accion")).Index();
    for (int r = 0; r < q.RecordCount(); ++r) out << q.value(r, f).toString();
    out.sort();
    return out;
}

}  // namespace

class TestBitacora : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void alAbrir();
    void unDia_data();
    void unDia();
    void detalleSigueALaFilaYUsuarioBorrado();
    void cerrarVaciaYConservaLaFecha();
    void calendarioLegible();
    void cleanupTestCase();
};

// The database must exist before crearVentanas builds the windows that are tested against it.
void TestBitacora::initTestCase() {
    testdb::create(testdb::besideExecutable(), registro());
    aplicarTemaSky(*qApp);  // the program's own look, as at start-up
    QVERIFY(crearVentanas());
    // Any message given to the failure reporter fails the running test; cleanupTestCase clears the
    // reporter before the windows are destroyed.
    setFailureReporter([](const QString& t) { QFAIL(qPrintable(t)); });
}

// The month and year on the picker's calendar bar can be read (the general
// button look once drew them white on white).
void TestBitacora::calendarioLegible() {
    FBitacora->show();
    // The calendar pop-up is shown on its own so that its bar buttons are laid out and can be
    // grabbed.
    QCalendarWidget* cal = FBitacora->DateTimePicker1->calendarWidget();
    cal->show();
    for (const char* name : {"qt_calendar_monthbutton", "qt_calendar_yearbutton"}) {
        auto* b = cal->findChild<QToolButton*>(QLatin1String(name));
        QVERIFY2(b, name);
        // Three pixels are trimmed from each side so that the button's frame is not counted as
        // text.
        const QImage inner = b->grab().toImage().copy(b->rect().adjusted(3, 3, -3, -3));
        // Legible text needs more than 20 marcas reported by legible::medir.
        QVERIFY2(legible::medir(inner).marcas > 20, name);
    }
    cal->hide();
    FBitacora->close();
}

void TestBitacora::cleanupTestCase() {
    setFailureReporter({});
    destruirVentanas();
}

void TestBitacora::alAbrir() {
    FBitacora->show();
    QCOMPARE(FBitacora->DateTimePicker1->date(), QDate(2012, 4, 25));
    // Opening runs no search: the query stays inactive and the grid and detail are empty until
    // BitBtn1 is pressed.
    QVERIFY(!FBitacora->QHistorial.Active());
    QCOMPARE(FBitacora->JvDBUltimGrid1->model()->rowCount(), 0);
    QVERIFY(FBitacora->DBRichEdit1->toPlainText().isEmpty());
    QVERIFY(FBitacora->DBRichEdit1->isReadOnly());
    // The accessible names are checked here because screen readers rely on them.
    QCOMPARE(FBitacora->BitBtn1->accessibleName(), QStringLiteral("Buscar..."));
    QCOMPARE(FBitacora->DateTimePicker1->accessibleName(), QStringLiteral("Buscar por Fecha"));
}

void TestBitacora::unDia_data() {
    QTest::addColumn<QDate>("dia");
    QTest::addColumn<QStringList>("esperadas");
    QTest::newRow("3 de abril, no el 4 de marzo")
        << QDate(2012, 4, 3)
        << QStringList{QStringLiteral("Se eliminó a PEDRO OCHOA GARCÍA"),
                       QStringLiteral("Se modificó a ANA NAVA RÍOS"),
                       QStringLiteral("Se modificó a JOSÉ MUÑOZ LÓPEZ")};
    QTest::newRow("4 de marzo") << QDate(2012, 3, 4)
                                << QStringList{QStringLiteral("Un día de marzo")};
    QTest::newRow("25 de abril") << QDate(2012, 4, 25)
                                 << QStringList{QStringLiteral("Se agregó a LAURA ÁLVAREZ ZAPATA")};
    // A day with no log rows must leave the grid, the rich edit and the user text all empty.
    QTest::newRow("día sin acciones") << QDate(2012, 4, 24) << QStringList{};
}

void TestBitacora::unDia() {
    QFETCH(QDate, dia);
    QFETCH(QStringList, esperadas);
    // The date goes into the statement in ISO form between # marks, e.g. #2012-04-03#. That form
    // cannot be read as 4 March.
    QVERIFY(sentenciaBitacora(dia).endsWith(
        QStringLiteral("ide  Where Historial.fecha = #%1#").arg(dia.toString(Qt::ISODate))));
    FBitacora->DateTimePicker1->setDate(dia);
    FBitacora->BitBtn1->click();
    QCOMPARE(acciones(FBitacora->QHistorial), esperadas);
    auto* g = FBitacora->JvDBUltimGrid1;
    QCOMPARE(g->model()->rowCount(), esperadas.size());
    if (esperadas.isEmpty()) {
        QVERIFY(FBitacora->DBRichEdit1->toPlainText().isEmpty());
        QVERIFY(FBitacora->DBText1->text().isEmpty());
        return;
    }
    QCOMPARE(g->model()->headerData(0, Qt::Horizontal).toString().toLower(),
             QStringLiteral("fecha"));
    // The first column shows the day as dd/MM/yyyy, e.g. 03/04/2012 for 3 April.
    QCOMPARE(g->model()->index(0, 0).data().toString(), dia.toString(QStringLiteral("dd/MM/yyyy")));
    // An audit trail: no cell takes typing.
    for (int c = 0; c < 3; ++c)
        QVERIFY(!(g->model()->flags(g->model()->index(0, c)) & Qt::ItemIsEditable));
}

void TestBitacora::detalleSigueALaFilaYUsuarioBorrado() {
    FBitacora->DateTimePicker1->setDate(QDate(2012, 4, 3));
    FBitacora->BitBtn1->click();
    auto& q = FBitacora->QHistorial;
    // After a search the first record is current; RecNo counts from 1.
    QCOMPARE(q.RecNo(), 1);
    auto* g = FBitacora->JvDBUltimGrid1;
    for (int r = 0; r < q.RecordCount(); ++r) {
        g->setCurrentIndex(g->model()->index(r, 1));
        // Selecting grid row r makes record r+1 current, and the rich edit then shows that
        // record's Accion.
        QCOMPARE(q.RecNo(), r + 1);
        const QString accion = q.FieldByName(QStringLiteral("Accion")).AsString();
        QCOMPARE(FBitacora->DBRichEdit1->toPlainText(), accion);
        // PEDRO's row was logged by user 7, who has no user row, so the user text is expected to
        // be empty.
        const QString esperado = accion.contains(QStringLiteral("PEDRO")) ? QString()
                                 : accion.contains(QStringLiteral("ANA")) ? QStringLiteral("Lucía")
                                                                          : QStringLiteral("admin");
        QCOMPARE(FBitacora->DBText1->text(), esperado);
    }
}

void TestBitacora::cerrarVaciaYConservaLaFecha() {
    FBitacora->DateTimePicker1->setDate(QDate(2012, 4, 26));
    FBitacora->BitBtn1->click();
    QCOMPARE(FBitacora->QHistorial.RecordCount(), 1);
    FBitacora->close();  // the close box takes the same way
    // Closing deactivates the query, so reopening shows an empty grid while the picker keeps the
    // day.
    QVERIFY(!FBitacora->QHistorial.Active());
    FBitacora->show();
    QCOMPARE(FBitacora->JvDBUltimGrid1->model()->rowCount(), 0);
    QCOMPARE(FBitacora->DateTimePicker1->date(), QDate(2012, 4, 26));
    FBitacora->BitBtn1->click();
    QVERIFY(FBitacora->QHistorial.Active());
    // BitBtn2 both deactivates the query and hides the window.
    FBitacora->BitBtn2->click();
    QVERIFY(!FBitacora->QHistorial.Active());
    QVERIFY(!FBitacora->isVisible());
}

QTEST_MAIN(TestBitacora)
#include "tst_bitacora.moc"
