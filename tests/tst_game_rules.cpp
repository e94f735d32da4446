// Rules of the falling-block game, without its window.
#include <QSet>
#include <QtTest>

#include "GameRules.h"

using namespace bloquix;

namespace {

// Lists each filled cell of the 4x4 matrix as the digits row then column, row by row and joined by
// spaces, so the rotation 0 bar, filled down column 0, reads "00 10 20 30"; a matrix with no
// filled cell gives an empty text.
QString Celdas(const TShape& s) {
    QStringList out;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (s[i][j]) out << QStringLiteral("%1%2").arg(i).arg(j);
    return out.join(QLatin1Char(' '));
}

// True only when all Columnas cells of the row hold 0.
bool FilaVacia(const TBoard& b, int row) {
    for (int c = 0; c < Columnas; ++c)
        if (b(row, c) != 0) return false;
    return true;
}

// Rules reset, with the given piece at the given anchor and already on the board.
void Poner(TGameRules& r, int shape, int rot, int row, int col) {
    // The third value, 3, is what every cell of the piece reads on the board, which is the value
    // the tests look for after a move.
    r.fCurPiece = {shape, rot, 3};
    r.fPosRow = row;
    r.fPosCol = col;
    // The move tests expect the piece's own cells already written at the anchor, so the piece is
    // drawn here as well as recorded in fPosRow and fPosCol.
    r.ColocarPieza(r.FormaActual(), row, col);
}

}  // namespace

class TestGameRules : public QObject {
    Q_OBJECT

  private slots:
    void shapes_data();
    void shapes();
    void fitTest_data();
    void fitTest();
    void wallsStopSideMoves();
    void barTurns();
    void enteringPieceStartsAtTheAnchor();
    void removingRows_data();
    void removingRows();
    void levelRisesOncePerClearance();
    void intervalFloor();
    void gameOver_data();
    void gameOver();
};

void TestGameRules::shapes_data() {
    QTest::addColumn<int>("shape");
    QTest::addColumn<QStringList>("cells");
    // One text per rotation, 0 to 3, in Celdas form. The bar lies flat in matrix row 0 at rotation
    // 1 but in row 1 at rotation 3, which barTurns relies on.
    QTest::newRow("bar") << 0
                         << QStringList{"00 10 20 30", "00 01 02 03", "00 10 20 30", "10 11 12 13"};
    QTest::newRow("L") << 1
                       << QStringList{"00 10 20 21", "02 10 11 12", "00 01 11 21", "00 01 02 10"};
    QTest::newRow("mirrored L") << 2
                                << QStringList{"01 11 20 21", "00 01 02 12", "00 01 10 20",
                                               "00 10 11 12"};
    // S and Z repeat: rotations 2 and 3 have the same cells as 0 and 1.
    QTest::newRow("S") << 3
                       << QStringList{"00 10 11 21", "01 02 10 11", "00 10 11 21", "01 02 10 11"};
    QTest::newRow("Z") << 4
                       << QStringList{"01 10 11 20", "00 01 11 12", "01 10 11 20", "00 01 11 12"};
    QTest::newRow("T") << 5
                       << QStringList{"01 10 11 12", "01 10 11 21", "00 01 02 11", "00 10 11 20"};
    QTest::newRow("square") << 6
                            << QStringList{"00 01 10 11", "00 01 10 11", "00 01 10 11",
                                           "00 01 10 11"};
}

void TestGameRules::shapes() {
    QFETCH(int, shape);
    QFETCH(QStringList, cells);
    for (int rot = 0; rot < 4; ++rot) QCOMPARE(Celdas(Piezas[shape][rot]), cells[rot]);
}

