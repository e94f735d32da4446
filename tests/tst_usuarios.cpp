/*
 * Drives the users screen FUsuarios through its NavBar buttons and boxes, then checks what the
 * screen shows and what reached the register file. initTestCase builds the database and windows
 * once and shows FUsuarios, so every slot shares that one window and its dataset state; most slots
 * first move to the first row, and a refused save is always cancelled so the next slot starts in
 * Browse. Saves go through guardar, which returns the texts that modales::cajas collects, and leer
 * opens its own connection to read what was actually stored. Failures reported by the program
 * become QFAIL until cleanupTestCase clears the reporter.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "DataControls.h"
#include "DataGrid.h"
#include "KastrelTestDb.h"
#include "Messages.h"
#include "Modales.h"
#include "NavBar.h"
#include "Teclado.h"
#include "UBitacora.h"
#include "Udm.h"
#include "Upass.h"
#include "Uusuarios.h"
#include "Ventanas.h"

using namespace kastrel;

namespace {

// The single message expected whenever the confirmation differs from the password.
const QString kNoEsLaMisma = QStringLiteral("La contraseña no es la misma");

// Each call opens its own connection, so it reads what was written to the file rather than what
// the screen's dataset holds.
QString leer(const QString& sql) {
    Connection c;
    c.Open(testdb::programRegister());
    Statement st(c, sql);
    // No row gives "<ninguno>" and SQL NULL gives "<nulo>", so neither compares equal to an empty
    // password.
    if (!st.step()) return QStringLiteral("<ninguno>");
    return st.kind(0) == ValueKind::Null ? QStringLiteral("<nulo>") : st.string(0);
}

}  // namespace

class TestUsuarios : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void alAbrir();
    void confirmacion_data();
    void confirmacion();
    void cancelarTrasRechazo();
    void listaGuardaOAnulaAntesDeMoverse();
    void revisarHistorial();
    void cleanupTestCase();

  private:
    NavBar* bar() { return FUsuarios->Panel1; }
    QStringList guardar() {
        // Returns the texts modales::cajas collected while Guardar was clicked.
        return modales::cajas([this] { bar()->BtnGuardar->click(); });
    }
};

void TestUsuarios::initTestCase() {
    testdb::create(testdb::besideExecutable(), testdb::smallRegister());
    QVERIFY(crearVentanas());
    // Cleared again in cleanupTestCase, so the reporter lambda does not outlive the test object.
    setFailureReporter([](const QString& t) { QFAIL(qPrintable(t)); });
    FUsuarios->show();
}

void TestUsuarios::cleanupTestCase() {
    setFailureReporter({});
    destruirVentanas();
}

void TestUsuarios::alAbrir() {
    QVERIFY(FUsuarios->TUsuarios.Active());
    QCOMPARE(FUsuarios->DBEdit2->text(), QStringLiteral("admin"));
    QCOMPARE(FUsuarios->Edit1->text(), QStringLiteral("admin"));
    QCOMPARE(FUsuarios->DBEdit1->echoMode(), QLineEdit::Password);
    QCOMPARE(FUsuarios->Edit1->echoMode(), QLineEdit::Password);
    // The boxes hold what the database holds: an old register's long names.
    QCOMPARE(FUsuarios->DBEdit2->maxLength(), 255);
    QCOMPARE(FUsuarios->DBEdit1->maxLength(), 255);
    // Column 1 of the list cannot be edited in place.
    QVERIFY(!(FUsuarios->DBGrid1->model()->flags(FUsuarios->DBGrid1->model()->index(0, 1)) &
              Qt::ItemIsEditable));
    QCOMPARE(FUsuarios->DBGrid1->columnWidth(1), 318);
    // Moving here never moves the logged-in user's row.
    const int antes = dm->Tusuarios.RecNo();
    bar()->BtnUltimo->click();
    // The confirmation box follows the current row, here the last user's password.
    QCOMPARE(FUsuarios->Edit1->text(), QStringLiteral("Secreta1"));
    QCOMPARE(dm->Tusuarios.RecNo(), antes);
    bar()->btnPrimero->click();
    QCOMPARE(FUsuarios->Edit1->text(), QStringLiteral("admin"));
}

void TestUsuarios::confirmacion_data() {
    QTest::addColumn<bool>("nuevo");
    // A null QString means leave the box alone, while "" is typed, so the row "vacías ambas"
    // clears both boxes.
    QTest::addColumn<QString>("usuario");   // null: left as it is
    QTest::addColumn<QString>("pass");      // null: left as it is
    QTest::addColumn<QString>("repetida");  // null: left as it is
    QTest::addColumn<bool>("aceptado");
    const QString igual;
    QTest::newRow("guardar sin volver a teclear") << false << igual << igual << igual << true;
    QTest::newRow("solo el nombre") << false << "administrador" << igual << igual << true;
    // Only the password changes, so the confirmation still holds the old one and the save is
    // refused.
    QTest::newRow("solo la contraseña") << false << igual << "nueva" << igual << false;
    QTest::newRow("contraseña en ambas") << false << igual << "nueva"
                                         << "nueva" << true;
    QTest::newRow("distinta en mayúsculas") << false << igual << "Otra"
                                            << "otra" << false;
    QTest::newRow("un espacio cuenta") << false << igual << "otra"
                                       << "otra " << false;
    QTest::newRow("vacías ambas") << false << igual << ""
                                  << "" << true;
    // Nuevo keeps the previous row's password in the confirmation, so typing only a new password
    // is refused.
    QTest::newRow("Nuevo conserva la del anterior") << true << "pepe"
                                                    << "pepe1" << igual << false;
    QTest::newRow("Nuevo con ambas") << true << "pepa"
                                     << "pepa1"
                                     << "pepa1" << true;
}

void TestUsuarios::confirmacion() {
    QFETCH(bool, nuevo);
    QFETCH(QString, usuario);
    QFETCH(QString, pass);
    QFETCH(QString, repetida);
    QFETCH(bool, aceptado);
    // Moving away and back reloads the confirmation from the row, clearing any text an earlier row
    // left there.
    bar()->btnPrimero->click();
    bar()->BtnSiguiente->click();
    bar()->btnAtras->click();  // user A is current, its password in the confirmation
    (nuevo ? bar()->BtnNuevo : bar()->BtnEditar)->click();
    if (!usuario.isNull()) teclado::teclearEncima(FUsuarios->DBEdit2, usuario);
    if (!pass.isNull()) teclado::teclearEncima(FUsuarios->DBEdit1, pass);
    if (!repetida.isNull()) teclado::teclearEncima(FUsuarios->Edit1, repetida);
    // Read after typing: these are the values the save should store.
    const QString nombre = FUsuarios->DBEdit2->text();
    const QString clave = FUsuarios->DBEdit1->text();

    const QStringList cajas = guardar();
    if (aceptado) {
        QCOMPARE(cajas, QStringList());
        QCOMPARE(FUsuarios->TUsuarios.State(), DataSetState::Browse);
        QVERIFY(!bar()->BtnGuardar->isEnabled() && bar()->BtnNuevo->isEnabled());
        const QString guardada = leer(
            QStringLiteral("SELECT coalesce(pass, '') FROM \"Usuarios\" WHERE \"Usuario\" = '%1'")
                .arg(nombre));
        QCOMPARE(guardada, clave);
    } else {
        QCOMPARE(cajas, QStringList{kNoEsLaMisma});
        QCOMPARE(FUsuarios->TUsuarios.State(), nuevo ? DataSetState::Insert : DataSetState::Edit);
        QCOMPARE(FUsuarios->DBEdit1->text(), clave);  // what was typed is kept
        QVERIFY(bar()->BtnGuardar->isEnabled() && bar()->BtnCancelar->isEnabled());
        // No stored row may hold the refused password; count comes back as the text "0".
        QCOMPARE(
            leer(QStringLiteral("SELECT count(*) FROM \"Usuarios\" WHERE pass = '%1'").arg(clave)),
            QStringLiteral("0"));
        // Cancelling returns to Browse for the next row.
        bar()->BtnCancelar->click();
        QCOMPARE(FUsuarios->TUsuarios.State(), DataSetState::Browse);
    }
}

// After a refused save Cancelar restores the row and the bar; the
// confirmation keeps its text until the next move.
void TestUsuarios::cancelarTrasRechazo() {
    bar()->btnPrimero->click();
    const QString guardada = FUsuarios->DBEdit1->text();
    bar()->BtnEditar->click();
    teclado::teclearEncima(FUsuarios->DBEdit1, QStringLiteral("aaa"));
    teclado::teclearEncima(FUsuarios->Edit1, QStringLiteral("bbb"));
    QCOMPARE(guardar(), QStringList{kNoEsLaMisma});
    bar()->BtnCancelar->click();
    QCOMPARE(FUsuarios->DBEdit1->text(), guardada);
    // Cancelar restores the password box but not the confirmation, which still shows "bbb".
    QCOMPARE(FUsuarios->Edit1->text(), QStringLiteral("bbb"));
    QVERIFY(bar()->BtnEditar->isEnabled() && !bar()->BtnGuardar->isEnabled());
    bar()->BtnSiguiente->click();
    bar()->btnAtras->click();
    // After a move away and back, the confirmation again equals the stored password.
    QCOMPARE(FUsuarios->Edit1->text(), guardada);
}

// Choosing another row in the list while a change is pending: the check
// applies, and a refused save keeps the list on the row being edited.
void TestUsuarios::listaGuardaOAnulaAntesDeMoverse() {
    bar()->btnPrimero->click();
    auto* lista = FUsuarios->DBGrid1;
    // Typing without pressing Editar already puts the dataset in Edit.
    teclado::teclearEncima(FUsuarios->DBEdit1, QStringLiteral("zzz"));
    QCOMPARE(FUsuarios->TUsuarios.State(), DataSetState::Edit);
    const QStringList cajas =
        modales::cajas([&] { lista->setCurrentIndex(lista->model()->index(1, 1)); });
    QCOMPARE(cajas, QStringList{kNoEsLaMisma});
    // RecNo 1 and list row 0 both name the first user, the row being edited.
    QCOMPARE(FUsuarios->TUsuarios.RecNo(), 1);
    QCOMPARE(lista->currentIndex().row(), 0);
    // The pending change is dropped so later tests start in Browse.
    bar()->BtnCancelar->click();
}

void TestUsuarios::revisarHistorial() {
    // The second function receives the window that came up on top and clicks FBitacora's BitBtn2.
    const modales::Visto encima = modales::siguiente([] { FUsuarios->BitBtn2->click(); },
                                                     [](QWidget*) { FBitacora->BitBtn2->click(); });
    QCOMPARE(encima.ventana, FBitacora);
    // FUsuarios stays open underneath FBitacora.
    QVERIFY(FUsuarios->isVisible());
    QCOMPARE(FUsuarios->BitBtn2->accessibleName(), QStringLiteral("Revisar Historial"));
    QCOMPARE(FUsuarios->Edit1->accessibleName(), QStringLiteral("Repita Contraseña:"));
}

QTEST_MAIN(TestUsuarios)
#include "tst_usuarios.moc"
