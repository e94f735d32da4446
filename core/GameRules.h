#pragma once

// Rules of the falling-block game "ULKA Bloquix", kept apart from its window so
// they can be checked without one.

#include <array>
#include <cstdint>
#include <random>

namespace bloquix {

constexpr int FilasVisibles = 20;
constexpr int FilasOcultas = 4;  // entry zone above the field, rows -4 to -1
constexpr int Columnas = 10;
constexpr int NumColores = 10;
constexpr int PuntosPorFila = 10;
constexpr int BonoPorFilaExtra = 20;
constexpr int PuntajePorNivel = 500;
constexpr int FilaEntrada = -4;
constexpr int ColumnaEntrada = 5;
constexpr std::uint32_t TiempoInicial = 200;
constexpr std::uint32_t PasoTiempo = 25;
constexpr std::uint32_t TiempoMinimo = 25;

// 24 rows indexed -4..19 by 10 columns; 0 is empty, otherwise a colour index 1..10.
class TBoard {
  public:
    std::int32_t& operator()(int row, int col) { return celdas[row + FilasOcultas][col]; }
    std::int32_t operator()(int row, int col) const { return celdas[row + FilasOcultas][col]; }
    static bool Dentro(int row, int col) {
        return row >= -FilasOcultas && row < FilasVisibles && col >= 0 && col < Columnas;
    }
    void Limpiar() { celdas = {}; }
    bool operator==(const TBoard&) const = default;

  private:
    std::array<std::array<std::int32_t, Columnas>, FilasVisibles + FilasOcultas> celdas{};
};

struct TPieceKey {
    std::int32_t key1 = 0;  // shape 0..6
    std::int32_t key2 = 0;  // rotation 0..3
    std::int32_t key3 = 0;  // colour index 1..10 (0 only before the first game)
    bool operator==(const TPieceKey&) const = default;
};

enum TEstadoJuego { estJugando = 0, estStop = 1 };

enum class TMovimiento { Izquierda, Derecha, Abajo, Girar };

using TShape = std::array<std::array<std::uint8_t, 4>, 4>;

// Piezas[shape][rotation]; every matrix has an occupied cell in its column 0.
extern const std::array<std::array<TShape, 4>, 7> Piezas;

// What one pass of the loop did after the fall step.
struct TAsiento {
    bool asentada = false;  // a piece came to rest and the next one entered
    bool perdida = false;   // it rested with its anchor above the field: game over
    int filas = 0;          // rows removed
};

class TGameRules {
  public:
    TGameRules();

    TBoard fBoard;
    std::int32_t fPosCol = ColumnaEntrada;
    std::int32_t fPosRow = FilaEntrada;
    std::int32_t fPuntaje = 0;
    std::int32_t fLineas = 0;
    std::int32_t fNivel = 0;
    std::uint32_t fTiempoPiezaMove = TiempoInicial;
    bool fPiecePlaced = false;
    bool fTerminate = false;
    TPieceKey fCurPiece;
    TPieceKey fNextPiece;
    TEstadoJuego fEstadoJuego = estStop;

    // Empty board, counters at zero, piece at the entry anchor.
    void Inicializar();
    // Seeds the generator from the clock and draws the falling and the next piece.
    void SortearPiezas();
    TPieceKey PiezaAlAzar();

    const TShape& FormaActual() const { return Piezas[fCurPiece.key1][fCurPiece.key2]; }
    bool PiezaCabe(const TShape& s, int row, int col) const;
    void ColocarPieza(const TShape& s, int row, int col);
    void BorrarPieza(const TShape& s, int row, int col);
    int EliminarLineas();
    void MoverPieza(TMovimiento kind);
    // Points, rows and at most one level for a clearance of k rows.
    void SumarLineas(int k);
    // The loop's handling of a resting piece: game over, or clear rows and let the next enter.
    TAsiento ResolverAsiento();

  private:
    void EscribirCeldas(const TShape& s, int row, int col, std::int32_t valor);

    std::mt19937 fAzar;
};

}  // namespace bloquix
