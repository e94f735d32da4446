#include "Schema.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include "Connection.h"
#include "DatabaseError.h"

static void initDataResources() { Q_INIT_RESOURCE(data); }

namespace kastrel {

QString schemaSql() {
    initDataResources();
    QFile f(QStringLiteral(":/data/schema.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw DatabaseError(QStringLiteral("Falta el esquema de la base de datos."));
    return QString::fromUtf8(f.readAll());
}

void createDatabase(const QString& path) { createDatabase(path, schemaSql()); }

void createDatabase(const QString& path, const QString& schema) {
    if (QFileInfo::exists(path))
        throw DatabaseError(
            QStringLiteral("El archivo ya existe y no se sobrescribe: %1").arg(path));
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    QString error;
    if (rc == SQLITE_OK) {
        char* err = nullptr;
        const QByteArray script =
            "PRAGMA journal_mode=DELETE; BEGIN; " + schema.toUtf8() + "; COMMIT;";
        rc = sqlite3_exec(db, script.constData(), nullptr, nullptr, &err);
        if (rc != SQLITE_OK) error = QString::fromUtf8(err ? err : "");
        sqlite3_free(err);
    } else {
        error = describeSqliteError(db, rc);
    }
    sqlite3_close(db);
    if (rc != SQLITE_OK) {
        QFile::remove(path);
        throw DatabaseError(
            QStringLiteral("No se pudo crear la base de datos %1: %2").arg(path, error));
    }
}

}  // namespace kastrel
