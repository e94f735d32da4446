#include <QFile>
#include <QFileInfo>

#include "Commands.h"
#include "Connection.h"
#include "DatabaseError.h"
#include "DemoData.h"
#include "Schema.h"

using namespace kastrel;

int cmdInit(const QStringList& argsIn) {
    QStringList args = argsIn;
    QString path, user, password;
    bool demo = false;
    bool hasUser = false, hasPassword = false;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--demo")) {
            demo = true;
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
    if (QFileInfo::exists(path)) {
        errorLine(QStringLiteral("El archivo ya existe y no se sobrescribe: %1").arg(path));
        return 2;
    }
    try {
        createDatabase(path);
        Connection conn;
        conn.Open(path);
        if (demo) fillDemo(conn);
        if (hasUser)
            conn.execNative(QStringLiteral("INSERT INTO Usuarios (Usuario, pass) VALUES (?, ?)"),
                            {user, password});
    } catch (const DatabaseError& e) {
        // A half-filled database would pass for a good one later.
        if (QFileInfo::exists(path)) QFile::remove(path);
        errorLine(e.message());
        return 1;
    }
    return 0;
}
