/*
 * Implements the falling-blocks game window. A fixed-size client area holds the field, the
 * next-piece preview and the counters, all painted from fReglas, which holds the board, the
 * current and next pieces, the score and the timing. A 1 ms precise timer runs CicloJuego. That
 * drops the piece one row whenever fReloj exceeds the piece's fall time, then asks the rules to
 * resolve a resting piece, then repaints what changed. Arrow keys move the piece through the same
 * MoverPieza. While fReglas.fTerminate is true, keys are ignored and the loop stops itself. A game
 * starts only from "Nuevo", and an open menu pauses it.
 */
#include "UBoard.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

#include "PantallaComun.h"

using namespace bloquix;

TGameBoard* GameBoard = nullptr;

namespace {

// Side in pixels of a field cell, drawn at the grid step computed in RectCelda.
constexpr int LadoCelda = 21;
constexpr int LadoCeldaPrevia = 17;
// The preview is 4 by 4 cells. On the 67-pixel box the step is 67/4 = 16, so column 3 starts at 49
// and its 17-pixel cell ends at 66.
constexpr int LadoPrevia = 4;
// Background of the client area and of both painted boxes.
const QColor ColorFondo(102, 116, 138);
const QColor PlumaCampo(204, 216, 236);
const QColor PlumaLateral(172, 208, 155);

// A surface painted entirely by its owner; it fills its whole area, so Qt need not
// erase it first.
class TPaintBox : public QWidget {
  public:
    // The callback is moved in and held for the widget's life. With WA_OpaquePaintEvent, each
    // painter must cover every pixel, which both do by filling the whole rect first.
    TPaintBox(QWidget* parent, std::function<void(QPainter&)> pintar)
        : QWidget(parent), OnPaint(std::move(pintar)) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        OnPaint(p);
    }

  private:
    std::function<void(QPainter&)> OnPaint;
};

// An outline with a clear inside.
class TMarco : public QWidget {
  public:
    // Lets clicks pass through the outline to whatever lies under it.
    TMarco(QWidget* parent, QColor pluma) : QWidget(parent), Pluma(pluma) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(Pluma);
        // Shrinking by one keeps the 1-pixel pen inside the widget. Otherwise the right and bottom
        // edges would fall outside and be clipped.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

  private:
    QColor Pluma;
};

// A filled square with a soft bump edge: raised outer ring, sunken inner ring.
void DibujarCelda(QPainter& p, const QRect& r, const QColor& relleno, const QColor& pluma) {
    p.setPen(pluma);
    p.setBrush(relleno);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    // rr and b are the cell's last pixel column and row. For a 21-pixel cell at left 1, rr is 21.
    const int l = r.left(), t = r.top(), rr = r.left() + r.width() - 1,
              b = r.top() + r.height() - 1;
    const QColor claro(255, 255, 255), luz(227, 227, 227), sombra(160, 160, 160),
        oscuro(105, 105, 105);
    // White top-left and dark bottom-right on the outer ring, then the reverse shades one pixel
    // in, make the bump.
    p.setPen(claro);
    p.drawLine(l, t, rr - 1, t);
    p.drawLine(l, t, l, b - 1);
    p.setPen(oscuro);
    p.drawLine(l, b, rr, b);
    p.drawLine(rr, t, rr, b);
    p.setPen(sombra);
    p.drawLine(l + 1, t + 1, rr - 2, t + 1);
    p.drawLine(l + 1, t + 1, l + 1, b - 2);
    p.setPen(luz);
    p.drawLine(l + 1, b - 1, rr - 1, b - 1);
    p.drawLine(rr - 1, t + 1, rr - 1, b - 1);
}

}  // namespace

