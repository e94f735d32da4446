// The program's start: the login is shown before the screens are built, and
// the screens follow, once and in their order, as soon as it has been painted.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "DataControls.h"
#include "KastrelTestDb.h"
#include "Messages.h"
#include "Modales.h"
#include "UAcerca.h"
#include "UBitacora.h"
#include "UBoard.h"
#include "UBuscar.h"
#include "UCatalogos.h"
#include "UElegir.h"
#include "UPrincipal.h"
#include "UReportes.h"
#include "Udm.h"
#include "Upass.h"
#include "Uusuarios.h"
#include "Ventanas.h"

using namespace kastrel;

namespace {

// The nine global screen pointers in a fixed order. Comparing two such lists checks that the very
// same objects are kept.
QList<QObject*> pantallas() {
    return {FPrincipal, Form1,  FCatalogos, FUsuarios, FBitacora,
            FElegir,    Acerca, FBuscar,    GameBoard};
}

// True only when every screen pointer is still null.
bool ningunaPantalla() {
    for (QObject* p : pantallas())
        if (p) return false;
    return true;
}

// Choosing "admin" through `setCurrentIndex` does not emit `activated`, which Qt sends only on a
// user's choice, so the signal is emitted by hand before the password is typed and OK is pressed.
void entrar() {
    auto* lista = PasswordDlg->DBLookupComboBox1;
    lista->setCurrentIndex(lista->findText(QStringLiteral("admin")));
    emit lista->activated(lista->currentIndex());
    PasswordDlg->Password->setText(QStringLiteral("admin"));
    PasswordDlg->BitBtn1->click();
}

}  // namespace

class TestArranque : public QObject {
    Q_OBJECT

  private slots:
    // Every test starts from a small register beside the executable. Failures reported by the
    // program become test failures.
    void initTestCase() {
        testdb::create(testdb::besideExecutable(), testdb::smallRegister());
        setFailureReporter([](const QString& t) { QFAIL(qPrintable(t)); });
    }
    // The windows are destroyed after each test, so the next one starts with no screens.
    void cleanup() { destruirVentanas(); }
    void cleanupTestCase() { setFailureReporter({}); }

    // Right after `crearLogin` no screen exists. They appear once the login has been exposed; the
    // wait is on `GameBoard`, the last in the list.
    void pantallasTrasPintarElLogin() {
        QVERIFY(crearLogin());
        QVERIFY(ningunaPantalla());
        mostrarLogin();
        QVERIFY(QTest::qWaitForWindowExposed(PasswordDlg));
        QTRY_VERIFY(GameBoard);
        for (QObject* p : pantallas()) QVERIFY(p);
        // Each window exactly once: a later call keeps the same windows.
        const QList<QObject*> hechas = pantallas();
        crearPantallas();
        QCOMPARE(pantallas(), hechas);
        // Logging in as admin raises no message box, and the employee screen replaces the login.
        QCOMPARE(modales::cajas([] { entrar(); }), QStringList());
        QVERIFY(FPrincipal->isVisible());
        QVERIFY(!PasswordDlg->isVisible());
    }

    // A login accepted before the paint's turn still opens the employee screen.
    void entrarAntesDelTurno() {
        QVERIFY(crearLogin());
        PasswordDlg->show();
        QCOMPARE(modales::cajas([] { entrar(); }), QStringList());
        QVERIFY(FPrincipal && FPrincipal->isVisible());
        QVERIFY(GameBoard);
    }

    // The register is moved aside, and put back before any check can return, so the register file
    // is restored. The one box names the missing path, `crearLogin` reports failure, and only the
    // login exists.
    void sinBaseSoloElLogin() {
        const QString db = testdb::besideExecutable();
        QVERIFY(QFile::rename(db, db + QStringLiteral(".aparte")));
        bool hecho = true;
        QCOMPARE(modales::cajas([&] { hecho = crearLogin(); }),
                 QStringList{QStringLiteral("Error de conexión con la BD\nNo existe la base de "
                                            "datos: ") +
                             db});
        QVERIFY(QFile::rename(db + QStringLiteral(".aparte"), db));
        QVERIFY(!hecho);
        QVERIFY(PasswordDlg);
        QVERIFY(ningunaPantalla());
    }
};

QTEST_MAIN(TestArranque)
#include "tst_arranque.moc"
