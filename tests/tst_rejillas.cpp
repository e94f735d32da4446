// The data grids as a user drives them with the mouse: which cells take
// typing, where the grid stands after a refused save, and the row indicator.
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "DataControls.h"
#include "DataGrid.h"
#include "KastrelTestDb.h"
#include "Messages.h"
#include "Modales.h"
#include "NavBar.h"
#include "UCatalogos.h"
#include "UElegir.h"
#include "UReportes.h"
#include "Udm.h"
#include "Uusuarios.h"
#include "Ventanas.h"

using namespace kastrel;

namespace {

// Cell centre in viewport coordinates, because visualRect reports positions relative to the
// viewport; mouse events therefore go to viewport(), not to the grid itself.
QPoint centro(DBGrid* g, int row, int column) {
    return g->visualRect(g->model()->index(row, column)).center();
}

// One plain left click with no modifiers at the cell centre, used to move the grid to another row.
void clic(DBGrid* g, int row, int column) {
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, centro(g, row, column));
}

// The tick box sits at the left of its cell.
void clicEnCasilla(DBGrid* g, int row, int column) {
    // Aims 10 pixels in from the cell's left edge at mid-height, instead of at the centre that
    // clic uses.
    const QRect r = g->visualRect(g->model()->index(row, column));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 10, r.center().y()));
}

// Finds a column by its header caption, so the tests follow the grid's layout rather than fixed
// positions; returns -1 when no caption matches, which callers check before using the result.
int columna(DBGrid* g, const QString& titulo) {
    for (int c = 0; c < g->model()->columnCount(); ++c)
        if (g->model()->headerData(c, Qt::Horizontal).toString() == titulo) return c;
    return -1;
}

// The tests read a row's vertical header text as its indicator: empty, a current-row marker, "*"
// for a new row or "I" for one being edited.
QString indicador(DBGrid* g, int row) {
    return g->model()->headerData(row, Qt::Vertical).toString();
}

// All indicators from top to bottom, so one comparison checks both the marked row and that every
// other row is blank.
QStringList indicadores(DBGrid* g) {
    QStringList out;
    for (int r = 0; r < g->model()->rowCount(); ++r) out << indicador(g, r);
    return out;
}

// Reads straight from the database on dm->Conector, bypassing the grids: the first column of the
// first row as text, or a null QString when the query returns no rows.
QString unValor(const QString& sql) {
    Query q(&dm->Conector);
    q.setSQL(sql);
    q.Open();
    return q.IsEmpty() ? QString() : q.fieldAt(0).AsString();
}

}  // namespace

// Grid behaviour tests sharing one set of windows; fallos gathers every message the failure
// reporter receives during a test.
class TestRejillas : public QObject {
    Q_OBJECT
    QStringList fallos;

  private slots:
    void initTestCase() {
        // The database is created before crearVentanas builds the windows.
        testdb::create(testdb::besideExecutable(), testdb::smallRegister());
        QVERIFY(crearVentanas());
        // Failures are collected instead of shown, so a test can require none or count the
        // expected one.
        setFailureReporter([this](const QString& t) { fallos << t; });
    }
    void cleanupTestCase() {
        // The reporter lambda captures this, so it is cleared before the windows are destroyed.
        setFailureReporter({});
        destruirVentanas();
    }
    void init() { fallos.clear(); }

    void soloElegidoSeEscribe_data();
    void soloElegidoSeEscribe();
    void rechazoDejaLaFila_data();
    void rechazoDejaLaFila();
    void filaNuevaEIndicador();
};

void TestRejillas::soloElegidoSeEscribe_data() {
    // The same checks run on the issue screen's grid and on the selection screen's grid.
    QTest::addColumn<bool>("seleccion");
    QTest::newRow("pantalla de emisión") << false;
    QTest::newRow("pantalla de selección") << true;
}

