/*
 * Runs kastrel-admin: the first argument names a command, looked up in a fixed table, and the rest
 * are passed to it. ejecutar prints an escaped error and turns ErrorDeUso into exit 2 and any
 * other kastrel::Error into 1; no arguments or an unknown command print the usage and return 2.
 * Only cedulas gets a QGuiApplication on the offscreen platform with a message handler; every
 * other command runs on a plain QCoreApplication. The output helpers declared in Commands.h are
 * defined here too.
 */
#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <memory>

#include "Commands.h"

namespace {
// Printed on stderr when no command is given or the command is unknown.
const char* kUso =
    "Uso:\n"
    "  kastrel-admin --version\n"
    "  kastrel-admin init RUTA [--user NOMBRE --password CLAVE] [--demo]\n"
    "  kastrel-admin init --postgresql \"CONEXION\" [--user NOMBRE --password CLAVE] [--demo]\n"
    "  kastrel-admin copiar ORIGEN DESTINO\n"
    "    RUTA, ORIGEN y DESTINO: un archivo SQLite o postgresql:CONEXION (texto de libpq)\n"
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
static void sinRuido(QtMsgType tipo, const QMessageLogContext&, const QString& mensaje) {
    // Only warnings starting with "QStandardPaths:" are dropped; debug messages are dropped too,
    // and every other message goes to stderr.
    if (tipo == QtWarningMsg && mensaje.startsWith(QLatin1String("QStandardPaths:"))) return;
    if (tipo != QtDebugMsg) QTextStream(stderr) << mensaje << Qt::endl;
}

void lineaError(const QString& texto) {
    QTextStream err(stderr);
    err << texto << Qt::endl;
}

void lineaSalida(const QString& texto) { QTextStream(stdout) << texto << Qt::endl; }

// Lets a command show progress only when stderr is a terminal, not when it is redirected to a
// file.
bool errorEsTerminal() { return isatty(STDERR_FILENO) != 0; }

void lineaAvance(const QString& texto, bool ultima) {
    QTextStream err(stderr);
    // The carriage return moves back to the start of the line, so each call writes over the
    // previous one; only ultima ends the line.
    err << '\r' << texto << (ultima ? QStringLiteral("\n") : QString()) << Qt::flush;
}

QString cuenta(qint64 n, const QString& uno, const QString& varios) {
    // n == 1 picks uno; any other count, zero included, picks varios: cuenta(0, "cédula",
    // "cédulas") gives "0 cédulas".
    return QStringLiteral("%1 %2").arg(n).arg(n == 1 ? uno : varios);
}

namespace {

using Orden = int (*)(const QStringList&);

const QList<std::pair<QLatin1String, Orden>>& ordenes() {
    // Built once on the first call; main takes the first entry whose name matches.
    static const QList<std::pair<QLatin1String, Orden>> lista{
        {QLatin1String("init"), cmdInit},
        {QLatin1String("candidatos"), cmdCandidatos},
        {QLatin1String("cedulas"), cmdCedulas},
        {QLatin1String("copiar"), cmdCopiar},
        {QLatin1String("usuario"), cmdUsuario},
        {QLatin1String("importar"), cmdImportar},
        {QLatin1String("verificar"), cmdVerificar},
        {QLatin1String("sello"), cmdSello},
        {QLatin1String("actualizar"), cmdActualizar},
        {QLatin1String("emisiones"), cmdEmisiones},
        {QLatin1String("respaldo"), cmdRespaldo},
        {QLatin1String("restaurar"), cmdRestaurar},
    };
    return lista;
}

// The tool's one place that turns a failure into its message and exit code.
int ejecutar(Orden orden, const QStringList& args) {
    try {
        // Only kastrel::Error and its subclasses are caught; ErrorDeUso is listed first because it
        // is one of them and would otherwise be taken as an exit 1.
        return orden(args);
    } catch (const ErrorDeUso& e) {
        lineaError(e.message());
        return 2;
    } catch (const kastrel::Error& e) {
        lineaError(e.message());
        return 1;
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    // Drawing forms needs fonts, hence a GUI application; it never shows a
    // window, so it needs no display either.
    std::unique_ptr<QCoreApplication> aplicacion;
    // Read from raw argv because the application class must be chosen before any application
    // exists to parse arguments.
    if (argc > 1 && qstrcmp(argv[1], "cedulas") == 0) {
        // Set before the QGuiApplication is built, since the platform is chosen when it is
        // constructed.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Installed before the application is created, so the warning raised at startup is also
        // filtered.
        qInstallMessageHandler(sinRuido);
        aplicacion = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        aplicacion = std::make_unique<QCoreApplication>(argc, argv);
    }
    // mid(1) drops the program's own path.
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        lineaError(QString::fromUtf8(kUso));
        return 2;
    }
    const QString orden = args.takeFirst();
    if (orden == QLatin1String("--version")) {
        // KASTREL_VERSION is a string literal joined to "kastrel-admin " at compile time.
        QTextStream(stdout) << "kastrel-admin " KASTREL_VERSION << Qt::endl;
        return 0;
    }
    // An exact, case-sensitive comparison: "Respaldo" is an unknown command.
    for (const auto& [nombre, funcion] : ordenes())
        if (orden == nombre) return ejecutar(funcion, args);
    lineaError(QStringLiteral("Orden desconocida: %1\n%2").arg(orden, QString::fromUtf8(kUso)));
    return 2;
}
