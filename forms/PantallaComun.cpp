#include "PantallaComun.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "DataControls.h"

QFont fuenteRotulo() { return QFont(QStringLiteral("Arial"), 12, QFont::Bold); }

QLabel* etiqueta(QWidget* parent, const char* name, const QString& caption) {
    auto* l = nombrar(new QLabel(caption, parent), name);
    l->setFont(fuenteRotulo());
    return l;
}

namespace {
template <class Box>
Box* announced(Box* box, const char* name, QLabel* label) {
    label->setBuddy(box);
    return nombrar(box, name, label->text());
}
}  // namespace

namespace {
class TragaEscape : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        return k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier;
    }
};
}  // namespace

void sinEscape(QDialog* screen) { screen->installEventFilter(new TragaEscape(screen)); }

kastrel::DBEdit* editDatos(QWidget* parent, const char* name, QLabel* label) {
    return announced(new kastrel::DBEdit(parent), name, label);
}

QLineEdit* editLibre(QWidget* parent, const char* name, QLabel* label) {
    return announced(new QLineEdit(parent), name, label);
}

QPushButton* boton(QWidget* parent, const char* name, const QString& caption,
                   QStyle::StandardPixmap picture) {
    auto* b = nombrar(new QPushButton(parent->style()->standardIcon(picture), caption, parent),
                      name, QString(caption).remove(QLatin1Char('&')));
    b->setAutoDefault(false);
    return b;
}
