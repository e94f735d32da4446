#pragma once

// Whether a rendered control can be read: its most common colour is taken as
// the background, and the marks are the pixels far from it in grey level.
// Header-only.

#include <QColor>
#include <QHash>
#include <QImage>

namespace legible {

struct Muestra {
    QColor fondo;
    int marcas = 0;
};

inline Muestra medir(const QImage& image) {
    QHash<QRgb, int> cuenta;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ++cuenta[image.pixel(x, y)];
    QRgb fondo = 0;
    for (auto it = cuenta.cbegin(); it != cuenta.cend(); ++it)
        if (it.value() > cuenta.value(fondo)) fondo = it.key();
    Muestra m{QColor(fondo), 0};
    for (auto it = cuenta.cbegin(); it != cuenta.cend(); ++it)
        if (qAbs(qGray(it.key()) - qGray(fondo)) > 80) m.marcas += it.value();
    return m;
}

}  // namespace legible
