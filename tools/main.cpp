#include <QCoreApplication>
#include <QTextStream>

#include "Commands.h"

namespace {
const char* kUsage =
    "Uso:\n"
    "  kastrel-admin init RUTA [--user NOMBRE --password CLAVE] [--demo]\n"
    "  kastrel-admin candidatos --db RUTA --xlsx ARCHIVO [filtros]\n"
    "  kastrel-admin cedulas --db RUTA --pdf ARCHIVO [filtros] [--periodo P --anio A | --mes M]"
    " [--blanco]\n";
}

void errorLine(const QString& text) {
    QTextStream err(stderr);
    err << text << Qt::endl;
}

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        errorLine(QString::fromUtf8(kUsage));
        return 2;
    }
    const QString command = args.takeFirst();
    if (command == QLatin1String("init")) return cmdInit(args);
    if (command == QLatin1String("candidatos")) return cmdCandidatos(args);
    if (command == QLatin1String("cedulas")) return cmdCedulas(args);
    errorLine(QStringLiteral("Orden desconocida: %1\n%2").arg(command, QString::fromUtf8(kUsage)));
    return 2;
}
