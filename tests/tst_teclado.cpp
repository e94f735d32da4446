// The keyboard on the screens: Esc, Tab, Enter, the first focus, typing a
// date, and the About box's three held keys.
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "DataControls.h"
#include "DataGrid.h"
#include "KastrelTestDb.h"
#include "Messages.h"
#include "Modales.h"
#include "UAcerca.h"
#include "UBitacora.h"
#include "UBuscar.h"
#include "UCatalogos.h"
#include "Udm.h"
#include "Upass.h"
#include "Uusuarios.h"
#include "Ventanas.h"

using namespace kastrel;

// Qt runs the slots in the order declared, and each slot ending in _data feeds the slot of the
// same name without it, one run per row.
class TestTeclado : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // The default locale is set before crearVentanas builds the screens, and fechaTecleada
        // depends on the date text this locale gives.
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Mexico));
        // A failed QVERIFY in initTestCase skips every test, so no test runs without its windows.
        testdb::create(testdb::besideExecutable(), testdb::smallRegister());
        QVERIFY(crearVentanas());
    }
    void cleanupTestCase() { destruirVentanas(); }

    void escNoCierra_data();
    void escNoCierra();
    void tabSaleDeLaRejillaDeBusqueda();
    void bitacoraEmpiezaEnLaAccion();
    void fechaTecleada();
    void enterPulsaElBotonConFoco_data();
    void enterPulsaElBotonConFoco();
    void enterEnLaBusqueda_data();
    void enterEnLaBusqueda();
    void acercaSeArmaEnCualquierOrden_data();
    void acercaSeArmaEnCualquierOrden();
};

void TestTeclado::escNoCierra_data() {
    QTest::addColumn<QString>("pantalla");
    // The row name is also the value, and escNoCierra maps it back to the dialog.
    for (const char* p : {"FUsuarios", "FBitacora", "FCatalogos", "FBuscar"}) QTest::newRow(p) << p;
}

void TestTeclado::escNoCierra() {
    QFETCH(QString, pantalla);
    // Any name other than the first three falls through to FBuscar.
    QDialog* d = pantalla == "FUsuarios"    ? static_cast<QDialog*>(FUsuarios)
                 : pantalla == "FBitacora"  ? static_cast<QDialog*>(FBitacora)
                 : pantalla == "FCatalogos" ? static_cast<QDialog*>(FCatalogos)
                                            : static_cast<QDialog*>(FBuscar);
    bool abierta = false;
    modales::ejecutar(d, [&] {
        // Esc goes to the focused widget, as a real key press would, and to the dialog itself only
        // when nothing has focus.
        QWidget* foco = QApplication::focusWidget() ? QApplication::focusWidget() : d;
        QTest::keyClick(foco, Qt::Key_Escape);
        // Visibility is read inside the callback, while the dialog is still running.
        abierta = d->isVisible();
    });
    QVERIFY(abierta);
}

void TestTeclado::tabSaleDeLaRejillaDeBusqueda() {
    modales::ejecutar(FBuscar, [] {
        QTest::keyClicks(FBuscar->txtNombre, "A");
        // More than one row in the grid is required, because with several rows Tab could move
        // between cells and keep the focus inside the grid.
        QVERIFY(FBuscar->QBuscar.RecordCount() > 1);
        FBuscar->JvDBUltimGrid1->setFocus();
        QTest::keyClick(FBuscar->JvDBUltimGrid1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), FBuscar->BitBtn1);
    });
}

// Also after a search has left the focus on "Buscar...".
void TestTeclado::bitacoraEmpiezaEnLaAccion() {
    // The second opening follows the BitBtn1 click made during the first, so it checks that the
    // focus is set again on every opening.
    for (int vez = 0; vez < 2; ++vez)
        modales::ejecutar(FBitacora, [] {
            // The dialog's own focusWidget is compared, not the application's.
            QCOMPARE(FBitacora->focusWidget(), FBitacora->DBRichEdit1);
            QTest::mouseClick(FBitacora->BitBtn1, Qt::LeftButton);
        });
}

// A click on the day and two digits change the day, whatever the year format.
void TestTeclado::fechaTecleada() {
    modales::ejecutar(FBitacora, [] {
        QDateEdit* f = FBitacora->DateTimePicker1;
        // 4 March gives the day as "04", which appears nowhere else in the text; in a text such as
        // 04/03/2026, dia is 0 and the click lands 4 + 0 + 3 = 7 pixels in.
        f->setDate(QDate(2026, 3, 4));
        const QString texto = f->text();
        const int dia = texto.indexOf(QStringLiteral("04"));
        // A locale that writes the day without the leading zero fails here and prints the text.
        QVERIFY2(dia >= 0, qPrintable(texto));
        // The click goes to the inner line edit, which picks the section under the pointer.
        QLineEdit* caja = f->findChild<QLineEdit*>();
        const QPoint enDia(4 + caja->fontMetrics().horizontalAdvance(texto.left(dia)) + 3,
                           caja->height() / 2);
        QTest::mouseClick(caja, Qt::LeftButton, {}, enDia);
        QTest::keyClicks(f, "17");
        // Both digits replace the day while the month and year stay.
        QCOMPARE(f->date(), QDate(2026, 3, 17));
    });
}

