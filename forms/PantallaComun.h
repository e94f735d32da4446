#pragma once

#include <QAbstractButton>
#include <QFont>
#include <QStyle>

#include "Messages.h"

class QCheckBox;
class QDialog;
class QIcon;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;
namespace kastrel {
class DBCheckBox;
class DBEdit;
class DBLookupComboBox;
}  // namespace kastrel

// Controls as the screens draw them: named after their component, and named
// for screen readers after their label or caption. Every builder takes the
// parent first and the component's name second.

// The screens' caption type: Arial 12 pt bold.
QFont fuenteRotulo();
// Names a control after its component and, when given, for screen readers.
template <class W>
W* nombrar(W* w, const char* name, const QString& accesible = QString()) {
    w->setObjectName(QLatin1String(name));
    if (!accesible.isEmpty()) w->setAccessibleName(accesible);
    return w;
}
// Label in the caption type.
QLabel* etiqueta(QWidget* parent, const char* name, const QString& caption);
// Data-bound edit box announced by label (its buddy).
kastrel::DBEdit* editDatos(QWidget* parent, const char* name, QLabel* label);
// Plain edit box announced by label (its buddy).
QLineEdit* editLibre(QWidget* parent, const char* name, QLabel* label);
// A standard dialog picture (ok, cancel, close, apply, yes, no).
QIcon iconoEstandar(const QWidget* w, QStyle::StandardPixmap picture);
// Data-bound drop-down list announced by label (its buddy).
kastrel::DBLookupComboBox* listaDatos(QWidget* parent, const char* name, QLabel* label);
// Tick box in the caption type.
QCheckBox* casilla(QWidget* parent, const char* name, const QString& caption);
// Data-bound tick box in the caption type.
kastrel::DBCheckBox* casillaDatos(QWidget* parent, const char* name, const QString& caption);
// Push button with a picture (none for a null icon); out of Enter's reach
// unless the screen has a default button (botonPorDefecto).
QPushButton* boton(QWidget* parent, const char* name, const QString& caption, const QIcon& picture);
// The same with one of the style's standard pictures.
QPushButton* boton(QWidget* parent, const char* name, const QString& caption,
                   QStyle::StandardPixmap picture);
// Makes principal the screen's default button, pressed by Enter unless the
// focus is on another of the screen's buttons, which Enter then presses.
// Call it once the screen's buttons exist.
void botonPorDefecto(QDialog* screen, QPushButton* principal);
// A flat picture button, raised only under the pointer; like the designer's
// speed buttons it never takes the focus.
QToolButton* botonPlano(QWidget* parent, const char* name, const QString& accesible,
                        const QIcon& picture);

// Esc does nothing on a screen without a cancel button (the close box still
// closes it).
void sinEscape(QDialog* screen);

// Runs a screen's handler on each click; what it throws is reported, never lost.
template <class Screen>
void alPulsar(QAbstractButton* button, Screen* screen, void (Screen::*handler)()) {
    QObject::connect(button, &QAbstractButton::clicked, screen,
                     [screen, handler] { kastrel::guarded([&] { (screen->*handler)(); }); });
}
