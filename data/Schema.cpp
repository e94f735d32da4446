#include "Schema.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include "Connection.h"
#include "DatabaseError.h"
#include "WriteProblem.h"

static void initDataResources() { Q_INIT_RESOURCE(data); }

namespace kastrel {

namespace {
QString resource(const QString& name) {
    initDataResources();
    QFile f(QStringLiteral(":/data/") + name);
    if (!f.open(QIODevice::ReadOnly))
        throw DatabaseError(QStringLiteral("Falta el esquema de la base de datos."));
    return QString::fromUtf8(f.readAll());
}
}  // namespace

QString schemaSql() { return resource(QStringLiteral("schema.sql")); }

QString auditSchemaSql() { return resource(QStringLiteral("schema_auditoria.sql")); }

QStringList scriptStatements(const QString& script) {
    QStringList lines;
    for (const QString& line : script.split(u'\n'))
        if (!line.trimmed().startsWith(QLatin1String("--"))) lines << line;
    QStringList out;
    for (const QString& s : lines.join(u'\n').split(u';'))
        if (!s.trimmed().isEmpty()) out << s.trimmed();
    return out;
}

void createDatabase(const QString& path) {
    createDatabase(path, schemaSql() + QStringLiteral(";\n") + auditSchemaSql());
}

void createDatabase(const QString& path, const QString& schema) {
    if (QFileInfo::exists(path))
        throw DatabaseError(
            QStringLiteral("El archivo ya existe y no se sobrescribe: %1").arg(path));
    // The register holds the users' passwords: made for its owner and the
    // office's group only (the group writes it from the other desks), and
    // made that way from the start so no one can open it in between.
    const QFile::Permissions access = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                      QFile::WriteUser | QFile::ReadGroup | QFile::WriteGroup;
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, access) ||
            !file.setPermissions(access)) {
            const bool made = file.isOpen();
            file.close();
            if (made) QFile::remove(path);
            const QString reason = QFileInfo::exists(path) ? QStringLiteral("el archivo ya existe")
                                                           : whyCannotWrite(path);
            throw DatabaseError(
                QStringLiteral("No se pudo crear la base de datos %1: %2").arg(path, reason));
        }
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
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