// Typing into a name cell writes nothing; the tick is stored.
void TestRejillas::soloElegidoSeEscribe() {
    QFETCH(bool, seleccion);
    // Clears every tick first, so the later count sees only this run's click; otherwise the first
    // data row's tick would be counted again in the second.
    dm->Conector.execNative(QStringLiteral("UPDATE Empleados SET Elegido = 0"));
    Form1->show();
    Form1->CBDireccion->setChecked(false);
    Form1->CBNombre->setChecked(false);
    Form1->CBJefes->setChecked(false);
    Form1->CBTipoPuesto->setCurrentText(QStringLiteral("ADMINISTRATIVO"));
    Form1->BitBtn2Click();  // every employee
    // At least two rows are needed because leaving row 0 means clicking row 1.
    QVERIFY(Form1->QConsultas.RecordCount() > 1);
    // Runs the whole check on either grid with the dataset behind it.
    auto prueba = [&](DBGrid* g, DataSet& ds) {
        const int nombre = columna(g, QStringLiteral("Nombre"));
        const int elegido = columna(g, QStringLiteral("Elegido"));
        QVERIFY(nombre >= 0 && elegido >= 0);
        // Every column of row 0 must refuse editing, and only the Elegido column may carry a tick
        // box.
        for (int c = 0; c < g->model()->columnCount(); ++c) {
            const Qt::ItemFlags f = g->model()->flags(g->model()->index(0, c));
            QVERIFY2(!(f & Qt::ItemIsEditable), qPrintable(QString::number(c)));
            QCOMPARE(bool(f & Qt::ItemIsUserCheckable), c == elegido);
        }
        const QString antes = unValor(QStringLiteral("SELECT Nombre FROM Empleados WHERE ide = 1"));
        // A double-click followed by keystrokes would open an editor on an editable cell; here the
        // typing must change nothing stored.
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, centro(g, 0, nombre));
        QTest::keyClicks(g, "zz");
        clicEnCasilla(g, 0, elegido);
        clic(g, 1, nombre);  // leaving the row stores the tick
        QCOMPARE(unValor(QStringLiteral("SELECT Nombre FROM Empleados WHERE ide = 1")), antes);
        QCOMPARE(unValor(QStringLiteral("SELECT count(*) FROM Historial")), QStringLiteral("0"));
        // Exactly one ticked employee, which holds only because every tick was cleared at the
        // start.
        QCOMPARE(unValor(QStringLiteral("SELECT count(*) FROM Empleados WHERE Elegido")),
                 QStringLiteral("1"));
        QCOMPARE(ds.State(), DataSetState::Browse);
    };
    if (seleccion) {
        // modales::siguiente performs the click that opens the selection screen and hands the next
        // window to the callback; only FElegir is tested, and each window is closed so the modal
        // loop ends.
        QVERIFY(modales::siguiente([] { QTest::mouseClick(Form1->SpeedButton1, Qt::LeftButton); },
                                   [&](QWidget* w) {
                                       if (w == FElegir)
                                           prueba(FElegir->JvDBUltimGrid1, FElegir->QElegir);
                                       w->close();
                                   }));
    } else {
        prueba(Form1->JvDBUltimGrid1, Form1->QConsultas);
    }
    Form1->hide();
    QVERIFY2(fallos.isEmpty(), qPrintable(fallos.join(u'\n')));
}

void TestRejillas::rechazoDejaLaFila_data() {
    // Each row pairs a screen with text that its refusal message must contain.
    QTest::addColumn<bool>("catalogo");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("usuarios: contraseña sin repetir")
        << false << QStringLiteral("La contraseña no es la misma");
    QTest::newRow("catálogo: Tipo demasiado largo") << true << QStringLiteral("50 caracteres");
}

