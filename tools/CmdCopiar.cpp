#include <QFileInfo>
#include <QTextStream>

#include "Commands.h"
#include "Connection.h"
#include "Copia.h"
#include "DatabaseError.h"
#include "Schema.h"

using namespace kastrel;

int copiarRegistro(const QString& origen, const QString& destino) {
    Connection desde, hacia;
    try {
        desde.Open(origen);
        if (!hasRegisterTables(desde)) {
            lineaError(
                QStringLiteral("El origen no tiene las tablas del registro: %1").arg(origen));
            return 2;
        }
        // A new file is made here; a server database gets its tables from
        // init --postgresql, the one place that creates them.
        if (!Connection::namesServer(destino) && !QFileInfo::exists(destino))
            createDatabase(destino);
        hacia.Open(destino);
        const QList<qint64> copiadas = copyRegister(desde, hacia);
        QTextStream salida(stdout);
        bool iguales = true;
        for (int i = 0; i < registerTables().size(); ++i) {
            const QString t = registerTables()[i];
            const qint64 n = countRows(hacia, t);
            iguales = iguales && n == copiadas[i] && n == countRows(desde, t);
            salida << t << ": " << n << Qt::endl;
        }
        if (!iguales) {
            lineaError(QStringLiteral("Las cuentas del destino no coinciden con las del origen."));
            return 1;
        }
    } catch (const DatabaseError& e) {
        lineaError(e.message());
        // A destination that is missing its tables or already in use is the
        // administrator's input, not a failure of the copy.
        return e.message().startsWith(QLatin1String("El destino")) ? 2 : 1;
    }
    return 0;
}

int cmdCopiar(const QStringList& args) {
    if (args.size() != 2 || args[0].startsWith(QLatin1String("--")) ||
        args[1].startsWith(QLatin1String("--"))) {
        throw ErrorDeUso(QStringLiteral("Uso: kastrel-admin copiar ORIGEN DESTINO"));
    }
    return copiarRegistro(args[0], args[1]);
}