void TestGameRules::fitTest_data() {
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("rot");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QPoint>("blocked");  // (column, row) of one filled cell; x = -1 for none
    QTest::addColumn<bool>("fits");
    // Only x = -1 marks "no block"; the y of this point is never read.
    const QPoint none(-1, 0);
    // A bar at the entry anchor fills rows -4 to -1, so those rows all accept cells. The square at
    // -5 puts its top row at -5, and that is refused.
    QTest::newRow("entry anchor") << 0 << 0 << -4 << 5 << none << true;
    QTest::newRow("above the hidden rows") << 6 << 0 << -5 << 5 << none << false;
    QTest::newRow("left wall") << 6 << 0 << 5 << -1 << none << false;
    QTest::newRow("at the left wall") << 6 << 0 << 5 << 0 << none << true;
    // Vertical bar at row 16 fills rows 16 to 19; at 17 it would reach row 20. The flat bar at
    // column 6 fills 6 to 9; at 7 it would reach column 10.
    QTest::newRow("bar on the floor") << 0 << 0 << 16 << 0 << none << true;
    QTest::newRow("bar through the floor") << 0 << 0 << 17 << 0 << none << false;
    QTest::newRow("flat bar at the right wall") << 0 << 1 << 0 << 6 << none << true;
    QTest::newRow("flat bar through the right wall") << 0 << 1 << 0 << 7 << none << false;
    QTest::newRow("square in the corner") << 6 << 0 << 18 << 8 << none << true;
    QTest::newRow("square past the corner") << 6 << 0 << 18 << 9 << none << false;
    // The square at (9, 2) covers rows 9 to 10 and columns 2 to 3, so it meets the filled cell at
    // row 10, column 3. At column 4 it covers columns 4 to 5 and misses it.
    QTest::newRow("on a block") << 6 << 0 << 9 << 2 << QPoint(3, 10) << false;
    QTest::newRow("beside a block") << 6 << 0 << 9 << 4 << QPoint(3, 10) << true;
    // T rotation 0 has no cell at matrix (0, 0), so the filled board cell at (9, 2) under that
    // empty matrix cell does not block it.
    QTest::newRow("empty matrix cell over a block") << 5 << 0 << 9 << 2 << QPoint(2, 9) << true;
    QTest::newRow("block in the hidden rows") << 6 << 0 << -2 << 5 << QPoint(5, -1) << false;
}

void TestGameRules::fitTest() {
    QFETCH(int, shape);
    QFETCH(int, rot);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QPoint, blocked);
    QFETCH(bool, fits);
    TGameRules r;
    r.Inicializar();
    // fBoard takes (row, column), so the point's y is the row. Any nonzero value marks the cell
    // filled.
    if (blocked.x() >= 0) r.fBoard(blocked.y(), blocked.x()) = 7;
    QCOMPARE(r.PiezaCabe(Piezas[shape][rot], row, col), fits);
}

void TestGameRules::wallsStopSideMoves() {
    TGameRules r;
    r.Inicializar();
    // A step left would put the square's anchor at column -1, which does not fit. The anchor and
    // the cells must stay unchanged.
    Poner(r, 6, 0, 10, 0);
    r.MoverPieza(TMovimiento::Izquierda);
    QCOMPARE(r.fPosCol, 0);
    QCOMPARE(r.fBoard(10, 0), 3);

    r.Inicializar();
    Poner(r, 1, 0, 10, 8);  // L with its foot in column 9
    // A full copy of the board, so the check after a refused move covers every cell and not only
    // the anchor.
    const TBoard antes = r.fBoard;
    r.MoverPieza(TMovimiento::Derecha);
    QCOMPARE(r.fPosCol, 8);
    QVERIFY(r.fBoard == antes);
    // A step left shifts all four cells. The foot goes from (12, 9) to (12, 8), and the cell it
    // left must be cleared.
    r.MoverPieza(TMovimiento::Izquierda);
    QCOMPARE(r.fPosCol, 7);
    QCOMPARE(r.fBoard(12, 8), 3);
    QCOMPARE(r.fBoard(12, 9), 0);
}