TGameBoard::TGameBoard(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("GameBoard"));
    setWindowTitle(QStringLiteral("ULKA Bloquix"));
    // Without a close button hint, the title bar offers no close box, so the game is left through
    // its menu.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setAccessibleName(QStringLiteral("ULKA Bloquix"));

    auto* marco = new QVBoxLayout(this);
    marco->setContentsMargins(0, 0, 0, 0);
    marco->setSpacing(0);
    // The window takes the layout's size and cannot be resized.
    marco->setSizeConstraint(QLayout::SetFixedSize);

    MainMenu1 = nombrar(new QMenuBar(this), "MainMenu1", QStringLiteral("Menú del juego"));
    Juego1 =
        nombrar(MainMenu1->addMenu(QStringLiteral("Juego")), "Juego1", QStringLiteral("Juego"));
    Nuevo1 = Juego1->addAction(QStringLiteral("Nuevo"));
    Nuevo1->setObjectName(QStringLiteral("Nuevo1"));
    Juego1->addSeparator()->setObjectName(QStringLiteral("N1"));
    Salir1 = Juego1->addAction(QStringLiteral("Salir"));
    Salir1->setObjectName(QStringLiteral("Salir1"));
    marco->setMenuBar(MainMenu1);

    // Must run before Inicializar, which uses labEnd, the counters and GameGrid.
    crearCliente();
    marco->addWidget(Cliente);

    fCiclo = new QTimer(this);
    fCiclo->setObjectName(QStringLiteral("fCiclo"));
    // A 1 ms precise interval keeps the loop polling. The fall speed comes from fReloj, not from
    // the timer.
    fCiclo->setInterval(1);
    fCiclo->setTimerType(Qt::PreciseTimer);
    connect(fCiclo, &QTimer::timeout, this, &TGameBoard::CicloJuego);
    connect(Nuevo1, &QAction::triggered, this, &TGameBoard::Nuevo1Click);
    connect(Salir1, &QAction::triggered, this, &TGameBoard::Salir1Click);
    // A menu held open pauses the game, as a modal menu loop would.
    connect(Juego1, &QMenu::aboutToShow, this, [this] { Pausar(true); });
    connect(Juego1, &QMenu::aboutToHide, this, [this] { Pausar(false); });

    move(252, 176);
    // Clears the board and counters so the first showing is empty.
    Inicializar();
    // No game runs until "Nuevo": keys stay blocked.
    fReglas.fTerminate = true;
}

// The playing field, the next piece and the counters, where the old form had them.
void TGameBoard::crearCliente() {
    // Fixed at 322 by 412, as the absolute positions of the children below assume.
    Cliente = nombrar(new QWidget(this), "Cliente");
    Cliente->setFixedSize(322, 412);
    Cliente->setAutoFillBackground(true);
    QPalette pal = Cliente->palette();
    pal.setColor(QPalette::Window, ColorFondo);
    Cliente->setPalette(pal);
    Cliente->setFont(QFont(QStringLiteral("Verdana"), 8));

    // The outline at (2,3) is 211 by 409 and encloses the 203 by 403 field placed at (6,6).
    nombrar(new TMarco(Cliente, PlumaCampo), "Shape1")->setGeometry(2, 3, 211, 409);
    GameGrid = nombrar(new TPaintBox(Cliente, [this](QPainter& p) { GameGridPaint(p); }),
                       "GameGrid", QStringLiteral("Campo de juego"));
    GameGrid->setGeometry(6, 6, 203, 403);

    nombrar(new TMarco(Cliente, PlumaLateral), "Shape2")->setGeometry(216, 3, 106, 409);
    crearRotulos();
}

void TGameBoard::crearRotulos() {
    // Captions sized to their text where the old form put them; the counters
    // in the caption type, aqua on black.
    auto rotulo = [&](const char* name, const QString& text, int x, int y, int size,
                      const QColor& color) {
        auto* l = etiqueta(Cliente, name, text);
        l->setFont(QFont(QStringLiteral("MS Sans Serif"), size, QFont::Bold));
        // Only the text colour is set, so the captions show the client's background behind them.
        l->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
        l->move(x, y);
        l->adjustSize();
        return l;
    };
    auto contador = [&](const char* name, const QString& accesible, int x, int y) {
        auto* l = etiqueta(Cliente, name, QStringLiteral("0"));
        l->setAccessibleName(accesible);
        l->setStyleSheet(QStringLiteral("color: #00ffff; background-color: #000000;"));
        l->setGeometry(x, y, 87, 20);
        return l;
    };
    const QColor blanco(Qt::white), aqua(0, 255, 255);
    rotulo("Label1", QStringLiteral("Próximo:"), 232, 12, 8, blanco);
    PreviewGrid = nombrar(new TPaintBox(Cliente, [this](QPainter& p) { PreviewGridPaint(p); }),
                          "PreviewGrid", QStringLiteral("Próxima pieza"));
    PreviewGrid->setGeometry(232, 30, 67, 67);

    rotulo("Label2", QStringLiteral("Puntaje:"), 225, 114, 8, blanco);
    LabScore = contador("LabScore", QStringLiteral("Puntaje"), 225, 131);
    rotulo("Label3", QStringLiteral("Lineas:"), 225, 166, 8, blanco);
    LabLine = contador("LabLine", QStringLiteral("Líneas"), 225, 183);
    rotulo("Label4", QStringLiteral("Nivel:"), 225, 218, 8, blanco);
    lablevel = contador("lablevel", QStringLiteral("Nivel"), 225, 235);
    labEnd = rotulo("labEnd", QStringLiteral("Perdiste!!!"), 225, 307, 10, aqua);
    // Captions without an accessible name are read by their text. The counters keep the names
    // given above.
    for (QLabel* l : Cliente->findChildren<QLabel*>())
        if (l->accessibleName().isEmpty()) l->setAccessibleName(l->text());
}

