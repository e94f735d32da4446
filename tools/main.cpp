#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <memory>

#include "Commands.h"

namespace {
const char* kUsage =
    "Uso:\n"
    "  kastrel-admin --version\n"
    "  kastrel-admin init RUTA [--user NOMBRE --password CLAVE] [--demo]\n"
    "  kastrel-admin candidatos --db RUTA --xlsx ARCHIVO [filtros]\n"
    "  kastrel-admin cedulas --db RUTA --pdf ARCHIVO [filtros] (--periodo P | --jefes --mes M)"
    " --anio A\n"
    "  kastrel-admin cedulas --blanco --pdf ARCHIVO\n"
    "  kastrel-admin usuario --db RUTA NOMBRE   (pide la contraseña dos veces, o la lee"
    " de la entrada)\n"
    "  kastrel-admin importar ORIGEN.mdb|.accdb DESTINO.db [--omitir-rechazados]\n"
    "    filtros: --direccion CLAVE --nombre T --apaterno T --amaterno T --tipo TIPO --jefes"
    " --elegidos\n"
    "    --plantillas CARPETA (por omisión, Reportes junto al programa o la"
    " carpeta instalada share/kastrel/Reportes)\n"
    "  kastrel-admin actualizar [--db RUTA]\n"
    "  kastrel-admin verificar [--db RUTA] [--sello SELLO]\n"
    "  kastrel-admin sello [--db RUTA]\n"
    "  kastrel-admin emisiones [--db RUTA] [--desde FECHA] [--hasta FECHA] [--csv ARCHIVO]\n"
    "  kastrel-admin respaldo DESTINO [--db RUTA]\n"
    "  kastrel-admin restaurar ORIGEN [--db RUTA]\n"
    "    --db por omisión: Kastrelia.db junto al programa\n";
}

// Without a desktop session Qt warns that it has no runtime folder; the
// tool never uses one, and the line would only hide its own messages.
static void sinRuido(QtMsgType type, const QMessageLogContext&, const QString& msg) {
    if (type == QtWarningMsg && msg.startsWith(QLatin1String("QStandardPaths:"))) return;
    if (type != QtDebugMsg) QTextStream(stderr) << msg << Qt::endl;
}

void errorLine(const QString& text) {
    QTextStream err(stderr);
    err << text << Qt::endl;
}

bool stderrIsTerminal() { return isatty(STDERR_FILENO) != 0; }

void progressLine(const QString& text, bool last) {
    QTextStream err(stderr);
    err << '\r' << text << (last ? QStringLiteral("\n") : QString()) << Qt::flush;
}

QString cuenta(qint64 n, const QString& uno, const QString& varios) {
    return QStringLiteral("%1 %2").arg(n).arg(n == 1 ? uno : varios);
}

int main(int argc, char* argv[]) {
    // Drawing forms needs fonts, hence a GUI application; it never shows a
    // window, so it needs no display either.
    std::unique_ptr<QCoreApplication> app;
    if (argc > 1 && qstrcmp(argv[1], "cedulas") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(sinRuido);
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        errorLine(QString::fromUtf8(kUsage));
        return 2;
    }
    const QString command = args.takeFirst();
    if (command == QLatin1String("--version")) {
        QTextStream(stdout) << "kastrel-admin " KASTREL_VERSION << Qt::endl;
        return 0;
    }
    if (command == QLatin1String("init")) return cmdInit(args);
    if (command == QLatin1String("candidatos")) return cmdCandidatos(args);
    if (command == QLatin1String("cedulas")) return cmdCedulas(args);
    if (command == QLatin1String("usuario")) return cmdUsuario(args);
    if (command == QLatin1String("importar")) return cmdImportar(args);
    if (command == QLatin1String("verificar")) return cmdVerificar(args);
    if (command == QLatin1String("sello")) return cmdSello(args);
    if (command == QLatin1String("actualizar")) return cmdActualizar(args);
    if (command == QLatin1String("emisiones")) return cmdEmisiones(args);
    if (command == QLatin1String("respaldo")) return cmdRespaldo(args);
    if (command == QLatin1String("restaurar")) return cmdRestaurar(args);
    errorLine(QStringLiteral("Orden desconocida: %1\n%2").arg(command, QString::fromUtf8(kUsage)));
    return 2;
}
