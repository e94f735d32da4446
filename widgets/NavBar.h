#pragma once

#include <QFrame>
#include <QToolButton>
#include <array>
#include <cstdint>
#include <functional>

namespace kastrel {

// The action of each button of the bar, kept as the button's Tag: 1 to 9 in
// the order the buttons stand.
enum NavAction : uint8_t {
    navFirst = 1,
    navPrior,
    navNext,
    navLast,
    navInsert,
    navEdit,
    navDelete,
    navPost,
    navCancel
};

// The nine-button record bar along the top of a table screen. It only lays
// the buttons out; what they do is NavegarTabla's, driven by the screen's one
// click handler, and their enabled flags are whatever that routine last set.
class NavBar : public QFrame {
    Q_OBJECT
  public:
    explicit NavBar(QWidget* parent = nullptr);

    QToolButton* btnPrimero;
    QToolButton* btnAtras;
    QToolButton* BtnSiguiente;
    QToolButton* BtnUltimo;
    QToolButton* BtnNuevo;
    QToolButton* BtnEditar;
    QToolButton* BtnEliminar;
    QToolButton* BtnGuardar;
    QToolButton* BtnCancelar;

    std::array<QToolButton*, 9> buttons() const;
    // The keyboard order: Eliminar last although it stands seventh.
    std::array<QToolButton*, 9> tabOrder() const;
    // The screen's handler; it receives the button, whose Tag is its action.
    void setClickHandler(std::function<void(QToolButton*)> handler);
    static int tagOf(const QObject* button);

  private:
    std::function<void(QToolButton*)> click;
};

}  // namespace kastrel
