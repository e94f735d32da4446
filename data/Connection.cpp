#include "Connection.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QFileInfo>

#include "DatabaseError.h"
#include "JetSql.h"
#include "SqliteFunctions.h"

namespace kastrel {

namespace {
// One thread uses a connection, so SQLite's locking of it (NOMUTEX below)
// and of its memory counters is pure cost: a fifth of a search's time. The
// setting must come before SQLite's first use, hence at load time.
const bool memoryCountersOff = (sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0), true);
}  // namespace

QString describeSqliteError(sqlite3* db, int code) {
    const QString raw = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    const int primary = code & 0xff;
    if (raw.startsWith(QLatin1String("CHECK constraint failed: ")))
        return QStringLiteral("No se pudo guardar el registro: %1.")
            .arg(raw.mid(int(strlen("CHECK constraint failed: "))));
    if (raw.startsWith(QLatin1String("NOT NULL constraint failed: ")))
        return QStringLiteral("No se pudo guardar el registro: el campo %1 no puede quedar vacío.")
            .arg(raw.mid(int(strlen("NOT NULL constraint failed: "))));
    switch (primary) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return QStringLiteral(
                "La base de datos está ocupada por otro usuario. Intente de nuevo en un momento.");
        case SQLITE_READONLY:
            return QStringLiteral("La base de datos es de sólo lectura; no se guardó el cambio.");
        case SQLITE_NOTADB:
            return QStringLiteral("El archivo no es una base de datos válida.");
        case SQLITE_CORRUPT:
            return QStringLiteral("La base de datos está dañada.");
        case SQLITE_FULL:
            return QStringLiteral("El disco está lleno; no se guardó el cambio.");
        case SQLITE_CANTOPEN:
            return QStringLiteral("No se puede abrir el archivo de la base de datos.");
        default:
            return QStringLiteral("Error de la base de datos: %1").arg(raw);
    }
}

namespace {
Connection::WaitHook& waitHook() {
    static Connection::WaitHook hook;
    return hook;
}
}  // namespace

void Connection::setWaitHook(WaitHook hook) { waitHook() = std::move(hook); }

// The busy timeout, in short naps with the hook between them.
int Connection::onBusy(void* self, int attempt) {
    auto* c = static_cast<Connection*>(self);
    if (attempt == 0) c->waiting.start();
    const int waited = int(c->waiting.elapsed());
    if (waited >= busyTimeoutMs) return 0;
    if (waitHook()) waitHook()(waited);
    sqlite3_sleep(20);
    return 1;
}

Connection::~Connection() { Close(); }

void Connection::Open(const QString& path) {
    Close();
    if (!QFileInfo(path).isFile())
        throw DatabaseError(
            QStringLiteral("No existe el archivo de la base de datos: %1").arg(path));
    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &handle,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = describeSqliteError(handle, rc);
        sqlite3_close(handle);
        throw DatabaseError(msg);
    }
    sqlite3_busy_handler(handle, &Connection::onBusy, this);
    sqlite3_extended_result_codes(handle, 1);
    // Reading the schema proves the file is a database; the rollback journal
    // is chosen explicitly because WAL does not hold on a shared folder.
    char* err = nullptr;
    rc = sqlite3_exec(handle, "SELECT count(*) FROM sqlite_master; PRAGMA journal_mode=DELETE;",
                      nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK) {
        const QString msg = describeSqliteError(handle, rc);
        sqlite3_close(handle);
        throw DatabaseError(msg);
    }
    try {
        registerKastrelFunctions(handle);
    } catch (...) {
        sqlite3_close(handle);
        throw;
    }
    db = handle;
    filePath = path;
}

void Connection::Close() {
    if (db) sqlite3_close_v2(db);
    db = nullptr;
    filePath.clear();
}

int Connection::ExecSQL(const QString& statement) {
    return execNative(renderJetToSqlite(statement));
}

int Connection::execNative(const QString& sql, const std::vector<QVariant>& values) {
    if (!db) throw DatabaseError(QStringLiteral("No hay conexión con la base de datos."));
    Statement st(db, sql);
    st.bindAll(values);
    while (st.step()) {
    }
    return sqlite3_changes(db);
}

Statement::Statement(sqlite3* handle, const QString& sql) : db(handle) {
    if (!db) throw DatabaseError(QStringLiteral("No hay conexión con la base de datos."));
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = describeSqliteError(db, rc);
        sqlite3_finalize(stmt);
        stmt = nullptr;
        throw DatabaseError(msg);
    }
}

Statement::~Statement() { sqlite3_finalize(stmt); }

void Statement::bind(int index, const QVariant& value) {
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(stmt, index);
    } else {
        switch (value.typeId()) {
            case QMetaType::Bool:
                rc = sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Long:
            case QMetaType::Short:
            case QMetaType::UShort:
                rc = sqlite3_bind_int64(stmt, index, value.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(stmt, index, value.toDouble());
                break;
            case QMetaType::QDateTime:
            case QMetaType::QDate: {
                const QByteArray t =
                    value.toDateTime().toString(QLatin1String(storedDateFormat())).toUtf8();
                rc = sqlite3_bind_text(stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray t = value.toString().toUtf8();
                rc = sqlite3_bind_text(stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
        }
    }
    if (rc != SQLITE_OK) throw DatabaseError(describeSqliteError(db, rc));
}

void Statement::bindAll(const std::vector<QVariant>& values) {
    for (size_t i = 0; i < values.size(); ++i) bind(int(i) + 1, values[i]);
}

void Statement::reset() {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw DatabaseError(describeSqliteError(db, rc));
}

}  // namespace kastrel
