// Start-up to the login window against an empty Qt dialog, each side in a
// fresh process (a second window in one process would find fonts, style and
// plugins already loaded). The floor is a program of its own that is only an
// empty dialog (dialogo_vacio, beside this one), so it loads Qt's libraries
// and nothing else. Each side is timed from the process's start, as the
// user waits for it, to its window shown and painted once; the time from
// QApplication's creation on is shown beside it. Without a display it starts
// its own Xvfb, as a desktop has an X server.
//
//   bench_arranque [veces]     (default 15 runs of each side, interleaved)
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Arranque.h"
#include "Connection.h"
#include "DatosDemo.h"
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

int ladoKastrel(int argc, char** argv) {
    QElapsedTimer t;
    t.start();
    QApplication app(argc, argv);
    prepararAplicacion(app);
    // The program's own order: login, shown, then the screens after its
    // first paint (timed below too, as the cost of the whole start).
    if (!crearLogin()) return 2;
    mostrarLogin();
    mostrada(PasswordDlg);
    std::printf("%lld\n", static_cast<long long>(t.nsecsElapsed() / 1000));
    std::fflush(stdout);
    // The rest of the start, when the paint's turn has not yet run it.
    crearPantallas();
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
    if (argc > 1 && !std::strcmp(argv[1], "--kastrel")) return ladoKastrel(argc, argv);
    const int veces = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;

    // The program opens Kastrelia.db beside its executable: this program
    // lives in a folder of its own, so the register is its own demo.
    QCoreApplication core(argc, argv);
    const QString db = QCoreApplication::applicationDirPath() + QStringLiteral("/Kastrelia.db");
    if (!QFile::exists(db)) {
        kastrel::createDatabase(db);
        kastrel::Connection c;
        c.Open(db);
        llenarDemo(c);
    }

    const QString vacio = QCoreApplication::applicationDirPath() + QStringLiteral("/dialogo_vacio");
    QProcess xvfb;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        xvfb.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1366x768x24")});
        if (xvfb.waitForReadyRead(10000))
            qputenv("DISPLAY", ":" + xvfb.readAllStandardOutput().trimmed());
        else
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    // [side][0]: process start to window shown; [side][1]: from QApplication.
    std::vector<double> tiempos[2][2];
    std::vector<double> completo;  // Kastrel from QApplication to every window made
    for (int i = 0; i < veces; ++i)
        for (int k : {0, 1}) {
            QProcess p;
            QElapsedTimer reloj;
            reloj.start();
            if (k)
                p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--kastrel")});
            else
                p.start(vacio, {});
            const bool listo = p.waitForReadyRead(60000);
            const double total = reloj.nsecsElapsed() / 1e6;
            bool ok = false;
            const double dentro = p.readLine().trimmed().toDouble(&ok) / 1000.0;
            p.waitForFinished(10000);
            if (k) completo.push_back(p.readLine().trimmed().toDouble() / 1000.0);
            if (!listo || !ok || p.exitCode() != 0) {
                std::fprintf(stderr, "el lado %s falló: %s\n", k ? "Kastrel" : "vacío",
                             p.readAllStandardError().constData());
                return 1;
            }
            tiempos[k][0].push_back(total);
            tiempos[k][1].push_back(dentro);
        }
    const QByteArray plataforma = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
                                      ? "xcb " + qgetenv("DISPLAY")
                                      : qgetenv("QT_QPA_PLATFORM");
    std::printf("arranque hasta la ventana pintada (%d veces cada lado, %s), medianas:\n", veces,
                plataforma.constData());
    std::printf("                            desde el proceso   desde QApplication\n");
    const char* nombres[2] = {"diálogo vacío de Qt", "Kastrel, login"};
    for (int k : {0, 1})
        std::printf("  %-22s %12.1f ms %16.1f ms\n", nombres[k], mediana(tiempos[k][0]),
                    mediana(tiempos[k][1]));
    const double razon = mediana(tiempos[1][0]) / mediana(tiempos[0][0]);
    std::printf("  razón Kastrel / vacío  %12.2f×   %16.2f×\n", razon,
                mediana(tiempos[1][1]) / mediana(tiempos[0][1]));
    std::printf("  objetivo desde el proceso ≤ 1.5×: %s\n", razon <= 1.5 ? "cumple" : "NO cumple");
    std::printf("  Kastrel, todas las ventanas hechas %16.1f ms (desde QApplication)\n",
                mediana(completo));
    if (xvfb.state() != QProcess::NotRunning) {
        xvfb.terminate();
        xvfb.waitForFinished(5000);
    }
    return 0;
}
