#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <csignal>

#include "Commands.h"
#include "Connection.h"
#include "Importacion.h"

using namespace kastrel;

namespace {

// The only state the signal handler touches. sig_atomic_t keeps the write from the handler whole.
volatile std::sig_atomic_t interrumpir = 0;

void alInterrumpir(int) { interrumpir = 1; }

// Ctrl+C and a polite kill stop the import at the next few hundred rows;
// the import then removes what it had written.
void atraparInterrupciones() {
    struct sigaction sa = {};
    // sa_flags stays zero from the initialiser, so SA_RESTART is not set.
    sa.sa_handler = alInterrumpir;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

}  // namespace

int cmdImportar(const QStringList& argsIn) {
    QStringList args = argsIn;
    QStringList rutas;
    OpcionesImportacion op;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--omitir-rechazados")) {
            op.omitirRechazados = true;
        } else if (a.startsWith(QLatin1String("--")) || rutas.size() == 2) {
            throw ErrorDeUso(QStringLiteral("Opción no válida: %1").arg(a));
        } else {
            rutas << a;
        }
    }
    if (rutas.size() != 2) {
        throw ErrorDeUso(
            QStringLiteral("Faltan el archivo de origen y el destino: kastrel-admin importar "
                           "ORIGEN.mdb DESTINO.db [--omitir-rechazados]"));
    }
    atraparInterrupciones();
    const bool terminal = errorEsTerminal();
    QTextStream err(stderr);
    // The progress callback stops the import by returning false once a signal has set interrumpir.
    // The carriage return rewrites one line on the terminal.
    op.avance = [&](const QString& tabla, qint64 filas, qint64 total) {
        if (terminal) {
            err << QStringLiteral("\r%1: %2 de %3 filas").arg(tabla).arg(filas).arg(total);
            if (filas >= total) err << '\n';
            err.flush();
        }
        return interrumpir == 0;
    };
    // Into a server: the import makes a file register whole, which is then
    // copied across with copiar's checks and counts.
    QTemporaryDir intermedio;
    // For a server destination the import writes into a file in a temporary folder. QTemporaryDir
    // deletes that folder when cmdImportar returns.
    const bool servidor = Connection::namesServer(rutas[1]);
    const QString destino =
        servidor ? intermedio.filePath(QStringLiteral("Kastrelia.db")) : rutas[1];
    const Informe informe = importarAccess(rutas[0], destino, op);
    if (terminal && informe.final == Informe::Final::Interrumpida) err << '\n';
    QTextStream(stdout) << informe.texto() << Qt::endl;
    if (!informe.error.isEmpty()) lineaError(informe.error);
    const int codigo = informe.codigoSalida();
    // The copy runs only for a server destination whose intermediate file exists, and only when
    // the import ended with exit code 0 or 3.
    if (!servidor || !QFileInfo::exists(destino) || (codigo != 0 && codigo != 3)) return codigo;
    const int copia = copiarRegistro(destino, rutas[1]);
    // A failed copy's exit code takes precedence over the import's.
    return copia != 0 ? copia : codigo;
}
