/*
 * Shows the user that a database statement is waiting. While a statement waits, the connection's
 * wait hook calls esperando, which sets the wait cursor once, restarts a short single-shot timer
 * and lets the event loop paint without taking user input. Once the waited time reaches
 * kAvisoTrasMs, a frameless notice box appears over the active window. When no call has come for
 * kFinTrasMs, the timer ends the wait, hiding the box and restoring the cursor.
 */
#include "Espera.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include "Connection.h"

namespace kastrel {

namespace {

// The box shows only for waits a person notices.
constexpr int kAvisoTrasMs = 300;
// No call of the hook for this long: the statement got through or gave up.
constexpr int kFinTrasMs = 150;

struct Espera {
    bool activa = false;
    QPointer<QLabel> aviso;
    QTimer fin;

    Espera() {
        fin.setSingleShot(true);
        fin.setInterval(kFinTrasMs);
        QObject::connect(&fin, &QTimer::timeout, [this] { terminar(); });
    }

    void esperando(int waitedMs) {
        if (!activa) {
            // activa pairs each setOverrideCursor with exactly one restoreOverrideCursor in
            // terminar, since override cursors stack.
            activa = true;
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
        fin.start();
        if (waitedMs >= kAvisoTrasMs) mostrarAviso();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

    void mostrarAviso() {
        if (!aviso) {
            aviso = new QLabel(QStringLiteral("Esperando a otro usuario…"));
            aviso->setObjectName(QStringLiteral("EsperaOtroUsuario"));
            aviso->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
            aviso->setAttribute(Qt::WA_ShowWithoutActivating);
            aviso->setAlignment(Qt::AlignCenter);
            aviso->setMargin(14);
            aviso->setStyleSheet(
                QStringLiteral("background: #FFFFFF; border: 1px solid #7FA7D6; font-size: 11pt;"));
        }
        // The box is placed only when it is first shown in a wait, so later calls do not move it.
        if (aviso->isVisible()) return;
        aviso->adjustSize();
        const QWidget* sobre = QApplication::activeWindow();
        // Centred over the active window, or over its screen's free area when no window is active.
        const QRect area = sobre ? sobre->frameGeometry() : aviso->screen()->availableGeometry();
        aviso->move(area.center() - aviso->rect().center());
        aviso->show();
    }

    void terminar() {
        if (!activa) return;
        activa = false;
        if (aviso) aviso->hide();
        QApplication::restoreOverrideCursor();
    }
};

}  // namespace

void mostrarEsperas() {
    // The Espera is created once and is not deleted here; calling this again only installs the
    // hook again.
    static Espera* espera = nullptr;
    if (!espera) espera = new Espera;
    Connection::setWaitHook([](int waitedMs) { espera->esperando(waitedMs); });
}

}  // namespace kastrel