void TestGameRules::barTurns() {
    TGameRules r;
    r.Inicializar();
    // A vertical bar in the last column. Turning to rotation 1 would lay it across columns 9 to
    // 12, so the turn is refused.
    Poner(r, 0, 0, 5, 9);
    r.MoverPieza(TMovimiento::Girar);  // flat it would reach column 12
    QCOMPARE(r.fCurPiece.key2, 0);
    for (int i = 0; i < 4; ++i) QCOMPARE(r.fBoard(5 + i, 9), 3);

    r.Inicializar();
    // At column 6 the flat bar fits in columns 6 to 9. Turning moves cells but never the anchor:
    // rotation 3 puts the bar one board row lower, in row 6.
    Poner(r, 0, 0, 5, 6);
    r.MoverPieza(TMovimiento::Girar);
    QCOMPARE(r.fCurPiece.key2, 1);
    for (int c = 6; c < 10; ++c) QCOMPARE(r.fBoard(5, c), 3);
    QVERIFY(FilaVacia(r.fBoard, 6));
    r.MoverPieza(TMovimiento::Girar);
    r.MoverPieza(TMovimiento::Girar);
    QCOMPARE(r.fCurPiece.key2, 3);
    QVERIFY(FilaVacia(r.fBoard, 5));
    for (int c = 6; c < 10; ++c) QCOMPARE(r.fBoard(6, c), 3);
    QCOMPARE(r.fPosRow, 5);
    QCOMPARE(r.fPosCol, 6);
}

void TestGameRules::enteringPieceStartsAtTheAnchor() {
    TGameRules r;
    r.Inicializar();
    // Draws a new current piece and places it at the entry anchor (-4, 5). key3 is the value its
    // cells take on the board.
    r.SortearPiezas();
    QCOMPARE(r.fPosRow, -4);
    QCOMPARE(r.fPosCol, 5);
    QVERIFY(r.fCurPiece.key3 >= 1 && r.fCurPiece.key3 <= 10);
    r.MoverPieza(TMovimiento::Abajo);
    QCOMPARE(r.fPosRow, -3);
    // The shape is drawn at random: the board must hold exactly its cells at the
    // new anchor, so only a shape four rows tall reaches the top visible row.
    const TShape forma = r.FormaActual();
    for (int row = -FilasOcultas; row < FilasVisibles; ++row)
        for (int c = 0; c < Columnas; ++c) {
            // Translates a board cell into the matrix cell relative to the new anchor (-3, 5).
            // Every cell outside the piece, hidden rows included, must be 0.
            const int i = row + 3, j = c - 5;
            const bool pieza = i >= 0 && i < 4 && j >= 0 && j < 4 && forma[i][j];
            QCOMPARE(r.fBoard(row, c), pieza ? r.fCurPiece.key3 : 0);
        }
}

void TestGameRules::removingRows_data() {
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("score");
    QTest::newRow("one") << 1 << 10;
    QTest::newRow("two") << 2 << 40;
    QTest::newRow("three") << 3 << 70;
    QTest::newRow("four") << 4 << 100;
}

// A vertical bar dropped into column 0 completes the k bottom rows; the rows above
// them, marked in column 5, come down by k.
void TestGameRules::removingRows() {
    QFETCH(int, k);
    QFETCH(int, score);
    TGameRules r;
    r.Inicializar();
    // A known next piece, so the test can check that it becomes the current piece once the bar has
    // settled.
    r.fNextPiece = {6, 0, 2};
    for (int row = 16; row < 20; ++row)
        for (int c = 1; c < Columnas; ++c) r.fBoard(row, c) = row >= 20 - k || c == 5 ? 4 : 0;
    // A vertical bar with board value 1 in column 0. It enters at row -4.
    r.fCurPiece = {0, 0, 1};
    r.fPosRow = -4;
    r.fPosCol = 0;
    // Steps down until the bar settles. The 30 steps bound the loop if it never does. The bar must
    // rest with its anchor at row 16, covering rows 16 to 19.
    for (int i = 0; i < 30 && !r.fPiecePlaced; ++i) r.MoverPieza(TMovimiento::Abajo);
    QVERIFY(r.fPiecePlaced);
    QCOMPARE(r.fPosRow, 16);

    // Resolving the settled piece clears the full rows, scores them and brings in the next piece.
    // The score grows by 30 for each extra row: 10, 40, 70, 100.
    const TAsiento a = r.ResolverAsiento();
    QVERIFY(a.asentada && !a.perdida);
    QCOMPARE(a.filas, k);
    QCOMPARE(r.fPuntaje, score);
    QCOMPARE(r.fLineas, k);
    QCOMPARE(r.fNivel, 0);
    // The 4 - k partial rows drop by k. For k = 1, rows 16 to 18 end up in rows 17 to 19, each
    // holding the bar's 1 in column 0 and the 4 in column 5. Every row above them is empty.
    for (int row = 0; row < 16 + k; ++row)
        QVERIFY2(FilaVacia(r.fBoard, row), qPrintable(QString::number(row)));
    for (int row = 16 + k; row < 20; ++row) {
        QCOMPARE(r.fBoard(row, 0), 1);
        QCOMPARE(r.fBoard(row, 5), 4);
        QCOMPARE(r.fBoard(row, 6), 0);
    }
    // The next piece enters at the entry anchor, and the placed flag is reset for it.
    QCOMPARE(r.fPosRow, -4);
    QCOMPARE(r.fPosCol, 5);
    QVERIFY((r.fCurPiece == TPieceKey{6, 0, 2}));
    QVERIFY(!r.fPiecePlaced);
}

