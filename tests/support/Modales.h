#pragma once

// Modal windows in tests: message boxes answered as they open, dialogs run
// with a step done while they are up.

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QtTest>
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

// Runs `action`, which opens a modal window, and hands that window to
// `answer` once it is shown. True when a modal window came and was answered.
inline bool respondiendo(const std::function<void()>& action,
                           const std::function<void(QWidget*)>& answer) {
    bool answered = false;
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || answered) return;
        answered = true;
        poll->stop();
        answer(w);
    });
    poll->start();
    action();
    (void)QTest::qWaitFor([&] { return answered; }, 3000);
    delete poll;
    return answered;
}

}  // namespace modales
