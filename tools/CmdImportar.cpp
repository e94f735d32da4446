#include <unistd.h>

#include <QTextStream>
#include <csignal>

#include "Commands.h"
#include "Importacion.h"

using namespace kastrel;

namespace {

volatile std::sig_atomic_t interrumpir = 0;

void alInterrumpir(int) { interrumpir = 1; }

// Ctrl+C and a polite kill stop the import at the next few hundred rows;
// the import then removes what it had written.
void atraparInterrupciones() {
    struct sigaction sa = {};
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
            errorLine(QStringLiteral("Opción no válida: %1").arg(a));
            return 2;
        } else {
            rutas << a;
        }
    }
    if (rutas.size() != 2) {
        errorLine(
            QStringLiteral("Faltan el archivo de origen y el destino: kastrel-admin importar "
                           "ORIGEN.mdb DESTINO.db [--omitir-rechazados]"));
        return 2;
    }
    atraparInterrupciones();
    const bool terminal = isatty(STDERR_FILENO);
    QTextStream err(stderr);
    op.avance = [&](const QString& tabla, qint64 filas, qint64 total) {
        if (terminal) {
            err << QStringLiteral("\r%1: %2 de %3 filas").arg(tabla).arg(filas).arg(total);
            if (filas >= total) err << '\n';
            err.flush();
        }
        return interrumpir == 0;
    };
    const Informe informe = importarAccess(rutas[0], rutas[1], op);
    if (terminal && informe.final == Informe::Final::Interrumpida) err << '\n';
    QTextStream(stdout) << informe.texto() << Qt::endl;
    if (!informe.error.isEmpty()) errorLine(informe.error);
    return informe.codigoSalida();
}
