#pragma once

#include <QDialog>
#include <QElapsedTimer>

#include "GameRules.h"

class QLabel;
class QMenu;
class QMenuBar;
class QAction;
class QTimer;
class QPainter;

// "ULKA Bloquix", the falling-block game behind the About box. Created once at start-up
// and shown modally; closing it only hides it and keeps the board.
class TGameBoard : public QDialog {
    Q_OBJECT

  public:
    explicit TGameBoard(QWidget* parent = nullptr);

    // Read-only view of the game, for whoever needs to know how it stands.
    const bloquix::TGameRules& Reglas() const { return fReglas; }
    bool Jugando() const;

    // Pixel rectangles of a cell (right and bottom exclusive); empty outside the grid.
    QRect RectCelda(int row, int col) const;
    QRect RectCeldaPrevia(int row, int col) const;

    static QColor Colores(int indice);

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    void FormKeyDown(QKeyEvent* e);
    void GameGridPaint(QPainter& p);
    void PreviewGridPaint(QPainter& p);
    void Nuevo1Click();
    void Salir1Click();

    void crearCliente();
    void crearRotulos();
    void Inicializar();
    void NuevoJuego();
    void CicloJuego();
    void MoverPieza(bloquix::TMovimiento kind);
    void InvalidarPieza(int row, int col);
    void InvalidarPrevia();
    void MostrarContadores();
    void Pausar(bool pausa);

    QWidget* Cliente;
    QMenuBar* MainMenu1;
    QMenu* Juego1;
    QAction* Nuevo1;
    QAction* Salir1;
    QWidget* GameGrid;
    QWidget* PreviewGrid;
    QLabel* LabScore;
    QLabel* LabLine;
    QLabel* lablevel;
    QLabel* labEnd;

    bloquix::TGameRules fReglas;
    int fOffx = 0;
    int fOffy = 0;
    QTimer* fCiclo;        // one pass of the game loop per millisecond
    QElapsedTimer fReloj;  // time since the last fall step
};

extern TGameBoard* GameBoard;
