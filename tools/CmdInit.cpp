#include <QFile>
#include <QFileInfo>

#include "Commands.h"
#include "Connection.h"
#include "DatabaseError.h"
#include "DatosDemo.h"
#include "Schema.h"
#include "Transaction.h"

using namespace kastrel;

namespace {
// Takes back the tables a failed init made on a server, so it can be run again.
void quitarTablasRegistro(const QString& registro) {
    // Best effort: any database error here is swallowed, so the original error is what gets
    // reported.
    try {
        Connection conn;
        conn.Open(registro);
        QStringList nombres;
        for (const QString& t : registerTables())
            nombres << QLatin1Char('"') + t + QLatin1Char('"');
        // All register tables are dropped in one statement, each name quoted. IF EXISTS tolerates
        // tables that were never made.
        conn.execNative(QStringLiteral("DROP TABLE IF EXISTS %1").arg(nombres.join(u',')));
    } catch (const DatabaseError&) {
    }
}
}  // namespace

int cmdInit(const QStringList& argsIn) {
    QStringList args = argsIn;
    QString ruta, usuario, contrasena;
    bool demo = false, servidor = false;
    bool conUsuario = false, conContrasena = false;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--demo")) {
            demo = true;
        } else if (a == QLatin1String("--postgresql") && !args.isEmpty() && ruta.isEmpty()) {
            ruta = QLatin1String(Connection::serverPrefix) + args.takeFirst();
            servidor = true;
        } else if ((a == QLatin1String("--user") || a == QLatin1String("--password")) &&
                   !args.isEmpty()) {
            (a == QLatin1String("--user") ? usuario : contrasena) = args.takeFirst();
            (a == QLatin1String("--user") ? conUsuario : conContrasena) = true;
        } else if (!a.startsWith(QLatin1String("--")) && ruta.isEmpty()) {
            ruta = a;
        } else {
            throw ErrorDeUso(QStringLiteral("Opción no válida: %1").arg(a));
        }
    }
    if (ruta.isEmpty()) {
        throw ErrorDeUso(QStringLiteral("Falta la ruta de la base de datos."));
    }
    // A user cannot be added without a password, and a password is useless without a user.
    if (conUsuario != conContrasena) {
        throw ErrorDeUso(QStringLiteral("--user y --password van juntos."));
    }
    // A path that already carries the server prefix is handled like --postgresql.
    if (!servidor && Connection::namesServer(ruta)) servidor = true;
    // An existing file is never overwritten. A server skips this check.
    if (!servidor && QFileInfo::exists(ruta)) {
        throw ErrorDeUso(QStringLiteral("El archivo ya existe y no se sobrescribe: %1").arg(ruta));
    }
    // Tells the error path whether createDatabase made server tables that must be dropped.
    bool creada = false;
    try {
        createDatabase(ruta);
        creada = true;
        Connection conn;
        conn.Open(ruta);
        // A half-filled register would pass for a good one later: the rows go
        // in together or not at all.
        Transaction tx(conn);
        if (demo) llenarDemo(conn);
        if (conUsuario)
            conn.execNative(
                QStringLiteral("INSERT INTO \"Usuarios\" (\"Usuario\", pass) VALUES (?, ?)"),
                {usuario, contrasena});
        tx.commit();
    } catch (const DatabaseError& e) {
        // A file is deleted whole. On a server, tables are dropped only if createDatabase had
        // succeeded.
        if (!servidor && QFileInfo::exists(ruta)) QFile::remove(ruta);
        if (servidor && creada) quitarTablasRegistro(ruta);
        lineaError(e.message());
        return 1;
    }
    return 0;
}
