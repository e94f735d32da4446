/*
 * Qt Test suite for the employee search window FBuscar and for sentenciaBuscar, which builds its
 * statement. Setting txtNombre re-runs QBuscar at once, so the tests check results right after
 * setText without pressing any button. The helper usar repeats what the employee screen does on
 * each use: it closes and reopens the query, then shows the window modally through
 * modales::ejecutar, runs a lambda while it is up and returns the result code. The window, its
 * typed text and the database are shared across slots, so most slots start by clearing or setting
 * the box.
 */
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "DataGrid.h"
#include "KastrelTestDb.h"
#include "Messages.h"
#include "Modales.h"
#include "Sentencias.h"
#include "UBuscar.h"
#include "Udm.h"
#include "Upass.h"
#include "Ventanas.h"

using namespace kastrel;

namespace {

// Besides the small register: a name that spans given name and surname, a
// surname with a quote and one with a percent-free underscore neighbour.
QString registro() {
    // With these three rows the unfiltered list has 8 employees, the count that busqueda and
    // primerUsoYResultados expect.
    return testdb::smallRegister() + QStringLiteral(
                                         ";INSERT INTO \"Empleados\" (\"Nombre\", \"Apaterno\", "
                                         "\"AMaterno\", \"Direccion\", \"Puesto\") VALUES "
                                         "('  JUAN ', 'PEREZ', 'LOPEZ', 1, 2),"
                                         "('PATRICK', 'O''BRIEN', 'KELLY', 2, 1),"
                                         "('RUTH', 'PARRA', 'SOTO', 2, 1)");
}

// Same approach as above, on the joined NombreCom column: rows are read by position and sorted so
// the check ignores row order.
QStringList nombres(DataSet& q) {
    QStringList out;
    const int f = q.FieldByName(QStringLiteral("NombreCom")).Index();
    for (int r = 0; r < q.RecordCount(); ++r) out << q.value(r, f).toString();
    out.sort();
    return out;
}

}  // namespace

class TestBuscar : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void sentencia();
    void busqueda_data();
    void busqueda();
    void primerUsoYResultados();
    void reabrirConservaTextoYReleeDatos();
    void aceptarConListaVacia();
    void rejilla();
    void cleanupTestCase();

  private:
    void teclear(const QString& t) { FBuscar->txtNombre->setText(t); }
    // The employee screen's part of each use: re-run the statement, show.
    int usar(const std::function<void()>& dentro) {
        // Closing before Open makes the query read the table again, so rows inserted since the
        // last use appear. reabrirConservaTextoYReleeDatos relies on this.
        FBuscar->QBuscar.Close();
        FBuscar->QBuscar.Open();
        // Result codes seen by the tests: 1 from BitBtn1 or Enter, 2 from closing the window, 8
        // from BitBtn2.
        return modales::ejecutar(FBuscar, dentro);
    }
};

void TestBuscar::initTestCase() {
    testdb::create(testdb::besideExecutable(), registro());
    QVERIFY(crearVentanas());
    QVERIFY(!FBuscar->QBuscar.Active());
    setFailureReporter([](const QString& t) { QFAIL(qPrintable(t)); });
}

void TestBuscar::cleanupTestCase() {
    setFailureReporter({});
    destruirVentanas();
}

void TestBuscar::sentencia() {
    // The typed text is wrapped in % for a LIKE, and a quote is doubled, so O'BRIEN becomes
    // '%O''BRIEN%'.
    QVERIFY(sentenciaBuscar(QStringLiteral("JUAN")).endsWith(QStringLiteral(" like '%JUAN%'")));
    QVERIFY(sentenciaBuscar(QStringLiteral("O'BRIEN")).endsWith(QStringLiteral("'%O''BRIEN%'")));
    // Even empty text yields a Where clause after the base statement.
    QVERIFY(
        sentenciaBuscar(QString()).startsWith(sentenciaBaseBuscar() + QStringLiteral(" Where (")));
}

void TestBuscar::busqueda_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QStringList>("esperados");
    const QString juan = QStringLiteral("JUAN PEREZ LOPEZ");
    // Lower-case input finds names stored in upper case.
    QTest::newRow("ez en minúsculas dentro de un apellido")
        << "ez"
        << QStringList{QStringLiteral("JOSÉ MUÑOZ LÓPEZ"), juan,
                       QStringLiteral("LAURA ÁLVAREZ ZAPATA"), QStringLiteral("ÑEMESIO ÑÚÑEZ ")};
    // "juan pe" spans the given name and the surname, so the match is made against the joined full
    // name.
    QTest::newRow("nombre y apellido") << "juan pe" << QStringList{juan};
    QTest::newRow("mayúsculas acentuadas")
        << QStringLiteral("ñúñez") << QStringList{QStringLiteral("ÑEMESIO ÑÚÑEZ ")};
    QTest::newRow("comilla") << "o'brien" << QStringList{QStringLiteral("PATRICK O'BRIEN KELLY")};
    // The quote stays part of the searched text, so the would-be OR condition matches no one.
    QTest::newRow("comilla que intenta otra condición") << "x' OR 'a'='a" << QStringList{};
    // A typed % acts as a wildcard: juan%lopez finds JUAN PEREZ LOPEZ.
    QTest::newRow("porcentaje tecleado") << "juan%lopez" << QStringList{juan};
    // An underscore matches any one character: p_r matches PER in PEREZ and PAR in PARRA.
    QTest::newRow("guion bajo") << "p_r" << QStringList{juan, QStringLiteral("RUTH PARRA SOTO")};
    QTest::newRow("sin coincidencias") << "zzz" << QStringList{};
}