void TestTeclado::enterPulsaElBotonConFoco_data() {
    QTest::addColumn<QString>("foco");
    QTest::addColumn<bool>("aceptar");
    // With focus on the password field, Enter is expected to press Aceptar.
    QTest::newRow("contraseña: Aceptar") << "Password" << true;
    QTest::newRow("Cancelar") << "CancelBtn" << false;
    QTest::newRow("Aceptar") << "BitBtn1" << true;
}

// The search screen: "Aceptar" is its default, but not over a focused
// "Cancelar" (1 is OK, 8 "Cancelar").
void TestTeclado::enterEnLaBusqueda_data() {
    QTest::addColumn<QString>("foco");
    QTest::addColumn<int>("resultado");
    // From the search box, Enter takes the default button.
    QTest::newRow("cuadro de búsqueda") << "txtNombre" << 1;
    QTest::newRow("Cancelar") << "BitBtn2" << 8;
    QTest::newRow("Aceptar") << "BitBtn1" << 1;
}

void TestTeclado::enterEnLaBusqueda() {
    QFETCH(QString, foco);
    QFETCH(int, resultado);
    const int dado = modales::ejecutar(FBuscar, [&] {
        // The widget is found by object name, so the row's string must match it exactly.
        QWidget* w = FBuscar->findChild<QWidget*>(foco);
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Return);
    });
    // The value ejecutar returns is the dialog's result.
    QCOMPARE(dado, resultado);
}

void TestTeclado::enterPulsaElBotonConFoco() {
    QFETCH(QString, foco);
    QFETCH(bool, aceptar);
    PasswordDlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(PasswordDlg));
    PasswordDlg->activateWindow();
    int aceptados = 0, cancelados = 0;
    // The counters capture locals by reference and PasswordDlg outlives each row, so both
    // connections are dropped before the checks.
    auto a = connect(PasswordDlg->BitBtn1, &QPushButton::clicked, [&] { ++aceptados; });
    auto c = connect(PasswordDlg->CancelBtn, &QPushButton::clicked, [&] { ++cancelados; });
    QWidget* w = PasswordDlg->findChild<QWidget*>(foco);
    w->setFocus();
    PasswordDlg->Password->setText(QStringLiteral("mal"));
    // The list modales::cajas returns is ignored here; only which button's clicked signal fired
    // counts.
    modales::cajas([&] { QTest::keyClick(w, Qt::Key_Return); });
    disconnect(a);
    disconnect(c);
    // Exactly one of the two buttons must have fired, once.
    QCOMPARE(aceptados, aceptar ? 1 : 0);
    QCOMPARE(cancelados, aceptar ? 0 : 1);
}

void TestTeclado::acercaSeArmaEnCualquierOrden_data() {
    // Each step: the key pressed and the modifiers the window system reports
    // with it. X reports Alt pressed while Shift is held as Meta.
    QTest::addColumn<QList<int>>("teclas");
    QTest::addColumn<QList<int>>("estados");
    QTest::addColumn<bool>("armada");
    // Plain ints, so the flags can be combined into the QList<int> columns.
    const int C = Qt::ControlModifier, S = Qt::ShiftModifier, A = Qt::AltModifier,
              M = Qt::MetaModifier;
    QTest::newRow("Ctrl Shift Alt") << QList<int>{Qt::Key_Control, Qt::Key_Shift, Qt::Key_Meta}
                                    << QList<int>{0, C, C | S} << true;
    QTest::newRow("Shift Ctrl Alt") << QList<int>{Qt::Key_Shift, Qt::Key_Control, Qt::Key_Meta}
                                    << QList<int>{0, S, C | S} << true;
    QTest::newRow("Alt Shift Ctrl") << QList<int>{Qt::Key_Alt, Qt::Key_Shift, Qt::Key_Control}
                                    << QList<int>{0, A, A | S} << true;
    QTest::newRow("Shift Alt, luego Ctrl")
        << QList<int>{Qt::Key_Shift, Qt::Key_Meta, Qt::Key_Control} << QList<int>{0, S, S | M}
        << true;
    // A letter as the third key does not arm it, even with two modifiers held.
    QTest::newRow("Ctrl Alt, luego una letra")
        << QList<int>{Qt::Key_Control, Qt::Key_Alt, Qt::Key_X} << QList<int>{0, C, C | A} << false;
    QTest::newRow("Shift Alt, luego una letra")
        << QList<int>{Qt::Key_Shift, Qt::Key_Meta, Qt::Key_X} << QList<int>{0, S, S | M} << false;
}

void TestTeclado::acercaSeArmaEnCualquierOrden() {
    QFETCH(QList<int>, teclas);
    QFETCH(QList<int>, estados);
    QFETCH(bool, armada);
    // A fresh TAcerca for each row, so no key state carries over from an earlier row.
    TAcerca a;
    a.show();
    for (int i = 0; i < teclas.size(); ++i) {
        // Each event carries the modifiers already held before that key, 0 for the first, exactly
        // as listed, with no window system in between.
        QKeyEvent e(QEvent::KeyPress, teclas[i], Qt::KeyboardModifiers(estados[i]));
        QApplication::sendEvent(a.findChild<QPushButton*>(QStringLiteral("OKButton")), &e);
    }
    // Tag is 1 once armed and 0 otherwise.
    QCOMPARE(a.Tag(), armada ? 1 : 0);
}

QTEST_MAIN(TestTeclado)
#include "tst_teclado.moc"
