/*
 * Draws the main window's icons in code, so no image files are needed. imagenPrincipal makes a
 * transparent 32×32 pixmap with antialiasing and calls the drawing function for the requested
 * value. Each drawing function uses fixed coordinates inside that 32-pixel square and the shared
 * colours below.
 */
#include "ImagenesPrincipal.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Colours shared by several icons, some of them lightened or darkened where used.
const QColor kAzul(30, 90, 170), kVerde(30, 140, 60), kRojo(190, 40, 40), kOro(200, 140, 20);

void lupa(QPainter& p) {
    p.setPen(QPen(kAzul, 3));
    p.setBrush(QColor(220, 236, 252));
    p.drawEllipse(QRectF(4, 4, 15, 15));
    p.setPen(QPen(kOro, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(18, 18), QPointF(27, 27));
}

void catalogo(QPainter& p) {
    p.setPen(QPen(kAzul.darker(130), 1.5));
    p.setBrush(QColor(250, 250, 245));
    p.drawRect(QRectF(5, 3, 22, 26));
    for (int i = 0; i < 4; ++i) {
        p.fillRect(QRectF(8, 8 + i * 5, 3, 3), kVerde);
        p.fillRect(QRectF(13, 9 + i * 5, 11, 1.5), kAzul);
    }
}

void cedula(QPainter& p) {
    QPainterPath hoja;
    hoja.moveTo(6, 3);
    hoja.lineTo(20, 3);
    hoja.lineTo(26, 9);
    hoja.lineTo(26, 29);
    hoja.lineTo(6, 29);
    hoja.closeSubpath();
    p.setPen(QPen(QColor(90, 90, 90), 1.5));
    p.setBrush(Qt::white);
    p.drawPath(hoja);
    for (int i = 0; i < 4; ++i) p.fillRect(QRectF(9, 11 + i * 4, 14, 1.5), kAzul);
    p.setPen(QPen(kRojo, 2));
    p.drawLine(QPointF(10, 27), QPointF(14, 23));
    p.drawLine(QPointF(14, 23), QPointF(17, 26));
}

void usuarios(QPainter& p) {
    // Draws one figure, a head and a rounded body, with its top centre at en. The back figure is
    // drawn first so the front one covers it.
    auto persona = [&](QPointF en, QColor c) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QRectF(en.x() - 4.5, en.y(), 9, 9));
        p.drawRoundedRect(QRectF(en.x() - 8, en.y() + 10, 16, 12), 5, 5);
    };
    persona({20, 4}, kAzul.lighter(140));
    persona({12, 9}, kAzul);
}

void acerca(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kAzul);
    p.drawEllipse(QRectF(3, 3, 26, 26));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(14, 7, 4, 4));
    p.drawRect(QRectF(14, 13, 4, 12));
}

void salir(QPainter& p) {
    p.setPen(QPen(QColor(110, 70, 30), 1.5));
    p.setBrush(QColor(170, 120, 60));
    p.drawRect(QRectF(5, 3, 14, 26));
    p.setPen(QPen(kRojo, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(14, 16), QPointF(27, 16));
    p.drawLine(QPointF(27, 16), QPointF(22, 11));
    p.drawLine(QPointF(27, 16), QPointF(22, 21));
}

}  // namespace

QIcon imagenPrincipal(ImagenPrincipal cual) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (cual) {
        case ImagenPrincipal::Buscar:
            lupa(p);
            break;
        case ImagenPrincipal::Catalogo:
            catalogo(p);
            break;
        case ImagenPrincipal::Cedula:
            cedula(p);
            break;
        case ImagenPrincipal::Usuarios:
            usuarios(p);
            break;
        case ImagenPrincipal::Acerca:
            acerca(p);
            break;
        case ImagenPrincipal::Salir:
            salir(p);
            break;
    }
    // Painting is ended before the pixmap becomes an icon, so every stroke is already on it.
    p.end();
    return QIcon(pm);
}
