#pragma once

// Modal windows in tests: message boxes answered as they open, dialogs run
// with a step done while they are up.

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace modales {

// Runs accion; every message box that opens meanwhile is answered with
// boton, and its text is collected in order.
inline QStringList cajas(const std::function<void()>& accion,
                         QMessageBox::StandardButton boton = QMessageBox::Ok) {
    QStringList textos;
    QTimer t;
    t.setInterval(10);
    QObject::connect(&t, &QTimer::timeout, [&] {
        auto* m = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!m || !m->isVisible()) return;
        textos << m->text();
        if (QAbstractButton* b = m->button(boton))
            b->click();
        else
            m->reject();
    });
    t.start();
    accion();
    t.stop();
    return textos;
}

// Shows dlg modally and, once it is up, runs dentro, which is expected to
// end it; a dialog still open afterwards is ended with -1. Gives the result.
inline int ejecutar(QDialog* dlg, const std::function<void()>& dentro) {
    QPointer<QDialog> d(dlg);
    QTimer::singleShot(0, dlg, [d, &dentro] {
        dentro();
        if (d && d->isVisible()) d->done(-1);
    });
    return dlg->exec();
}

}  // namespace modales
