/*
 * Qt Test suite for the catalogue window FCatalogos, which edits either the areas table or the
 * posts table through one dataset, Tcomodin. prepararAreas and prepararPuestos switch that table,
 * relabel and show or hide the controls, and rebind the edits to the table's fields. Tests type
 * with teclado::teclear and press the NavBar buttons. They then read the stored values through
 * leer, which opens its own connection to the database file. The window and database are shared
 * across slots, so rows saved in one slot stay for the next.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "DataControls.h"
#include "DataGrid.h"
#include "KastrelTestDb.h"
#include "Messages.h"
#include "NavBar.h"
#include "Teclado.h"
#include "UCatalogos.h"
#include "Udm.h"
#include "Upass.h"
#include "Ventanas.h"

using namespace kastrel;

namespace {

// Collects every column header of the grid in column order.
QStringList titulos(DBGrid* g) {
    QStringList t;
    for (int c = 0; c < g->model()->columnCount(); ++c)
        t << g->model()->headerData(c, Qt::Horizontal).toString();
    return t;
}

// Returns the first column of the first row, or "<ninguno>" when the query finds no row. Each call
// opens a fresh Connection on the test database file.
QString leer(const QString& sql) {
    Connection c;
    c.Open(testdb::besideExecutable());
    Statement st(c, sql);
    return st.step() ? st.string(0) : QStringLiteral("<ninguno>");
}

}  // namespace

class TestCatalogos : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void modos_data();
    void modos();
    void mayusculasEnAreas();
    void mayusculasYTipoLibreEnPuestos();
    void salirNoGuardaLoPendiente();
    void cleanupTestCase();

  private:
    // The navigation bar whose buttons drive Tcomodin.
    NavBar* bar() { return FCatalogos->Panel1; }
};

void TestCatalogos::initTestCase() {
    testdb::create(testdb::besideExecutable(), testdb::smallRegister());
    QVERIFY(crearVentanas());
    QVERIFY(!FCatalogos->Tcomodin.Active());
    setFailureReporter([](const QString& t) { QFAIL(qPrintable(t)); });
}

void TestCatalogos::cleanupTestCase() {
    setFailureReporter({});
    destruirVentanas();
}

void TestCatalogos::modos_data() {
    QTest::addColumn<bool>("areasPrimero");
    // Both orders are run, so neither switch depends on state that the other mode left behind.
    QTest::newRow("puestos después de áreas") << true;
    QTest::newRow("áreas después de puestos") << false;
}

// Each mode after the other: which controls show and which columns they edit.
void TestCatalogos::modos() {
    QFETCH(bool, areasPrimero);
    auto* f = FCatalogos;
    auto areas = [&] {
        f->prepararAreas();
        QCOMPARE(f->Tcomodin.TableName(), QStringLiteral("CatAreas"));
        QCOMPARE(f->Label1->text(), QStringLiteral("Área"));
        QCOMPARE(f->Label2->text(), QStringLiteral("Encargado"));
        QCOMPARE(f->Label3->text(), QStringLiteral("Puesto"));
        QVERIFY(!f->Label2->isHidden() && !f->Label3->isHidden());
        QVERIFY(!f->DBEdit2->isHidden() && !f->DBEdit3->isHidden());
        QVERIFY(f->DBComboBox1->isHidden());
        QCOMPARE(f->DBEdit1->fieldLink().fieldName(), QStringLiteral("Area"));
        QCOMPARE(f->DBEdit2->fieldLink().fieldName(), QStringLiteral("Encargado"));
        QCOMPARE(f->DBEdit3->fieldLink().fieldName(), QStringLiteral("PuestoEnc"));
        // After the switch the first area is current and its values fill the edits.
        QCOMPARE(f->DBEdit1->text(), QStringLiteral("COMISIONADO"));
        QCOMPARE(f->DBEdit3->text(), QStringLiteral("COMISIONADA PRESIDENTA"));
        QCOMPARE(titulos(f->DBGrid1),
                 (QStringList{"ide", "Area", "Encargado", "PuestoEnc", "Directivos"}));
        QCOMPARE(f->DBEdit2->accessibleName(), QStringLiteral("Encargado"));
    };
    auto puestos = [&] {
        f->prepararPuestos();
        QCOMPARE(f->Tcomodin.TableName(), QStringLiteral("CatPuestos"));
        QCOMPARE(f->Label1->text(), QStringLiteral("Puesto"));
        QCOMPARE(f->Label2->text(), QStringLiteral("Tipo"));
        QVERIFY(!f->Label2->isHidden());
        QVERIFY(f->Label3->isHidden() && f->DBEdit2->isHidden() && f->DBEdit3->isHidden());
        QVERIFY(!f->DBComboBox1->isHidden());
        QCOMPARE(f->DBEdit1->fieldLink().fieldName(), QStringLiteral("Puesto"));
        // In posts mode the name edit allows up to 255 characters.
        QCOMPARE(f->DBEdit1->maxLength(), 255);
        // In posts mode the hidden edits are unbound, so they cannot write into CatPuestos.
        QVERIFY(f->DBEdit2->fieldLink().fieldName().isEmpty());
        QVERIFY(f->DBEdit3->fieldLink().fieldName().isEmpty());
        QCOMPARE(f->DBEdit1->text(), QStringLiteral("ANALISTA"));
        QCOMPARE(f->DBComboBox1->currentText(), QStringLiteral("ADMINISTRATIVO"));
        QCOMPARE(titulos(f->DBGrid1), (QStringList{"ide", "Puesto", "Tipo"}));
        QCOMPARE(f->DBComboBox1->accessibleName(), QStringLiteral("Tipo"));
    };
    if (areasPrimero) {
        areas();
        puestos();
    } else {
        puestos();
        areas();
    }
    // Whichever mode comes last, the switch leaves the first record current.
    QCOMPARE(f->Tcomodin.RecNo(), 1);
    // The grid is for browsing only; editing goes through the edits above it.
    QVERIFY(!(f->DBGrid1->model()->flags(f->DBGrid1->model()->index(0, 1)) & Qt::ItemIsEditable));
}

void TestCatalogos::mayusculasEnAreas() {
    FCatalogos->prepararAreas();
    FCatalogos->show();
    bar()->BtnNuevo->click();
    teclado::teclear(FCatalogos->DBEdit1, QStringLiteral("dirección jurídica"));
    teclado::teclear(FCatalogos->DBEdit2, QStringLiteral("inés ñuño"));
    teclado::teclear(FCatalogos->DBEdit3, QStringLiteral("directora"));
    // Lower-case typing is stored in upper case, accented letters included: ñ becomes Ñ.
    QCOMPARE(FCatalogos->DBEdit1->text(), QStringLiteral("DIRECCIÓN JURÍDICA"));
    bar()->BtnGuardar->click();
    QCOMPARE(FCatalogos->Tcomodin.State(), DataSetState::Browse);
    QCOMPARE(
        leer(
            "SELECT Encargado || '|' || PuestoEnc FROM CatAreas WHERE Area = 'DIRECCIÓN JURÍDICA'"),
        QStringLiteral("INÉS ÑUÑO|DIRECTORA"));
    FCatalogos->BitBtn1->click();
    QVERIFY(!FCatalogos->isVisible());
}

void TestCatalogos::mayusculasYTipoLibreEnPuestos() {
    FCatalogos->prepararPuestos();
    FCatalogos->show();
    // Typing into a browsing row starts the edit and sets the bar for it.
    teclado::teclear(FCatalogos->DBComboBox1->lineEdit(), QStringLiteral("s"));
    // While editing, Guardar is enabled and Nuevo is disabled.
    QVERIFY(bar()->BtnGuardar->isEnabled() && !bar()->BtnNuevo->isEnabled());
    bar()->BtnCancelar->click();
    bar()->BtnNuevo->click();
    teclado::teclear(FCatalogos->DBEdit1, QStringLiteral("velador"));
    // The type combo accepts free text as well as its list items, so VIGILANCIA is saved.
    teclado::teclear(FCatalogos->DBComboBox1->lineEdit(), QStringLiteral("vigilancia"));
    QCOMPARE(FCatalogos->DBComboBox1->currentText(), QStringLiteral("VIGILANCIA"));
    bar()->BtnGuardar->click();
    QCOMPARE(leer("SELECT Tipo FROM CatPuestos WHERE Puesto = 'VELADOR'"),
             QStringLiteral("VIGILANCIA"));
    // One of the two items, chosen from the list.
    bar()->BtnEditar->click();
    FCatalogos->DBComboBox1->setCurrentIndex(1);
    // setCurrentIndex alone is a programmatic change; emitting activated stands for the user's
    // choice, so index 1 is written to the field as SERVICIOS.
    emit FCatalogos->DBComboBox1->activated(1);
    bar()->BtnGuardar->click();
    QCOMPARE(leer("SELECT Tipo FROM CatPuestos WHERE Puesto = 'VELADOR'"),
             QStringLiteral("SERVICIOS"));
    FCatalogos->close();
}

void TestCatalogos::salirNoGuardaLoPendiente() {
    FCatalogos->prepararAreas();
    FCatalogos->show();
    // Moving to the last area before typing, so the edit is not on the first record.
    bar()->BtnUltimo->click();
    teclado::teclear(FCatalogos->DBEdit2, QStringLiteral(" x"));
    QCOMPARE(FCatalogos->Tcomodin.State(), DataSetState::Edit);
    // BitBtn1 leaves without posting. The next prepararAreas finds the dataset browsing at record
    // 1, and the database has no Encargado ending in " X".
    FCatalogos->BitBtn1->click();
    FCatalogos->prepararAreas();
    QCOMPARE(FCatalogos->Tcomodin.State(), DataSetState::Browse);
    QCOMPARE(FCatalogos->Tcomodin.RecNo(), 1);
    QCOMPARE(leer("SELECT count(*) FROM CatAreas WHERE Encargado LIKE '% X'"), QStringLiteral("0"));
    // The bar shows what the last visit left.
    QVERIFY(bar()->btnPrimero->isEnabled());
    QVERIFY(bar()->BtnGuardar->isEnabled());
}

QTEST_MAIN(TestCatalogos)
#include "tst_catalogos.moc"
