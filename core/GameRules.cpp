/*
 * Keeps the rules of the falling-block game. The board holds both the settled cells and the
 * falling piece, which is written into it as its colour. MoverPieza erases the piece, tries the
 * move, and writes it back. A blocked downward step only sets fPiecePlaced; ResolverAsiento then
 * ends the game or clears rows, scores, and brings in the next piece. Call Inicializar and
 * SortearPiezas before the first move.
 */
#include "GameRules.h"

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <utility>

namespace bloquix {

namespace {

using Celdas = std::initializer_list<std::pair<int, int>>;

// Builds a 4×4 matrix with 1 at each (row, column) pair given. For example,
// {0,0},{1,0},{2,0},{3,0} is a vertical bar in column 0.
constexpr TShape Forma(Celdas celdas) {
    TShape s{};
    for (auto [i, j] : celdas) s[i][j] = 1;
    return s;
}

}  // namespace

// The bar's two horizontal forms sit in different matrix rows on purpose.
const std::array<std::array<TShape, 4>, 7> Piezas = {{
    {Forma({{0, 0}, {1, 0}, {2, 0}, {3, 0}}), Forma({{0, 0}, {0, 1}, {0, 2}, {0, 3}}),
     Forma({{0, 0}, {1, 0}, {2, 0}, {3, 0}}), Forma({{1, 0}, {1, 1}, {1, 2}, {1, 3}})},
    {Forma({{0, 0}, {1, 0}, {2, 0}, {2, 1}}), Forma({{0, 2}, {1, 0}, {1, 1}, {1, 2}}),
     Forma({{0, 0}, {0, 1}, {1, 1}, {2, 1}}), Forma({{0, 0}, {0, 1}, {0, 2}, {1, 0}})},
    {Forma({{0, 1}, {1, 1}, {2, 0}, {2, 1}}), Forma({{0, 0}, {0, 1}, {0, 2}, {1, 2}}),
     Forma({{0, 0}, {0, 1}, {1, 0}, {2, 0}}), Forma({{0, 0}, {1, 0}, {1, 1}, {1, 2}})},
    {Forma({{0, 0}, {1, 0}, {1, 1}, {2, 1}}), Forma({{0, 1}, {0, 2}, {1, 0}, {1, 1}}),
     Forma({{0, 0}, {1, 0}, {1, 1}, {2, 1}}), Forma({{0, 1}, {0, 2}, {1, 0}, {1, 1}})},
    {Forma({{0, 1}, {1, 0}, {1, 1}, {2, 0}}), Forma({{0, 0}, {0, 1}, {1, 1}, {1, 2}}),
     Forma({{0, 1}, {1, 0}, {1, 1}, {2, 0}}), Forma({{0, 0}, {0, 1}, {1, 1}, {1, 2}})},
    {Forma({{0, 1}, {1, 0}, {1, 1}, {1, 2}}), Forma({{0, 1}, {1, 0}, {1, 1}, {2, 1}}),
     Forma({{0, 0}, {0, 1}, {0, 2}, {1, 1}}), Forma({{0, 0}, {1, 0}, {1, 1}, {2, 0}})},
    {Forma({{0, 0}, {0, 1}, {1, 0}, {1, 1}}), Forma({{0, 0}, {0, 1}, {1, 0}, {1, 1}}),
     Forma({{0, 0}, {0, 1}, {1, 0}, {1, 1}}), Forma({{0, 0}, {0, 1}, {1, 0}, {1, 1}})},
}};

// The generator is seeded here, but SortearPiezas reseeds it from the clock before the first draw.
TGameRules::TGameRules() : fAzar(std::random_device{}()) {}

// Neither piece is drawn here and fEstadoJuego is left alone, so SortearPiezas must follow before
// play.
void TGameRules::Inicializar() {
    fPosRow = FilaEntrada;
    fPosCol = ColumnaEntrada;
    fPuntaje = fLineas = fNivel = 0;
    fTiempoPiezaMove = TiempoInicial;
    fTerminate = false;
    fPiecePlaced = false;
    fBoard.Limpiar();
}

void TGameRules::SortearPiezas() {
    fAzar.seed(static_cast<std::mt19937::result_type>(
        std::chrono::steady_clock::now().time_since_epoch().count()));
    fCurPiece = PiezaAlAzar();
    fNextPiece = PiezaAlAzar();
}

// Draws the shape, then the rotation, then the colour. The colour is never 0, so a written piece
// always differs from an empty cell.
TPieceKey TGameRules::PiezaAlAzar() {
    std::uniform_int_distribution<int> forma(0, 6), giro(0, 3), color(1, NumColores);
    TPieceKey p;
    p.key1 = forma(fAzar);
    p.key2 = giro(fAzar);
    p.key3 = color(fAzar);
    return p;
}

// The anchor test alone rejects a column left of 0, because every matrix uses its column 0. It
// also keeps row+i on the board's top edge. Each occupied cell must then lie above row 20, left of
// column 10, and on an empty cell. The piece must already be erased, or it collides with itself.
// For example, the flat bar at column 7 reaches column 10 and is refused.
bool TGameRules::PiezaCabe(const TShape& s, int row, int col) const {
    if (row < FilaEntrada || col < 0) return false;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (s[i][j] &&
                (row + i >= FilasVisibles || col + j >= Columnas || fBoard(row + i, col + j) != 0))
                return false;
    return true;
}

// The Dentro check is the only range guard, since TBoard's operator() indexes without one.
void TGameRules::EscribirCeldas(const TShape& s, int row, int col, std::int32_t valor) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (s[i][j] && TBoard::Dentro(row + i, col + j)) fBoard(row + i, col + j) = valor;
}

