// The About box's hidden entrance and the game window driven through its keys and menu.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "Modales.h"
#include "UAcerca.h"
#include "UBoard.h"

using namespace bloquix;

namespace {

// A snapshot of everything the arrow keys could change: the board, the falling piece's row and
// column, and which piece it is. The defaulted == compares all four, so one moved cell or one step
// makes two snapshots differ.
struct Foto {
    TBoard board;
    int row, col;
    TPieceKey pieza;
    bool operator==(const Foto&) const = default;
};

// Copies the four values out of the rules object, so the snapshot stays fixed while the game goes
// on.
Foto Tomar(const TGameBoard& g) {
    const TGameRules& r = g.Reglas();
    return {r.fBoard, r.fPosRow, r.fPosCol, r.fCurPiece};
}

// No pass of the game loop is due: nothing but a key could move the board.
bool Detenido(const TGameBoard& g) { return !g.findChild<QTimer*>("fCiclo")->isActive(); }

// Sends five clicks straight to the widget, with Down twice. Any one of them that reached the game
// would change a snapshot taken before.
void Flechas(QWidget* w) {
    for (auto k : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Down})
        QTest::keyClick(w, k);
}

}  // namespace

class TestAboutGame : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase();
    void twoModifiersDoNothing_data();
    void twoModifiersDoNothing();
    void armingSurvivesCloseAndReopen_data();
    void armingSurvivesCloseAndReopen();
    void keysBlockedBeforeNuevo();
    void keysBlockedAfterGameOver();
    void salirAsksAndKeepsTheBoard();
};

// GameBoard is the global game window that the About box's hidden entrance opens. It is made once
// here because armingSurvivesCloseAndReopen compares the modal window against this very pointer.
void TestAboutGame::initTestCase() { GameBoard = new TGameBoard; }

void TestAboutGame::cleanupTestCase() {
    delete GameBoard;
    GameBoard = nullptr;
}

// Every row holds two of the three modifiers. Arming needs Shift, Ctrl and Alt together, so none
// of these rows may set Tag.
void TestAboutGame::twoModifiersDoNothing_data() {
    QTest::addColumn<int>("mods");
    QTest::newRow("shift+ctrl") << int(Qt::ShiftModifier | Qt::ControlModifier);
    QTest::newRow("shift+alt") << int(Qt::ShiftModifier | Qt::AltModifier);
    QTest::newRow("ctrl+alt") << int(Qt::ControlModifier | Qt::AltModifier);
}

void TestAboutGame::twoModifiersDoNothing() {
    QFETCH(int, mods);
    TAcerca a;
    a.show();
    QVERIFY(QTest::qWaitForWindowExposed(&a));
    auto* ok = a.findChild<QPushButton*>("OKButton");
    // The letter goes to the OK button and F5 goes to the box, so neither target arms with only
    // two modifiers held.
    QTest::keyClick(ok, Qt::Key_K, Qt::KeyboardModifiers(mods));
    QTest::keyClick(&a, Qt::Key_F5, Qt::KeyboardModifiers(mods));
    QCOMPARE(a.Tag(), 0);
    auto* image2 = a.findChild<QLabel*>("Image2");
    // siguiente gives an empty Visto, false as a bool, when no modal window came. cerrar only
    // answers a window that did come, so a wrong opening fails the check instead of blocking in
    // its event loop.
    QVERIFY(
        !modales::siguiente([&] { QTest::mouseClick(image2, Qt::LeftButton); }, modales::cerrar));
    QVERIFY(!GameBoard->isVisible());
}

void TestAboutGame::armingSurvivesCloseAndReopen_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::addColumn<bool>("toButton");
    const int tres = int(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    QTest::newRow("letter, window") << int(Qt::Key_Q) << tres << false;
    QTest::newRow("letter, focused button") << int(Qt::Key_Q) << tres << true;
    // Alt pressed last, with Shift and Ctrl already held, must arm just as a letter pressed with
    // all three does.
    QTest::newRow("Alt pressed last")
        << int(Qt::Key_Alt) << int(Qt::ShiftModifier | Qt::ControlModifier) << true;
}

void TestAboutGame::armingSurvivesCloseAndReopen() {
    QFETCH(int, key);
    QFETCH(int, mods);
    QFETCH(bool, toButton);
    TAcerca a;
    a.show();
    QVERIFY(QTest::qWaitForWindowExposed(&a));
    auto* ok = a.findChild<QPushButton*>("OKButton");
    QTest::keyClick(toButton ? static_cast<QWidget*>(ok) : &a, Qt::Key(key),
                    Qt::KeyboardModifiers(mods));
    QCOMPARE(a.Tag(), 1);
    QVERIFY(a.isVisible());

    QTest::keyClick(ok, Qt::Key_Return);  // the default button closes the box
    QVERIFY(!a.isVisible());
    QCOMPARE(a.result(), int(QDialog::Accepted));

    auto* image2 = a.findChild<QLabel*>("Image2");
    // Reopening twice shows that the arming lasts past closing the box and past closing the game
    // window once.
    for (int vez = 0; vez < 2; ++vez) {
        a.show();
        QVERIFY(QTest::qWaitForWindowExposed(&a));
        bool aboutVisible = false;
        const modales::Visto modal =
            modales::siguiente([&] { QTest::mouseClick(image2, Qt::LeftButton); },
                               [&](QWidget* w) {
                                   // Read while the game window is still up, which proves the
                                   // About box stays shown beneath it.
                                   aboutVisible = a.isVisible();
                                   modales::cerrar(w);
                               });
        QCOMPARE(modal.ventana, GameBoard);
        QVERIFY(aboutVisible);
        QCOMPARE(a.Tag(), 1);
        // Closes the box so the next pass starts from a hidden box, as it would after pressing OK.
        a.accept();
    }
}

