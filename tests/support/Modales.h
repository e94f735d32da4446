#pragma once

// Modal windows in tests: each is answered from a timer while the action that
// opened it waits in the window's own event loop, as a person would answer it.

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace modales {

using Respuesta = std::function<void(QWidget*)>;

// What the modal window showed when it came; empty when none came.
struct Visto {
    QWidget* ventana = nullptr;  // only to compare: the answer may have destroyed it
    QString nombre;              // its object name
    QString texto;               // a message box's text
    explicit operator bool() const { return ventana != nullptr; }
};

namespace detalle {

// Calls alVenir, every few milliseconds while accion runs, with the modal
// window then on top when it is not the one that was on top before. A
// progress window is no question: it goes by itself, and closing it would
// cancel the work behind it, so the answer waits for what comes after.
inline void vigilar(const std::function<void()>& accion,
                    const std::function<void(QWidget*)>& alVenir) {
    const QPointer<QWidget> antes = QApplication::activeModalWidget();
    QTimer t;
    t.setInterval(10);
    QObject::connect(&t, &QTimer::timeout, [&] {
        QWidget* m = QApplication::activeModalWidget();
        if (m && m != antes && m->isVisible() && !qobject_cast<QProgressDialog*>(m)) alVenir(m);
    });
    t.start();
    accion();
}

}  // namespace detalle

// Runs accion; the first modal window that opens meanwhile is handed to
// respuesta, which ends it. Says what came.
inline Visto siguiente(const std::function<void()>& accion, const Respuesta& respuesta) {
    Visto v;
    detalle::vigilar(accion, [&](QWidget* m) {
        if (v) return;
        v.ventana = m;
        v.nombre = m->objectName();
        if (auto* caja = qobject_cast<QMessageBox*>(m)) v.texto = caja->text();
        respuesta(m);
    });
    return v;
}

// Answers with the message box's button, or its only button when it has no
// such one.
inline void pulsar(QMessageBox* caja, QMessageBox::StandardButton boton) {
    if (QAbstractButton* b =
            caja->button(boton) ? caja->button(boton) : caja->button(QMessageBox::Ok))
        b->click();
    else
        caja->reject();
}

inline Respuesta pulsar(QMessageBox::StandardButton boton) {
    return [boton](QWidget* w) {
        if (auto* caja = qobject_cast<QMessageBox*>(w))
            pulsar(caja, boton);
        else
            w->close();
    };
}

// Cancels a dialog (closes any other window).
inline void cerrar(QWidget* w) {
    if (auto* d = qobject_cast<QDialog*>(w))
        d->reject();
    else
        w->close();
}

// Runs accion; every message box that opens meanwhile is handed to
// respuesta. Gives their texts in order.
inline QStringList cajas(const std::function<void()>& accion,
                         const std::function<void(QMessageBox*)>& respuesta) {
    QStringList textos;
    detalle::vigilar(accion, [&](QWidget* m) {
        auto* caja = qobject_cast<QMessageBox*>(m);
        if (!caja) return;
        textos << caja->text();
        respuesta(caja);
    });
    return textos;
}

// The same, each answered with boton.
inline QStringList cajas(const std::function<void()>& accion,
                         QMessageBox::StandardButton boton = QMessageBox::Ok) {
    return cajas(accion, [boton](QMessageBox* caja) { pulsar(caja, boton); });
}

// Shows dlg modally and, once it is up, runs dentro, which is expected to end
// it; a dialog still open afterwards is ended with -1. Gives the result.
inline int ejecutar(QDialog* dlg, const std::function<void()>& dentro) {
    int resultado = 0;
    siguiente([&] { resultado = dlg->exec(); },
              [&](QWidget*) {
                  dentro();
                  if (dlg->isVisible()) dlg->done(-1);
              });
    return resultado;
}

}  // namespace modales
