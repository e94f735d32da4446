/*
 * Builds a bar of nine tool buttons for moving through records and editing them. Each button has a
 * caption, a drawn icon and a Tag property from 1 to 9 in table order. The bar does not act on
 * clicks itself: each click passes the button, inside guarded, to the handler set with
 * setClickHandler, which can tell the buttons apart through tagOf. Buttons start enabled or
 * disabled as kButtons says. Focus order differs from layout order.
 */
#include "NavBar.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "Messages.h"

namespace kastrel {

namespace {

// The pictures are drawn here rather than shipped: 32 x 32, and Qt derives
// the greyed variant that a disabled button shows.
QIcon picture(int tag) {
    // Drawn with antialiasing onto a transparent 32 by 32 pixmap; a tag matching no case gives an
    // empty, transparent icon.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue(30, 90, 170), green(30, 140, 60), red(190, 40, 40), amber(200, 140, 20);
    auto tri = [&](QPointF a, QPointF b, QPointF c, QColor col) {
        QPainterPath path;
        path.moveTo(a);
        path.lineTo(b);
        path.lineTo(c);
        path.closeSubpath();
        p.fillPath(path, col);
    };
    switch (tag) {
        // First and last add a bar beside the triangle; prior and next are the triangle alone.
        case navFirst:
            p.fillRect(QRectF(6, 7, 4, 18), blue);
            tri({26, 6}, {26, 26}, {11, 16}, blue);
            break;
        case navPrior:
            tri({23, 6}, {23, 26}, {8, 16}, blue);
            break;
        case navNext:
            tri({9, 6}, {9, 26}, {24, 16}, blue);
            break;
        case navLast:
            tri({6, 6}, {6, 26}, {21, 16}, blue);
            p.fillRect(QRectF(22, 7, 4, 18), blue);
            break;
        case navInsert:
            p.fillRect(QRectF(13, 5, 6, 22), green);
            p.fillRect(QRectF(5, 13, 22, 6), green);
            break;
        case navEdit: {
            // A thick, round-capped slanted stroke, with a short grey line under its lower end.
            p.setPen(QPen(amber, 5, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(8, 24), QPointF(24, 8));
            p.setPen(QPen(Qt::darkGray, 2));
            p.drawLine(QPointF(5, 27), QPointF(9, 27));
            break;
        }
        case navDelete:
            p.setPen(QPen(red, 5, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(8, 8), QPointF(24, 24));
            p.drawLine(QPointF(24, 8), QPointF(8, 24));
            break;
        case navPost:
            // A filled square with a white strip at the top and a light grey block at the bottom.
            p.fillRect(QRectF(6, 6, 20, 20), blue);
            p.fillRect(QRectF(10, 6, 12, 7), Qt::white);
            p.fillRect(QRectF(10, 18, 12, 8), QColor(220, 220, 220));
            break;
        case navCancel:
            p.setPen(QPen(red, 4));
            p.drawEllipse(QRectF(6, 6, 20, 20));
            p.drawLine(QPointF(10, 22), QPointF(22, 10));
            break;
    }
    return QIcon(pm);
}

struct ButtonDef {
    const char* name;
    const char* caption;
    const char* hint;
    bool enabled;
};
// Rows follow layout order; index plus one is the button's tag, and the last field is its starting
// enabled state. An & in a caption marks the Alt shortcut letter, so captions without one have no
// shortcut.
const ButtonDef kButtons[9] = {
    {"btnPrimero", "&Primero", "Primer Registro (Alt + P)", false},
    {"btnAtras", "&Atrás", "Resgitro Anterior (Alt + a)", false},
    {"BtnSiguiente", "Siguiente", "Siguiente Registro (Alt+ S)", true},
    {"BtnUltimo", "Ú&ltimo", "Último registro (Alt + l)", true},
    {"BtnNuevo", "&Nuevo", "", true},
    {"BtnEditar", "Editar", "", true},
    {"BtnEliminar", "Eliminar", "", true},
    {"BtnGuardar", "Guardar", "", false},
    {"BtnCancelar", "Cancelar", "", false},
};

}  // namespace

NavBar::NavBar(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("Panel1"));
    setFrameShape(QFrame::StyledPanel);
    // Buttons 61 pixels high inside 3-pixel margins make up the 67-pixel bar.
    setFixedHeight(67);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(2);
    QToolButton* made[9];
    for (int i = 0; i < 9; ++i) {
        auto* b = new QToolButton(this);
        const QString caption = QString::fromUtf8(kButtons[i].caption);
        b->setObjectName(QLatin1String(kButtons[i].name));
        b->setText(caption);
        // The icon tag and the Tag property are both i + 1, so tags run from 1 to 9.
        b->setIcon(picture(i + 1));
        b->setIconSize(QSize(32, 32));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setFixedHeight(61);
        b->setMinimumWidth(72);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setFocusPolicy(Qt::StrongFocus);
        b->setProperty("Tag", i + 1);
        // Hints are kept with the buttons but never shown.
        b->setProperty("Hint", QString::fromUtf8(kButtons[i].hint));
        // Dropping the & makes the accessible name read as the plain caption; for example, Ú&ltimo
        // becomes Último.
        b->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
        b->setEnabled(kButtons[i].enabled);
        connect(b, &QToolButton::clicked, this, [this, b] {
            // With no handler set, a click does nothing; a handler's failure is reported by
            // guarded.
            if (click) guarded([&] { click(b); });
        });
        row->addWidget(b);
        made[i] = b;
    }
    btnPrimero = made[0];
    btnAtras = made[1];
    BtnSiguiente = made[2];
    BtnUltimo = made[3];
    BtnNuevo = made[4];
    BtnEditar = made[5];
    BtnEliminar = made[6];
    BtnGuardar = made[7];
    BtnCancelar = made[8];
    const auto order = tabOrder();
    // Chains each button to the next in tabOrder, so focus follows that list.
    for (size_t i = 0; i + 1 < order.size(); ++i) setTabOrder(order[i], order[i + 1]);
}

// In focus order, Eliminar comes after Guardar and Cancelar, unlike in the layout.
std::array<QToolButton*, 9> NavBar::tabOrder() const {
    return {btnPrimero, btnAtras,   BtnSiguiente, BtnUltimo,  BtnNuevo,
            BtnEditar,  BtnGuardar, BtnCancelar,  BtnEliminar};
}

// Layout order, with index i holding the button tagged i + 1.
std::array<QToolButton*, 9> NavBar::buttons() const {
    return {btnPrimero, btnAtras,    BtnSiguiente, BtnUltimo,  BtnNuevo,
            BtnEditar,  BtnEliminar, BtnGuardar,   BtnCancelar};
}

void NavBar::setClickHandler(std::function<void(QToolButton*)> handler) {
    // Replaces any earlier handler; an empty one makes clicks do nothing.
    click = std::move(handler);
}

// Reads the Tag property set in the constructor and keeps its low 8 bits; an object without that
// property gives 0.
int NavBar::tagOf(const QObject* button) { return button->property("Tag").toInt() & 0xff; }

}  // namespace kastrel