void TestGameRules::levelRisesOncePerClearance() {
    TGameRules r;
    r.Inicializar();
    // 490 plus 70 for three rows gives 560. That crosses the first level threshold, so the level
    // rises and the interval drops to 175.
    r.fPuntaje = 490;
    r.SumarLineas(3);
    QCOMPARE(r.fPuntaje, 560);
    QCOMPARE(r.fNivel, 1);
    QCOMPARE(r.fTiempoPiezaMove, 175u);
    r.SumarLineas(4);  // 660: the next level needs 1000
    QCOMPARE(r.fNivel, 1);
    QCOMPARE(r.fLineas, 7);

    // However far past the threshold, one clearance gives one level.
    TGameRules lejos;
    lejos.Inicializar();
    // 1990 plus 10 reaches 2000, four thresholds at 500 each, yet the level rises only from 0 to
    // 1.
    lejos.fPuntaje = 1990;
    lejos.SumarLineas(1);
    QCOMPARE(lejos.fNivel, 1);
    QCOMPARE(lejos.fTiempoPiezaMove, 175u);
}

void TestGameRules::intervalFloor() {
    TGameRules r;
    r.Inicializar();
    // The interval falls by 25 for each level from 175 and stays at 25 from level 6 on.
    const unsigned esperado[] = {175, 150, 125, 100, 75, 50, 25, 25, 25};
    for (unsigned t : esperado) {
        const int nivel = r.fNivel;
        // Puts the score one row short of the next threshold. The single row then lands exactly on
        // it, so reaching the threshold counts as crossing it.
        r.fPuntaje = PuntajePorNivel * (nivel + 1) - PuntosPorFila;
        r.SumarLineas(1);
        QCOMPARE(r.fNivel, nivel + 1);
        QCOMPARE(r.fTiempoPiezaMove, t);
    }
}

void TestGameRules::gameOver_data() {
    QTest::addColumn<int>("anchor");
    QTest::addColumn<bool>("lost");
    QTest::newRow("anchor above the field") << -1 << true;
    QTest::newRow("anchor on the top row") << 0 << false;
}

void TestGameRules::gameOver() {
    QFETCH(int, anchor);
    QFETCH(bool, lost);
    TGameRules r;
    r.Inicializar();
    // The square fills rows anchor and anchor + 1. This block under its left column stops the
    // first step down, so the piece settles where it is.
    r.fBoard(anchor + 2, 0) = 9;  // right under the square
    Poner(r, 6, 0, anchor, 0);
    r.MoverPieza(TMovimiento::Abajo);
    QVERIFY(r.fPiecePlaced);
    const TAsiento a = r.ResolverAsiento();
    QCOMPARE(a.perdida, lost);
    QCOMPARE(r.fTerminate, lost);
    QCOMPARE(r.fBoard(anchor + 1, 1), 3);  // the piece stays where it rests
    // With anchor -1 the square's top row is hidden, which loses the game. With anchor 0 it rests
    // wholly in the visible rows, and the next piece enters at -4.
    QCOMPARE(r.fPosRow, lost ? anchor : -4);
}

QTEST_APPLESS_MAIN(TestGameRules)
#include "tst_game_rules.moc"