bool TGameBoard::Jugando() const { return !fReglas.fTerminate; }

// Indices 1 to NumColores, with 0 meaning an empty cell. Index 3 gives tabla[2], teal, and
// anything out of range gives an invalid colour.
QColor TGameBoard::Colores(int indice) {
    static const QColor tabla[NumColores] = {
        {255, 0, 0}, {255, 255, 0}, {0, 128, 128}, {0, 0, 255}, {128, 0, 128},
        {0, 255, 0}, {255, 0, 255}, {0, 255, 255}, {128, 0, 0}, {192, 192, 192}};
    return indice >= 1 && indice <= NumColores ? tabla[indice - 1] : QColor();
}

QRect TGameBoard::RectCelda(int row, int col) const {
    // Out of range gives an empty rect. Uniting that in InvalidarPieza adds nothing.
    if (row < 0 || row > FilasVisibles || col < 0 || col > Columnas) return {};
    // Integer division sets the step, and the +1 moves each cell off the field's border line.
    return QRect(GameGrid->width() / Columnas * col + 1,
                 GameGrid->height() / FilasVisibles * row + 1, LadoCelda, LadoCelda);
}

QRect TGameBoard::RectCeldaPrevia(int row, int col) const {
    if (row < 0 || row > LadoPrevia || col < 0 || col > LadoPrevia) return {};
    return QRect(PreviewGrid->width() / LadoPrevia * col + 1,
                 PreviewGrid->height() / LadoPrevia * row + 1, LadoCeldaPrevia, LadoCeldaPrevia);
}

void TGameBoard::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) return;  // the game closes only through its menu
    FormKeyDown(e);
}

void TGameBoard::FormKeyDown(QKeyEvent* e) {
    // Before "Nuevo", after a hide or after a close, arrow keys do nothing.
    if (fReglas.fTerminate) return;
    switch (e->key()) {
        case Qt::Key_Down:
            MoverPieza(TMovimiento::Abajo);
            break;
        case Qt::Key_Left:
            MoverPieza(TMovimiento::Izquierda);
            break;
        case Qt::Key_Right:
            MoverPieza(TMovimiento::Derecha);
            break;
        case Qt::Key_Up:
            // Up rotates the piece instead of moving it.
            MoverPieza(TMovimiento::Girar);
            break;
        default:
            break;
    }
}

// Stopping the timer here covers reject, the menu's Salir and any other way the window is hidden.
void TGameBoard::hideEvent(QHideEvent* e) {
    // Whatever way the window goes away, the game stops; the board stays for next time.
    fReglas.fTerminate = true;
    fCiclo->stop();
    QDialog::hideEvent(e);
}

// Sets the flag on close as well, so the game stays stopped once the window is closed.
void TGameBoard::closeEvent(QCloseEvent* e) {
    fReglas.fTerminate = true;
    QDialog::closeEvent(e);
}

// Fills the whole field first, as the opaque paint requires, then draws only the cells whose value
// is above zero.
void TGameBoard::GameGridPaint(QPainter& p) {
    p.setPen(PlumaCampo);
    p.setBrush(ColorFondo);
    p.drawRect(GameGrid->rect().adjusted(0, 0, -1, -1));
    for (int row = 0; row < FilasVisibles; ++row)
        for (int col = 0; col < Columnas; ++col)
            if (const int c = fReglas.fBoard(row, col); c > 0)
                DibujarCelda(p, RectCelda(row, col), Colores(c), PlumaCampo);
}

