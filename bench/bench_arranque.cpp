// Start-up to the login window against an empty Qt dialog, each side in a
// fresh process (a second window in one process would find fonts, style and
// plugins already loaded). Both sides are timed from QApplication's creation
// to the window shown and painted once.
//
//   bench_arranque [veces]     (default 15 runs of each side, interleaved)
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "Arranque.h"
#include "Connection.h"
#include "DemoData.h"
#include "Schema.h"
#include "Upass.h"
#include "Ventanas.h"

namespace {

void mostrada(QWidget* w) {
    w->show();
    while (!w->windowHandle() || !w->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    w->repaint();
}

int lado(int argc, char** argv, bool kastrel) {
    QElapsedTimer t;
    t.start();
    QApplication app(argc, argv);
    if (kastrel) {
        prepararAplicacion(app);
        if (!crearVentanas()) return 2;
        mostrada(PasswordDlg);
    } else {
        auto* d = new QDialog;
        mostrada(d);
    }
    std::printf("%lld\n", static_cast<long long>(t.nsecsElapsed() / 1000));
    std::fflush(stdout);
    _exit(0);  // the windows' teardown is no part of start-up
}

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && !std::strcmp(argv[1], "--vacio")) return lado(argc, argv, false);
    if (argc > 1 && !std::strcmp(argv[1], "--kastrel")) return lado(argc, argv, true);
    const int veces = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // The program opens Kastrelia.db beside its executable: this program
    // lives in a folder of its own, so the register is its own demo.
    QCoreApplication core(argc, argv);
    const QString db = QCoreApplication::applicationDirPath() + QStringLiteral("/Kastrelia.db");
    if (!QFile::exists(db)) {
        kastrel::createDatabase(db);
        kastrel::Connection c;
        c.Open(db);
        fillDemo(c);
    }

    std::vector<double> vacio, kastrel;
    for (int i = 0; i < veces; ++i)
        for (bool k : {false, true}) {
            QProcess p;
            p.start(QCoreApplication::applicationFilePath(),
                    {k ? QStringLiteral("--kastrel") : QStringLiteral("--vacio")});
            if (!p.waitForFinished(60000) || p.exitCode() != 0) {
                std::fprintf(stderr, "el lado %s falló: %s\n", k ? "kastrel" : "vacío",
                             p.readAllStandardError().constData());
                return 1;
            }
            bool ok = false;
            const double ms = p.readAllStandardOutput().trimmed().toDouble(&ok) / 1000.0;
            if (!ok) {
                std::fprintf(stderr, "el lado %s no dio su tiempo\n", k ? "kastrel" : "vacío");
                return 1;
            }
            (k ? kastrel : vacio).push_back(ms);
        }
    const double mv = mediana(vacio), mk = mediana(kastrel);
    std::printf("arranque (%d veces cada lado, plataforma %s)\n", veces,
                qgetenv("QT_QPA_PLATFORM").isEmpty() ? "xcb" : qgetenv("QT_QPA_PLATFORM").constData());
    std::printf("  diálogo vacío de Qt:      mediana %7.1f ms  mejor %7.1f ms\n", mv,
                *std::min_element(vacio.begin(), vacio.end()));
    std::printf("  Kastrel hasta el login:   mediana %7.1f ms  mejor %7.1f ms\n", mk,
                *std::min_element(kastrel.begin(), kastrel.end()));
    std::printf("  razón (medianas): %.2f×   objetivo ≤ 1.5×\n", mk / mv);
    return 0;
}
