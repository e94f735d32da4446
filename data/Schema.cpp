/*
 * Creates new registers and answers schema questions. The schema texts are read from resources
 * built into the program. A server register gets its tables in one transaction, and only when none
 * of them exist yet. A file register is made empty with restricted permissions, filled by one
 * SQLite script, and deleted again if any step fails. The schema text is a single script, so it
 * must be separated with ";" from any script joined to it.
 */
#include "Schema.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include "Connection.h"
#include "DatabaseError.h"
#include "Transaction.h"
#include "WriteProblem.h"

// Qt requires Q_INIT_RESOURCE outside any namespace; calling it before each read makes sure the
// built-in data resource is registered.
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

void createOnServer(const QString& registro) {
    Connection conn;
    conn.Open(registro);
    if (hasRegisterTables(conn))
        throw DatabaseError(
            QStringLiteral("La base de datos del servidor ya tiene las tablas del "
                           "registro; no se modifica."));
    // The commit is reached only after both scripts run without throwing, and the existing-tables
    // check comes before any write.
    Transaction tx(conn);
    conn.execScript(serverSchemaSql());
    conn.execScript(auditSchemaSql(Engine::PostgreSQL));
    tx.commit();
}
}  // namespace

QString schemaSql() { return resource(QStringLiteral("schema.sql")); }
QString serverSchemaSql() { return resource(QStringLiteral("schema_postgresql.sql")); }

QString auditSchemaSql(Engine engine) {
    return resource(engine == Engine::PostgreSQL ? QStringLiteral("schema_auditoria_postgresql.sql")
                                                 : QStringLiteral("schema_auditoria.sql"));
}

bool hasRegisterTables(Connection& conn) {
    // Builds the SQL list from the table names, e.g. A and B become 'A', 'B'.
    const QString list =
        QLatin1Char('\'') + registerTables().join(QStringLiteral("', '")) + QLatin1Char('\'');
    Statement st(conn, conn.engine() == Engine::PostgreSQL
                           ? QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = "
                                            "current_schema() AND tablename IN (%1)")
                                 .arg(list)
                           : QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = "
                                            "'table' AND name IN (%1)")
                                 .arg(list));
    // No result row counts as no tables; a single matching table is enough to refuse a new schema.
    return st.step() && st.integer(0) > 0;
}

void setKeySequences(Connection& conn, const QStringList& tables) {
    if (conn.engine() != Engine::PostgreSQL) return;
    for (const QString& t : tables)
        conn.execNative(QStringLiteral("SELECT setval(pg_get_serial_sequence('\"%1\"', 'ide'), "
                                       "COALESCE(max(ide), 0) + 1, false) FROM \"%1\"")
                            .arg(t));
}

void createDatabase(const QString& registro) {
    if (Connection::namesServer(registro)) {
        createOnServer(registro);
        return;
    }
    // The separator lets both texts run as one script inside one transaction.
    createDatabase(registro, schemaSql() + QStringLiteral(";\n") + auditSchemaSql());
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
        // NewOnly refuses a file that appeared after the exists check; setPermissions then applies
        // exactly the access the umask may have narrowed.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, access) ||
            !file.setPermissions(access)) {
            // Only a file this call created is removed, never one that was already there.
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
    // Without the create flag, SQLite opens only the empty file made above.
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
    // The handle is closed on every path, including a failed open.
    sqlite3_close(db);
    if (rc != SQLITE_OK) {
        // A failed script leaves no half-made register behind.
        QFile::remove(path);
        throw DatabaseError(
            QStringLiteral("No se pudo crear la base de datos %1: %2").arg(path, error));
    }
}

}  // namespace kastrel
