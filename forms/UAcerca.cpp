/*
 * Shows the about dialog at a fixed size: a white panel holding the emblem and two captions over a
 * decorative strip, plus an Aceptar button. Every key press goes to FormKeyDown, whether the
 * dialog gets it directly or through the filter it installs on every child. FormKeyDown sets tag
 * to 1 once Shift, Ctrl and Alt are all held, counting the key just pressed, and nothing ever sets
 * it back. After that, a left-button release inside the emblem runs the global GameBoard modally,
 * if one exists.
 */
#include "UAcerca.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "PantallaComun.h"
#include "UBoard.h"

TAcerca* Acerca = nullptr;

// Resources of a static library are registered only when asked for by name.
static void CargarImagenes() { Q_INIT_RESOURCE(acerca); }

namespace {

// Example: with Ctrl and Alt held, pressing Shift may be reported without Shift among the
// modifiers. The Key_Shift case adds it, giving all three.
Qt::KeyboardModifiers ConLaTecla(const QKeyEvent* e) {
    // The modifier being pressed counts as held, so pressing the third one arms too.
    Qt::KeyboardModifiers m = e->modifiers();
    // X keyboards turn Alt pressed with Shift held into Meta.
    if (m & Qt::MetaModifier) m |= Qt::AltModifier;
    switch (e->key()) {
        case Qt::Key_Shift:
            return m | Qt::ShiftModifier;
        case Qt::Key_Control:
            return m | Qt::ControlModifier;
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
            return m | Qt::AltModifier;
        default:
            return m;
    }
}

}  // namespace

TAcerca::TAcerca(QWidget* parent) : QDialog(parent) {
    CargarImagenes();
    setObjectName(QStringLiteral("Acerca"));
    setWindowTitle(QStringLiteral("Acerca de..."));
    setAccessibleName(QStringLiteral("Acerca de..."));
    // A fixed-size dialog: the size set on the next line is final.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(398, 251);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));

    // Created first so it lies behind the panel and the button.
    Image1 = nombrar(new QLabel(this), "Image1", QStringLiteral("Franja decorativa"));
    Image1->setPixmap(QPixmap(QStringLiteral(":/acerca/imagenes/franja.png")));
    Image1->setScaledContents(true);
    Image1->setGeometry(8, 176, 382, 77);

    Panel1 = nombrar(new QFrame(this), "Panel1", QStringLiteral("Créditos"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(1);
    Panel1->setAutoFillBackground(true);
    Panel1->setPalette(pal);
    Panel1->setGeometry(9, 8, 381, 195);

    Image2 = nombrar(new QLabel(Panel1), "Image2", QStringLiteral("Escudo de la institución"));
    Image2->setPixmap(QPixmap(QStringLiteral(":/acerca/imagenes/escudo.jpg")));
    Image2->setScaledContents(true);
    Image2->setGeometry(149, 3, 88, 105);
    // Filters the emblem's own events so the dialog sees its mouse clicks, which a QLabel would
    // otherwise ignore.
    Image2->installEventFilter(this);

    Label1 = etiqueta(Panel1, "Label1", QStringLiteral("Instituto Estatal de Transparencia"));
    Label1->setGeometry(6, 111, 369, 27);
    Label2 =
        etiqueta(Panel1, "Label2",
                 QStringLiteral("Dirección de Administración\nDepartamento de Recursos Humanos"));
    Label2->setGeometry(58, 136, 273, 37);
    Label2->setFont(QFont(QStringLiteral("Arial"), 10, QFont::Bold));
    // Black centred lines on the white panel, whatever the theme; read as one line.
    for (QLabel* l : {Label1, Label2}) {
        // The accessible name joins the two lines with a space, so Label2 is read as "Dirección de
        // Administración Departamento de Recursos Humanos".
        l->setAccessibleName(l->text().replace(QLatin1Char('\n'), QLatin1Char(' ')));
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        l->setWordWrap(true);
        l->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    }

    OKButton = boton(this, "OKButton", QStringLiteral("Aceptar"), QIcon());
    OKButton->setGeometry(158, 218, 75, 25);
    // Enter then presses Aceptar, which accepts the dialog.
    botonPorDefecto(this, OKButton);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    // Key preview: the window sees every key before the control with the focus.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

// Keys are caught from any child, but clicks only from the emblem. The base result is returned, so
// the child still receives its event.
bool TAcerca::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        FormKeyDown(static_cast<QKeyEvent*>(event));
    } else if (watched == Image2 && event->type() == QEvent::MouseButtonRelease) {
        const auto* m = static_cast<QMouseEvent*>(event);
        // Counting only a release inside the emblem means a press dragged off it does not trigger
        // the game.
        if (m->button() == Qt::LeftButton && Image2->rect().contains(m->position().toPoint()))
            Image2Click();
    }
    return QDialog::eventFilter(watched, event);
}

void TAcerca::keyPressEvent(QKeyEvent* e) {
    // Handles keys the dialog gets itself. If a key reaches FormKeyDown twice, the result is the
    // same, since it only ever sets 1.
    FormKeyDown(e);
    QDialog::keyPressEvent(e);
}

void TAcerca::FormKeyDown(const QKeyEvent* e) {
    const Qt::KeyboardModifiers todos = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    // All three bits must be present. Any other held keys don't matter.
    if ((ConLaTecla(e) & todos) == todos) tag = 1;
}

void TAcerca::Image2Click() {
    // With GameBoard null, the armed click does nothing.
    if (tag == 1 && GameBoard) GameBoard->exec();
}