void TestBuscar::busqueda() {
    QFETCH(QString, texto);
    QFETCH(QStringList, esperados);
    teclear(texto);
    QVERIFY(FBuscar->QBuscar.Active());
    QCOMPARE(nombres(FBuscar->QBuscar), esperados);
    QCOMPARE(FBuscar->JvDBUltimGrid1->model()->rowCount(), esperados.size());
    teclear(QString());
    // Clearing the box re-runs the search with no filter and brings back all 8 rows.
    QCOMPARE(FBuscar->QBuscar.RecordCount(), 8);
}

void TestBuscar::primerUsoYResultados() {
    teclear(QString());
    int filas = -1;
    bool foco = false;
    // Escape does nothing; Enter in the box is OK on the current row.
    const int r = usar([&] {
        filas = FBuscar->JvDBUltimGrid1->model()->rowCount();
        foco = QTest::qWaitForWindowActive(FBuscar) &&
               QApplication::focusWidget() == FBuscar->txtNombre;
        QTest::keyClick(FBuscar->txtNombre, Qt::Key_Escape);
        QVERIFY(FBuscar->isVisible());
        QTest::keyClicks(FBuscar->txtNombre, QStringLiteral("parra"));
        QTest::keyClick(FBuscar->txtNombre, Qt::Key_Return);
    });
    QCOMPARE(filas, 8);
    QVERIFY(foco);
    QCOMPARE(r, 1);
    QCOMPARE(FBuscar->QBuscar.FieldByName(QStringLiteral("NombreCom")).AsString(),
             QStringLiteral("RUTH PARRA SOTO"));
    // The three remaining ways out, each checked by the code it returns.
    QCOMPARE(usar([] { FBuscar->BitBtn2->click(); }), 8);
    QCOMPARE(usar([] { FBuscar->close(); }), 2);
    QCOMPARE(usar([] { FBuscar->BitBtn1->click(); }), 1);
}

void TestBuscar::reabrirConservaTextoYReleeDatos() {
    teclear(QStringLiteral("PAR"));
    QCOMPARE(FBuscar->QBuscar.RecordCount(), 1);
    // Left with the focus in the list; it comes back to the box.
    QCOMPARE(usar([] {
                 FBuscar->JvDBUltimGrid1->setFocus();
                 FBuscar->BitBtn2->click();
             }),
             8);
    // The row is inserted through the program's own connection between two uses, so only reopening
    // the query can show it.
    dm->Conector.ExecSQL(QStringLiteral(
        "INSERT INTO Empleados (Nombre, Apaterno, AMaterno) VALUES ('ROSA', 'PARDO', 'VEGA')"));
    QString texto;
    QStringList vistos;
    bool foco = false;
    usar([&] {
        texto = FBuscar->txtNombre->text();
        vistos = nombres(FBuscar->QBuscar);
        foco = QTest::qWaitForWindowActive(FBuscar) &&
               QApplication::focusWidget() == FBuscar->txtNombre;
        FBuscar->BitBtn2->click();
    });
    QCOMPARE(texto, QStringLiteral("PAR"));
    QCOMPARE(vistos,
             (QStringList{QStringLiteral("ROSA PARDO VEGA"), QStringLiteral("RUTH PARRA SOTO")}));
    QVERIFY(foco);
    // Removing ROSA keeps the later tests at 8 employees.
    dm->Conector.ExecSQL(QStringLiteral("DELETE FROM Empleados WHERE Nombre = 'ROSA'"));
}

// What the employee screen reads after an OK on an empty list: no row, an
// identifier of 0 that names no employee.
void TestBuscar::aceptarConListaVacia() {
    teclear(QStringLiteral("NADIE SE LLAMA ASÍ"));
    QCOMPARE(usar([] { FBuscar->BitBtn1->click(); }), 1);
    QCOMPARE(FBuscar->QBuscar.RecordCount(), 0);
    // With no row, the ide field reads 0.
    QCOMPARE(FBuscar->QBuscar.FieldByName(QStringLiteral("ide")).AsInteger(), 0);
    teclear(QString());
}

void TestBuscar::rejilla() {
    teclear(QString());
    auto* g = FBuscar->JvDBUltimGrid1;
    const QStringList titulos{QStringLiteral("ID"), QStringLiteral("Empleado"),
                              QStringLiteral("Puesto"), QStringLiteral("Area")};
    // Column widths in pixels, matched one by one to the titles above.
    const int anchos[] = {30, 220, 152, 250};
    QCOMPARE(g->model()->columnCount(), 4);
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(g->model()->headerData(c, Qt::Horizontal).toString(), titulos[c]);
        QCOMPARE(g->columnWidth(c), anchos[c]);
    }
    QVERIFY(!(g->model()->flags(g->model()->index(0, 1)) & Qt::ItemIsEditable));
    // A post or area missing from its catalogue shows empty.
    teclear(QStringLiteral("OCHOA"));
    QCOMPARE(g->model()->index(0, 3).data().toString(), QString());
    QCOMPARE(g->model()->index(0, 2).data().toString(), QStringLiteral("ANALISTA"));
    QCOMPARE(FBuscar->BitBtn1->accessibleName(), QStringLiteral("Aceptar"));
    QCOMPARE(FBuscar->txtNombre->accessibleName(), QStringLiteral("Buscar:"));
}

QTEST_MAIN(TestBuscar)
#include "tst_buscar.moc"
