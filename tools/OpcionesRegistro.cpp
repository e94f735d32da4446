/*
 * Reads the arguments of the commands that work on one register and opens the register they name.
 * leerOpcionesRegistro fills OpcionesRegistro with --db, the command's own valued options and its
 * plain arguments, refusing anything else; abrirRegistro then opens o.db.
 */
#include "OpcionesRegistro.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "Commands.h"
#include "Connection.h"
#include "DatabaseError.h"
#include "OpcionesCandidatos.h"

using namespace kastrel;

OpcionesRegistro leerOpcionesRegistro(QStringList args, const QStringList& conValor,
                                      int argumentos) {
    OpcionesRegistro o;
    // By default the register beside the executable; each --db replaces it, so the last one given
    // wins.
    o.db = QCoreApplication::applicationDirPath() + QStringLiteral("/Kastrelia.db");
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--db")) {
            if (!valorDeOpcion(args, o.db))
                throw ErrorDeUso(QStringLiteral("--db necesita una ruta."));
        } else if (conValor.contains(a)) {
            QString valor;
            if (!valorDeOpcion(args, valor))
                throw ErrorDeUso(QStringLiteral("%1 necesita un valor.").arg(a));
            // QMap::insert replaces, so a repeated own option keeps its last value.
            o.valores.insert(a, valor);
        } else if (a.startsWith(QLatin1String("--")) || o.argumentos.size() >= argumentos) {
            throw ErrorDeUso(QStringLiteral("Opción no válida: %1").arg(a));
        } else {
            o.argumentos << a;
        }
    }
    // Missing plain arguments are reported only after every argument has been read.
    if (o.argumentos.size() < argumentos) throw ErrorDeUso(QStringLiteral("Falta un argumento."));
    return o;
}

void abrirRegistro(const QString& db, Connection& conn) {
    // A server name skips the file check; Open reports its own failures.
    if (!Connection::namesServer(db) && !QFileInfo(db).isFile())
        throw ErrorDeUso(QStringLiteral("No existe la base de datos: %1").arg(db));
    try {
        conn.Open(db);
        // Reading the catalogue proves the file is a register.
        conn.hasTable(QStringLiteral("Historial"));
    } catch (const DatabaseError& e) {
        throw ErrorDeUso(
            QStringLiteral("No se puede abrir la base de datos %1: %2").arg(db, e.message()));
    }
}