void TGameBoard::PreviewGridPaint(QPainter& p) {
    p.setPen(PlumaLateral);
    p.setBrush(ColorFondo);
    p.drawRect(PreviewGrid->rect().adjusted(0, 0, -1, -1));
    const TPieceKey& n = fReglas.fNextPiece;
    if (n.key3 < 1) return;  // before the first game there is no next piece to show
    // key1 and key2 pick the shape from Piezas, and key3 is its colour index.
    const TShape& s = Piezas[n.key1][n.key2];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (s[i][j]) DibujarCelda(p, RectCeldaPrevia(i, j), Colores(n.key3), PlumaLateral);
}

void TGameBoard::Nuevo1Click() { NuevoJuego(); }

// The game is paused while the question is open. "Yes" rejects the dialog, which hides it and so
// stops the game; "No" resumes it.
void TGameBoard::Salir1Click() {
    Pausar(true);
    QMessageBox caja(QMessageBox::Question, QStringLiteral("Confirmación"),
                     QStringLiteral("¿Quieres salir?"), QMessageBox::Yes | QMessageBox::No, this);
    caja.setDefaultButton(QMessageBox::Yes);
    if (caja.exec() == QMessageBox::Yes)
        reject();
    else
        Pausar(false);
}

void TGameBoard::Inicializar() {
    fReglas.Inicializar();
    MostrarContadores();
    labEnd->hide();
    GameGrid->update();
}

// Order matters: the board is reset, pieces are drawn, the state is set to playing, and the
// preview is repainted before the clock and the loop start.
void TGameBoard::NuevoJuego() {
    Inicializar();
    fReglas.SortearPiezas();
    fReglas.fEstadoJuego = estJugando;
    InvalidarPrevia();
    fReloj.start();
    fCiclo->start();
}

// One pass of the loop; the timer's gaps let keys, menu and painting through between
// passes, in the order the loop always had: fall step, then a resting piece.
void TGameBoard::CicloJuego() {
    // A stop request is honoured on the next pass, which ends the loop.
    if (fReglas.fTerminate) {
        fCiclo->stop();
        return;
    }
    // If fTiempoPiezaMove were 500, the piece would drop once every 500 ms, and restarting the
    // clock times the next drop from here.
    if (fReloj.elapsed() > qint64(fReglas.fTiempoPiezaMove)) {
        MoverPieza(TMovimiento::Abajo);
        fReloj.restart();
    }
    // The result tells whether the game is lost, how many rows were cleared, and whether a piece
    // came to rest.
    const TAsiento a = fReglas.ResolverAsiento();
    // On a loss, the message is shown and the loop stops. No further pass runs until "Nuevo".
    if (a.perdida) {
        labEnd->show();
        fCiclo->stop();
        return;
    }
    // Clearing rows moves the whole board, so all of it is repainted and the counters are
    // refreshed.
    if (a.filas > 0) {
        GameGrid->update();
        MostrarContadores();
    }
    // A piece at rest means a new next piece, so the preview is repainted.
    if (a.asentada) InvalidarPrevia();
}

// Only the area around the piece's new anchor is repainted, not the whole field.
void TGameBoard::MoverPieza(TMovimiento kind) {
    fReglas.MoverPieza(kind);
    InvalidarPieza(fReglas.fPosRow, fReglas.fPosCol);
}

// One area around the anchor covers the piece's old and new places after any single step.
void TGameBoard::InvalidarPieza(int row, int col) {
    // Rows row-1 to row+3 and columns col-1 to col+4 cover a 4 by 4 piece shifted one cell in any
    // direction. For anchor (5,3), that is rows 4 to 8 and columns 2 to 7.
    QRect zona;
    for (int r = row - 1; r <= row + 3; ++r)
        for (int c = col - 1; c <= col + 4; ++c) zona |= RectCelda(r, c);
    if (!zona.isEmpty()) GameGrid->update(zona);
}

void TGameBoard::InvalidarPrevia() { PreviewGrid->update(); }

void TGameBoard::MostrarContadores() {
    LabScore->setText(QString::number(fReglas.fPuntaje));
    LabLine->setText(QString::number(fReglas.fLineas));
    lablevel->setText(QString::number(fReglas.fNivel));
}

// The game resumes only while it is running and the window is visible, so closing the menu does
// not restart a finished or hidden game.
void TGameBoard::Pausar(bool pausa) {
    if (pausa)
        fCiclo->stop();
    else if (!fReglas.fTerminate && isVisible())
        fCiclo->start();
}
