#include "PantallaComun.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "DataControls.h"

QLabel* etiqueta(QWidget* parent, const char* name, const QString& caption) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    l->setFont(QFont(QStringLiteral("Arial"), 12, QFont::Bold));
    return l;
}

namespace {
template <class Box>
Box* announced(Box* box, const char* name, QLabel* label) {
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(label->text());
    label->setBuddy(box);
    return box;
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
    auto* b = new QPushButton(parent->style()->standardIcon(picture), caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
    b->setAutoDefault(false);
    return b;
}