void TGameRules::ColocarPieza(const TShape& s, int row, int col) {
    EscribirCeldas(s, row, col, fCurPiece.key3);
}

void TGameRules::BorrarPieza(const TShape& s, int row, int col) { EscribirCeldas(s, row, col, 0); }

// Compacts bottom-up: s reads each row, d is where the next kept row lands, and full rows are
// counted and skipped. Example: rows 19 and 18 full → k=2, rows 17..0 move to 19..2, d ends at 1,
// and rows 0..1 are zeroed. Hidden rows -4..-1 are neither tested nor moved.
int TGameRules::EliminarLineas() {
    int k = 0;
    int d = FilasVisibles - 1;
    for (int s = FilasVisibles - 1; s >= 0; --s) {
        bool llena = true;
        for (int c = 0; c < Columnas; ++c) llena = llena && fBoard(s, c) != 0;
        if (llena) {
            ++k;
        } else {
            for (int c = 0; c < Columnas; ++c) fBoard(d, c) = fBoard(s, c);
            --d;
        }
    }
    for (int r = 0; r <= d; ++r)
        for (int c = 0; c < Columnas; ++c) fBoard(r, c) = 0;
    return k;
}

void TGameRules::MoverPieza(TMovimiento kind) {
    // A resting piece waits for the loop to settle it; letting it slide first would
    // leave it hanging wherever it slid to.
    if (fPiecePlaced) return;
    // A pointer, so it can be re-aimed at the turned shape.
    const TShape* s = &FormaActual();
    BorrarPieza(*s, fPosRow, fPosCol);
    switch (kind) {
        case TMovimiento::Izquierda:
            if (PiezaCabe(*s, fPosRow, fPosCol - 1)) --fPosCol;
            break;
        case TMovimiento::Derecha:
            if (PiezaCabe(*s, fPosRow, fPosCol + 1)) ++fPosCol;
            break;
        case TMovimiento::Abajo:
            if (PiezaCabe(*s, fPosRow + 1, fPosCol))
                ++fPosRow;
            else
                fPiecePlaced = true;
            break;
        case TMovimiento::Girar: {
            // Rotation 3 wraps to 0. There is no shifting sideways: a turn that does not fit at
            // the same anchor is dropped.
            const int r = (fCurPiece.key2 + 1) % 4;
            if (PiezaCabe(Piezas[fCurPiece.key1][r], fPosRow, fPosCol)) {
                fCurPiece.key2 = r;
                // Must follow the turn, or the old shape would be written back while key2 names
                // the new one, and the next erase would miss cells.
                s = &FormaActual();
            }
            break;
        }
    }
    // Runs even when the move was refused, restoring the erased piece.
    ColocarPieza(*s, fPosRow, fPosCol);
}

void TGameRules::SumarLineas(int k) {
    if (k <= 0) return;
    // For example, k=4 gives 40 + 60 = 100 points.
    fPuntaje += PuntosPorFila * k + BonoPorFilaExtra * (k - 1);
    fLineas += k;
    // At most one level per call, even when the score passes two thresholds. Level 0 ends at 500,
    // level 1 at 1000. The move time goes 200, 175, … down to 25.
    if (fPuntaje >= PuntajePorNivel * (fNivel + 1)) {
        ++fNivel;
        fTiempoPiezaMove = std::max(fTiempoPiezaMove - PasoTiempo, TiempoMinimo);
    }
}

// A piece resting with its anchor above row 0 ends the game, even if its lower cells are in the
// field. The board and pieces are then left as they are.
TAsiento TGameRules::ResolverAsiento() {
    TAsiento a;
    if (!fPiecePlaced) return a;
    a.asentada = true;
    if (fPosRow < 0) {
        a.perdida = true;
        fTerminate = true;
        return a;
    }
    a.filas = EliminarLineas();
    SumarLineas(a.filas);
    fPosRow = FilaEntrada;
    fPosCol = ColumnaEntrada;
    fPiecePlaced = false;
    // The new piece is not written here. The next MoverPieza erases its entry cells, all in hidden
    // rows, and then writes it.
    fCurPiece = fNextPiece;
    fNextPiece = PiezaAlAzar();
    return a;
}

}  // namespace bloquix