// A click on another row whose save is refused leaves the grid, the
// selection and the edit boxes on the row being edited.
void TestRejillas::rechazoDejaLaFila() {
    QFETCH(bool, catalogo);
    QFETCH(QString, mensaje);
    // Picks the screen, grid, dataset and navigation bar for the data row; the casts give both
    // branches of each conditional one type.
    QDialog* pantalla = catalogo ? static_cast<QDialog*>(FCatalogos) : FUsuarios;
    DBGrid* g = catalogo ? FCatalogos->DBGrid1 : FUsuarios->DBGrid1;
    DataSet& ds = catalogo ? static_cast<DataSet&>(FCatalogos->Tcomodin) : FUsuarios->TUsuarios;
    NavBar* bar = catalogo ? FCatalogos->Panel1 : FUsuarios->Panel1;
    if (catalogo) FCatalogos->prepararPuestos();
    pantalla->show();
    // Starting at the first record puts the edit on grid row 0, which the checks below expect.
    bar->btnPrimero->click();
    // Sixty characters overrun the 50-character limit named in the expected message.
    if (catalogo)
        QTest::keyClicks(FCatalogos->DBComboBox1->lineEdit(), QString(60, QLatin1Char('A')));
    else
        QTest::keyClicks(FUsuarios->DBEdit1, "nueva");
    QCOMPARE(ds.State(), DataSetState::Edit);
    // The user's check answers in a box, the database's through the error handler.
    const QStringList cajas =
        modales::cajas([&] { clic(g, g->model()->rowCount() - 1, 1); }) + fallos;
    QCoreApplication::processEvents();
    // The click on the last row must produce exactly one text, whether it came from a message box
    // or from the failure reporter.
    QCOMPARE(cajas.size(), 1);
    QVERIFY2(cajas[0].contains(mensaje), qPrintable(cajas[0]));
    QCOMPARE(ds.State(), DataSetState::Edit);
    // RecNo counts from 1 while grid rows count from 0, so record 1 and row 0 are the same edited
    // row.
    QCOMPARE(ds.RecNo(), 1);
    QCOMPARE(g->currentIndex().row(), 0);
    QCOMPARE(g->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(g->selectionModel()->selectedRows().first().row(), 0);
    QCOMPARE(indicadores(g).first(), QStringLiteral("I"));
    bar->BtnCancelar->click();
    pantalla->hide();
    // The catalogue case reports its refusal as a failure, which is expected and cleared here.
    fallos.clear();
}

// Nuevo shows the new row where it will be stored, marked; typing shows in
// it; choosing another row stores it and lands on the row clicked.
void TestRejillas::filaNuevaEIndicador() {
    FUsuarios->show();
    NavBar* bar = FUsuarios->Panel1;
    DBGrid* g = FUsuarios->DBGrid1;
    bar->btnPrimero->click();
    bar->BtnSiguiente->click();  // row 2 of 2
    // Two rows at this point, so filas is 2 in the traces below.
    const int filas = g->model()->rowCount();
    QCOMPARE(indicadores(g), (QStringList{QString(), QStringLiteral("\u25B8")}));

    bar->BtnNuevo->click();
    QCOMPARE(g->model()->rowCount(), filas + 1);
    QCOMPARE(g->currentIndex().row(), 1);
    QCOMPARE(indicadores(g), (QStringList{QString(), QStringLiteral("*"), QString()}));
    QTest::keyClicks(FUsuarios->DBEdit2, "zoe");
    // Typing in the edit box shows in column 1 of the new row before anything is stored.
    QCOMPARE(g->model()->index(1, 1).data().toString(), QStringLiteral("zoe"));
    bar->BtnCancelar->click();
    QCOMPARE(g->model()->rowCount(), filas);
    QCOMPARE(indicadores(g), (QStringList{QString(), QStringLiteral("\u25B8")}));

    // An untouched new row is dropped; a typed one is stored, and the click
    // lands on the row it pointed at in both cases.
    bar->BtnNuevo->click();
    // Index 2 holds the former second row while the untouched new row exists; once the new row is
    // dropped that row sits at index 1, yet DBEdit2 shows its name, so the click still lands on
    // it.
    clic(g, 2, 1);
    QCOMPARE(FUsuarios->DBEdit2->text(), QStringLiteral("Lucía"));
    QCOMPARE(g->model()->rowCount(), filas);
    bar->BtnCancelar->click();  // the bar keeps its edit layout until then
    bar->BtnNuevo->click();
    QTest::keyClicks(FUsuarios->DBEdit2, "zoe");
    FUsuarios->Edit1->clear();
    clic(g, 2, 1);
    // The typed row stays this time: three rows, with the clicked row at index 2, current and
    // marked.
    QCOMPARE(g->model()->rowCount(), filas + 1);
    QCOMPARE(FUsuarios->TUsuarios.State(), DataSetState::Browse);
    QCOMPARE(FUsuarios->DBEdit2->text(), QStringLiteral("Lucía"));
    QCOMPARE(g->currentIndex().row(), 2);
    QCOMPARE(indicador(g, 2), QStringLiteral("\u25B8"));
    QCOMPARE(unValor(QStringLiteral("SELECT count(*) FROM Usuarios WHERE Usuario = 'zoe'")),
             QStringLiteral("1"));
    FUsuarios->hide();
    QVERIFY2(fallos.isEmpty(), qPrintable(fallos.join(u'\n')));
}

QTEST_MAIN(TestRejillas)
#include "tst_rejillas.moc"