void TestAboutGame::keysBlockedBeforeNuevo() {
    TGameBoard g;
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QCOMPARE(g.windowTitle(), QStringLiteral("ULKA Bloquix"));
    QCOMPARE(g.findChild<QWidget*>("Cliente")->size(), QSize(322, 412));
    const Foto antes = Tomar(g);
    Flechas(&g);
    // The loop timer is idle and the snapshot is unchanged, so the keys were ignored, not merely
    // waiting to be applied.
    QVERIFY(Detenido(g));
    QVERIFY(Tomar(g) == antes);
    QCOMPARE(g.Reglas().fPosRow, -4);
    QVERIFY(!g.Jugando());
}

void TestAboutGame::keysBlockedAfterGameOver() {
    TGameBoard g;
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    auto* labEnd = g.findChild<QLabel*>("labEnd");
    g.findChild<QAction*>("Nuevo1")->trigger();
    QVERIFY(g.Jugando());
    QVERIFY(!labEnd->isVisible());
    // Pieces dropped straight down pile up in the middle until one cannot enter.
    QElapsedTimer reloj;
    reloj.start();
    // Down is pressed until the end label shows. The 1 ms wait lets the game's timers and painting
    // run between presses. The 60 s cap turns a game that never ends into a failed check instead
    // of an endless loop.
    while (!labEnd->isVisible() && reloj.elapsed() < 60000) {
        QTest::keyClick(&g, Qt::Key_Down);
        QTest::qWait(1);
    }
    QVERIFY(labEnd->isVisible());
    QCOMPARE(labEnd->text(), QStringLiteral("Perdiste!!!"));
    QVERIFY(!g.Jugando());
    // The piece that could not enter is left above row 0.
    QVERIFY(g.Reglas().fPosRow < 0);

    const Foto antes = Tomar(g);
    Flechas(&g);
    QVERIFY(Detenido(g));
    QVERIFY(Tomar(g) == antes);

    g.findChild<QAction*>("Nuevo1")->trigger();
    QVERIFY(!labEnd->isVisible());
    QCOMPARE(g.findChild<QLabel*>("LabScore")->text(), QStringLiteral("0"));
    QCOMPARE(g.Reglas().fBoard, TBoard{});
    // Through the window, as the keyboard delivers it, the arrows reach the game again.
    QTest::keyClick(g.windowHandle(), Qt::Key_Left);
    QCOMPARE(g.Reglas().fPosCol, 4);
}

void TestAboutGame::salirAsksAndKeepsTheBoard() {
    TGameBoard g;
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    g.findChild<QAction*>("Nuevo1")->trigger();
    auto* salir = g.findChild<QAction*>("Salir1");
    bool siPorDefecto = false;
    // Triggers Salir, notes whether Yes is the box's default button, answers with b and returns
    // the box's text. The text is empty when no box came, so the comparison below also catches a
    // missing question.
    auto responder = [&](QMessageBox::StandardButton b) {
        return modales::siguiente([&] { salir->trigger(); },
                                  [&](QWidget* w) {
                                      auto* box = qobject_cast<QMessageBox*>(w);
                                      siPorDefecto = box && box->defaultButton() ==
                                                                box->button(QMessageBox::Yes);
                                      modales::pulsar(b)(w);
                                  })
            .texto;
    };
    QCOMPARE(responder(QMessageBox::No), QStringLiteral("¿Quieres salir?"));
    QVERIFY(siPorDefecto);
    QVERIFY(g.isVisible());
    QVERIFY(g.Jugando());
    // QTRY_VERIFY polls until the row changes, so this passes only if the game loop kept running
    // after No.
    const int fila = g.Reglas().fPosRow;
    QTRY_VERIFY(g.Reglas().fPosRow != fila);  // still falling

    // Cleared so the second answer is judged on its own box.
    siPorDefecto = false;
    QCOMPARE(responder(QMessageBox::Yes), QStringLiteral("¿Quieres salir?"));
    QVERIFY(siPorDefecto);
    QVERIFY(!g.isVisible());
    QVERIFY(!g.Jugando());
    // Yes hides the window without ending its state. After it is shown again, the board still
    // matches this snapshot taken while hidden, and the keys still do nothing.
    const Foto antes = Tomar(g);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    Flechas(&g);
    QVERIFY(Detenido(g));
    QVERIFY(Tomar(g) == antes);
}

QTEST_MAIN(TestAboutGame)
#include "tst_about_game.moc"
