// Another copy of the program on the same register: a row it changed first,
// and a lock it holds for a while.
#include <sqlite3.h>

#include <QCursor>
#include <QLabel>
#include <QToolButton>
#include <QtTest>

#include "DataControls.h"
#include "KastrelTestDb.h"
#include "Messages.h"
#include "Modales.h"
#include "NavBar.h"
#include "UPrincipal.h"
#include "UReportes.h"
#include "Udm.h"
#include "Ventanas.h"

using namespace kastrel;

namespace {

// The other desk: a connection of its own on the program's register.
class OtroEscritorio {
  public:
    OtroEscritorio() { c.Open(testdb::programRegister()); }
    void ejecutar(const char* sql) { c.execNative(QString::fromUtf8(sql)); }
    // Holds the register so that the program's next read has to wait.
    void bloquear() {
        if (c.engine() == Engine::PostgreSQL) {
            ejecutar("BEGIN");
            ejecutar("LOCK TABLE \"Empleados\" IN ACCESS EXCLUSIVE MODE");
        } else {
            ejecutar("BEGIN EXCLUSIVE");
        }
    }

  private:
    Connection c;
};

}  // namespace

class TestOtroUsuario : public QObject {
    Q_OBJECT
    QStringList fallos;

  private slots:
    void initTestCase() {
        testdb::create(testdb::besideExecutable(), testdb::smallRegister());
        QVERIFY(crearVentanas());
        setFailureReporter([this](const QString& t) { fallos << t; });
    }
    void cleanupTestCase() {
        setFailureReporter({});
        destruirVentanas();
    }

    void cancelarMuestraLoDelOtro_data();
    void cancelarMuestraLoDelOtro();
    void registroOcupadoSeVeEsperar();
};

void TestOtroUsuario::cancelarMuestraLoDelOtro_data() {
    QTest::addColumn<QString>("otro");
    QTest::addColumn<QString>("despues");  // the name shown after Cancelar
    QTest::newRow("lo cambió") << "UPDATE \"Empleados\" SET \"Nombre\" = 'JOSEFINA' WHERE ide = 1"
                               << "JOSEFINA";
    QTest::newRow("lo eliminó") << "DELETE FROM \"Empleados\" WHERE ide = 1"
                                << "ANA";
}

// The refusal names Cancelar, and Cancelar shows what the register holds.
void TestOtroUsuario::cancelarMuestraLoDelOtro() {
    QFETCH(QString, otro);
    QFETCH(QString, despues);
    FPrincipal->show();
    NavBar* bar = FPrincipal->Panel1;
    bar->btnPrimero->click();
    bar->BtnEditar->click();
    FPrincipal->DBEdit1->selectAll();
    QTest::keyClicks(FPrincipal->DBEdit1, "PEPE");
    OtroEscritorio().ejecutar(otro.toUtf8().constData());
    fallos.clear();
    bar->BtnGuardar->click();
    QCOMPARE(fallos.size(), 1);
    QVERIFY2(fallos[0].contains(QStringLiteral("pulse Cancelar")), qPrintable(fallos[0]));
    QCOMPARE(FPrincipal->TEmpleados.State(), DataSetState::Edit);
    bar->BtnCancelar->click();
    QCOMPARE(FPrincipal->DBEdit1->text(), despues);
    QCOMPARE(FPrincipal->TEmpleados.State(), DataSetState::Browse);
    // The next change starts from the register's values and is stored.
    bar->BtnEditar->click();
    FPrincipal->DBEdit1->selectAll();
    QTest::keyClicks(FPrincipal->DBEdit1, "LUPE");
    fallos.clear();
    bar->BtnGuardar->click();
    QCOMPARE(fallos, QStringList());
    QCOMPARE(FPrincipal->TEmpleados.State(), DataSetState::Browse);
    FPrincipal->hide();
}

// While the other desk holds the register the window shows the wait and its
// event loop runs (the other desk lets go from a timer); then the search ends
// normally and the wait signs go away.
void TestOtroUsuario::registroOcupadoSeVeEsperar() {
    Form1->show();
    OtroEscritorio otro;
    otro.bloquear();
    bool cursorDeEspera = false, avisoVisible = false, soltado = false;
    // The other desk lets go once the wait sign is up.
    QTimer mirar;
    mirar.setInterval(20);
    connect(&mirar, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("EsperaOtroUsuario") && w->isVisible())
                avisoVisible = static_cast<QLabel*>(w)->text().startsWith(
                    QStringLiteral("Esperando a otro usuario"));
        if (!avisoVisible || soltado) return;
        cursorDeEspera = QApplication::overrideCursor() &&
                         QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        otro.ejecutar("COMMIT");
        soltado = true;
    });
    mirar.start();
    fallos.clear();
    Form1->BitBtn2Click();
    mirar.stop();
    QVERIFY(soltado);
    QVERIFY(cursorDeEspera);
    QVERIFY(avisoVisible);
    QCOMPARE(fallos, QStringList());
    QVERIFY(Form1->QConsultas.Active());
    QTRY_VERIFY(!QApplication::overrideCursor());
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("EsperaOtroUsuario")) QVERIFY(!w->isVisible());
    Form1->hide();
}

QTEST_MAIN(TestOtroUsuario)
#include "tst_otro_usuario.moc"
