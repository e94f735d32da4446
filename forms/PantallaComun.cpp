/*
 * Builds the screens' common controls. Each builder creates a widget under its parent and names it
 * through nombrar; where a label is passed, the widget also becomes that label's buddy and takes
 * the label's text as its accessible name. Buttons are made with autoDefault off, so Enter presses
 * none of them until botonPorDefecto turns it back on for a dialog's direct child buttons and
 * marks one as the default. That means botonPorDefecto must run after the buttons exist. Standard
 * dialog pictures come from the style's own resource files when those exist, and otherwise from
 * the style's lookup.
 */
#include "PantallaComun.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "DataControls.h"

QFont fuenteRotulo() { return QFont(QStringLiteral("Arial"), 12, QFont::Bold); }

QLabel* etiqueta(QWidget* parent, const char* name, const QString& caption) {
    auto* l = nombrar(new QLabel(caption, parent), name);
    l->setFont(fuenteRotulo());
    return l;
}

namespace {
// The buddy link lets the label's mnemonic move the focus to box. Passing the label's text means a
// screen reader announces the box by its caption.
template <class Box>
Box* announced(Box* box, const char* name, QLabel* label) {
    label->setBuddy(box);
    return nombrar(box, name, label->text());
}
}  // namespace

namespace {
// Swallows a bare Esc before the dialog's own key handling can reject it. Esc with any modifier
// held, and every other event, passes through.
class TragaEscape : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        // Returning true consumes the event. Esc pressed with Shift, for example, yields false and
        // reaches the dialog as usual.
        return k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier;
    }
};
}  // namespace

// The filter is parented to the screen, so it is deleted along with the screen.
void sinEscape(QDialog* screen) { screen->installEventFilter(new TragaEscape(screen)); }

kastrel::DBEdit* editDatos(QWidget* parent, const char* name, QLabel* label) {
    return announced(new kastrel::DBEdit(parent), name, label);
}

QLineEdit* editLibre(QWidget* parent, const char* name, QLabel* label) {
    return announced(new QLineEdit(parent), name, label);
}

// The style's own lookup searches the desktop's icon theme first, which was a
// third of the login's start; these pictures are the ones the style itself
// falls back on, so the buttons look the same on every desktop.
QIcon iconoEstandar(const QWidget* w, QStyle::StandardPixmap picture) {
    // These six pictures are the only ones looked up in the built-in resource files. Every other
    // picture goes straight to the style at the end.
    static constexpr std::pair<QStyle::StandardPixmap, const char*> propias[] = {
        {QStyle::SP_DialogOkButton, "ok"},       {QStyle::SP_DialogCancelButton, "cancel"},
        {QStyle::SP_DialogCloseButton, "close"}, {QStyle::SP_DialogApplyButton, "apply"},
        {QStyle::SP_DialogYesButton, "yes"},     {QStyle::SP_DialogNoButton, "no"}};
    for (const auto& [estandar, nombre] : propias) {
        if (estandar != picture) continue;
        const QString base =
            QStringLiteral(":/qt-project.org/styles/commonstyle/images/standardbutton-%1-")
                .arg(QLatin1String(nombre));
        // If the 16-pixel file is absent from the resources, the break skips to the style's
        // lookup. For SP_DialogOkButton, the name checked is the common style's
        // "standardbutton-ok-16.png".
        if (!QFile::exists(base + QStringLiteral("16.png"))) break;
        // Each picture is read as it is added: the larger one only where a
        // screen is dense enough to show it.
        QIcon icono;
        icono.addFile(base + QStringLiteral("16.png"), QSize(16, 16));
        // On a screen with a ratio of 2, the 32-pixel file is added as well, so Qt can pick the
        // sharper one.
        if (qApp->devicePixelRatio() > 1)
            icono.addFile(base + QStringLiteral("32.png"), QSize(32, 32));
        return icono;
    }
    // Reached for any picture outside the table, or when its resource file is missing.
    return w->style()->standardIcon(picture);
}

kastrel::DBLookupComboBox* listaDatos(QWidget* parent, const char* name, QLabel* label) {
    return announced(new kastrel::DBLookupComboBox(parent), name, label);
}

namespace {
template <class Box>
Box* casillaEnRotulo(QWidget* parent, const char* name, const QString& caption) {
    auto* c = nombrar(new Box(caption, parent), name, caption);
    c->setFont(fuenteRotulo());
    return c;
}
}  // namespace

QCheckBox* casilla(QWidget* parent, const char* name, const QString& caption) {
    return casillaEnRotulo<QCheckBox>(parent, name, caption);
}

kastrel::DBCheckBox* casillaDatos(QWidget* parent, const char* name, const QString& caption) {
    return casillaEnRotulo<kastrel::DBCheckBox>(parent, name, caption);
}

QPushButton* boton(QWidget* parent, const char* name, const QString& caption,
                   const QIcon& picture) {
    // The accessible name drops the mnemonic marker, so "&Buscar" is read as "Buscar".
    auto* b = nombrar(new QPushButton(picture, caption, parent), name,
                      QString(caption).remove(QLatin1Char('&')));
    // Off by default, so pressing Enter on a screen does not set off whichever button last had the
    // focus.
    b->setAutoDefault(false);
    return b;
}

QPushButton* boton(QWidget* parent, const char* name, const QString& caption,
                   QStyle::StandardPixmap picture) {
    return boton(parent, name, caption, iconoEstandar(parent, picture));
}

void botonPorDefecto(QDialog* screen, QPushButton* principal) {
    // Only the dialog's direct children are switched. Buttons inside nested widgets stay out of
    // Enter's reach.
    for (QPushButton* b : screen->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        b->setAutoDefault(true);
    principal->setDefault(true);
}

QToolButton* botonPlano(QWidget* parent, const char* name, const QString& accesible,
                        const QIcon& picture) {
    auto* b = nombrar(new QToolButton(parent), name, accesible);
    b->setIcon(picture);
    b->setIconSize(QSize(24, 24));
    b->setAutoRaise(true);
    // Flat until pointed at, whatever the application's button style says.
    b->setStyleSheet(QStringLiteral(
        "QToolButton { border: 1px solid transparent; background: transparent; padding: 1px; }"
        "QToolButton:hover { border-color: #7FA7D6; background: #EAF3FD; }"
        "QToolButton:pressed { background: #9CC3EE; }"));
    b->setCursor(Qt::PointingHandCursor);
    // The button never takes the focus, so clicking it leaves the focus on the control that had
    // it.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}
