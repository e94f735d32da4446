// The start-up benchmark's floor: a program that is nothing but an empty Qt
// dialog, so it loads only Qt's own libraries. Prints the microseconds from
// its start to the dialog shown and painted once, as the program's side does.
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QWindow>
#include <cstdio>

int main(int argc, char** argv) {
    QElapsedTimer t;
    t.start();
    QApplication app(argc, argv);
    auto* d = new QDialog;
    d->show();
    while (!d->windowHandle() || !d->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    d->repaint();
    std::printf("%lld\n", static_cast<long long>(t.nsecsElapsed() / 1000));
    std::fflush(stdout);
    _exit(0);  // the window's teardown is no part of start-up
}
