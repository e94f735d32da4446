#include <QFile>
#include <QFileInfo>

#include "Commands.h"
#include "Connection.h"
#include "DatabaseError.h"
#include "DemoData.h"
#include "Schema.h"
#include "Transaction.h"

using namespace kastrel;

namespace {
// Takes back the tables a failed init made on a server, so it can be run again.
void dropRegisterTables(const QString& registro) {
    try {
        Connection conn;
        conn.Open(registro);
        QStringList names;
        for (const QString& t : registerTables()) names << QLatin1Char('"') + t + QLatin1Char('"');
        conn.execNative(QStringLiteral("DROP TABLE IF EXISTS %1").arg(names.join(u',')));
    } catch (const DatabaseError&) {
    }
}
}  // namespace

int cmdInit(const QStringList& argsIn) {
    QStringList args = argsIn;
    QString path, user, password;
    bool demo = false, server = false;
    bool hasUser = false, hasPassword = false;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--demo")) {
            demo = true;
        } else if (a == QLatin1String("--postgresql") && !args.isEmpty() && path.isEmpty()) {
            path = QLatin1String(Connection::serverPrefix) + args.takeFirst();
            server = true;
        } else if ((a == QLatin1String("--user") || a == QLatin1String("--password")) &&
                   !args.isEmpty()) {
            (a == QLatin1String("--user") ? user : password) = args.takeFirst();
            (a == QLatin1String("--user") ? hasUser : hasPassword) = true;
        } else if (!a.startsWith(QLatin1String("--")) && path.isEmpty()) {
            path = a;
        } else {
            errorLine(QStringLiteral("Opción no válida: %1").arg(a));
            return 2;
        }
    }
    if (path.isEmpty()) {
        errorLine(QStringLiteral("Falta la ruta de la base de datos."));
        return 2;
    }
    if (hasUser != hasPassword) {
        errorLine(QStringLiteral("--user y --password van juntos."));
        return 2;
    }
    if (!server && Connection::namesServer(path)) server = true;
    if (!server && QFileInfo::exists(path)) {
        errorLine(QStringLiteral("El archivo ya existe y no se sobrescribe: %1").arg(path));
        return 2;
    }
    bool created = false;
    try {
        createDatabase(path);
        created = true;
        Connection conn;
        conn.Open(path);
        // A half-filled register would pass for a good one later: the rows go
        // in together or not at all.
        Transaction tx(conn);
        if (demo) fillDemo(conn);
        if (hasUser)
            conn.execNative(
                QStringLiteral("INSERT INTO \"Usuarios\" (\"Usuario\", pass) VALUES (?, ?)"),
                {user, password});
        tx.commit();
    } catch (const DatabaseError& e) {
        if (!server && QFileInfo::exists(path)) QFile::remove(path);
        if (server && created) dropRegisterTables(path);
        errorLine(e.message());
        return 1;
    }
    return 0;
}
