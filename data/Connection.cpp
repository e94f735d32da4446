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

namespace {

// The engine's own words, kept for a detail line under the Spanish text.
QString withDetail(const QString& text, const QString& raw) {
    return raw.isEmpty() ? text : text + QStringLiteral("\nDetalle: ") + raw;
}

QString afterPrefix(const QString& raw, QLatin1String prefix) {
    return raw.startsWith(prefix) ? raw.mid(prefix.size()) : QString();
}

// A file that opened and then cannot be opened again is the journal beside
// it, which SQLite creates in the register's folder on every change.
QString journalProblem(sqlite3* db) {
    const char* name = db ? sqlite3_db_filename(db, "main") : nullptr;
    if (!name || !*name) return QString();
    const QFileInfo file(QString::fromUtf8(name));
    const QFileInfo folder(file.absolutePath());
    if (folder.isWritable()) return QString();
    return QStringLiteral(
               "No se puede escribir en la carpeta «%1» de la base de datos: sin permiso para "
               "crear allí su diario de cambios (%2-journal), no se guardó el cambio.")
        .arg(folder.absoluteFilePath(), file.fileName());
}

}  // namespace

QString describeSqliteError(sqlite3* db, int code) {
    const QString raw = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    if (const QString c = afterPrefix(raw, QLatin1String("CHECK constraint failed: "));
        !c.isEmpty())
        return QStringLiteral("No se pudo guardar el registro: %1.").arg(c);
    if (const QString c = afterPrefix(raw, QLatin1String("NOT NULL constraint failed: "));
        !c.isEmpty())
        return QStringLiteral("No se pudo guardar el registro: el campo %1 no puede quedar vacío.")
            .arg(c);
    if (const QString t = afterPrefix(raw, QLatin1String("no such table: ")); !t.isEmpty())
        return withDetail(QStringLiteral("Falta la tabla %1 en la base de datos.").arg(t), raw);
    if (const QString c = afterPrefix(raw, QLatin1String("no such column: ")); !c.isEmpty())
        return withDetail(QStringLiteral("Falta la columna %1 en la base de datos.").arg(c), raw);
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return QStringLiteral(
                "La base de datos está ocupada por otro usuario. Intente de nuevo en un momento.");
        case SQLITE_READONLY:
            return QStringLiteral("La base de datos es de sólo lectura; no se guardó el cambio.");
        case SQLITE_NOTADB:
            return QStringLiteral("El archivo no es una base de datos válida.");
        case SQLITE_CORRUPT:
            return withDetail(QStringLiteral("La base de datos está dañada."), raw);
        case SQLITE_FULL:
            return QStringLiteral("El disco está lleno; no se guardó el cambio.");
        case SQLITE_IOERR:
            return withDetail(
                QStringLiteral("No se pudo leer o escribir el archivo de la base de datos."), raw);
        case SQLITE_CANTOPEN:
            if (const QString j = journalProblem(db); !j.isEmpty()) return j;
            return QStringLiteral("No se puede abrir el archivo de la base de datos.");
        case SQLITE_CONSTRAINT:
            return withDetail(
                QStringLiteral(
                    "No se pudo guardar el registro: viola una regla de la base de datos."),
                raw);
        default:
            return withDetail(QStringLiteral("La base de datos rechazó la operación."), raw);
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
        throw DatabaseError(QStringLiteral("No existe la base de datos: %1").arg(path));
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
    dropPrepared();
    if (db) sqlite3_close_v2(db);
    tablesSeen.clear();
    db = nullptr;
    filePath.clear();
}

QStringList Connection::tableNames() const {
    QStringList names;
    Statement st(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    while (st.step())
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
    return names;
}

QString Connection::integrityReport() const {
    // quick_check reads every page but skips the costly index cross-checks:
    // enough to find a damaged page before a screen trips over it.
    QStringList problems;
    try {
        Statement st(db, QStringLiteral("PRAGMA quick_check(5)"));
        while (st.step())
            problems << QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
    } catch (const DatabaseError&) {
        return QString::fromUtf8(sqlite3_errmsg(db));
    }
    if (problems == QStringList{QStringLiteral("ok")}) return QString();
    return problems.join(QStringLiteral("; "));
}

int Connection::ExecSQL(const QString& statement) {
    return execNative(renderJetToSqlite(statement));
}

int Connection::execNative(const QString& sql, const std::vector<QVariant>& values) {
    if (!db) throw DatabaseError(QStringLiteral("No hay conexión con la base de datos."));
    Statement st(*this, sql);
    st.bindAll(values);
    while (st.step()) {
    }
    return sqlite3_changes(db);
}

void Connection::forEachRow(const QString& sql, const std::vector<QVariant>& values,
                            const RowReader& row, bool utf8) {
    if (!db) throw DatabaseError(QStringLiteral("No hay conexión con la base de datos."));
    Statement st(*this, sql);
    st.bindAll(values);
    sqlite3_stmt* s = st.get();
    const int n = sqlite3_column_count(s);
    std::vector<QVariant> cells(static_cast<size_t>(n));
    while (st.step()) {
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(s, i)) {
                case SQLITE_INTEGER:
                    cells[size_t(i)] = QVariant(qint64(sqlite3_column_int64(s, i)));
                    break;
                case SQLITE_FLOAT:
                    cells[size_t(i)] = QVariant(sqlite3_column_double(s, i));
                    break;
                case SQLITE_NULL:
                    cells[size_t(i)] = QVariant();
                    break;
                case SQLITE_BLOB:
                    cells[size_t(i)] =
                        QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(s, i)),
                                            sqlite3_column_bytes(s, i)));
                    break;
                default: {
                    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                    const int size = sqlite3_column_bytes(s, i);
                    cells[size_t(i)] = utf8 ? QVariant(QByteArray::fromRawData(text, size))
                                            : QVariant(QString::fromUtf8(text, size));
                }
            }
        }
        row(cells);
    }
}

bool Connection::hasTable(const QString& name) {
    if (tablesSeen.contains(name, Qt::CaseInsensitive)) return true;
    bool found = false;
    forEachRow(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND "
                              "lower(name) = lower(?)"),
               {name}, [&](const std::vector<QVariant>&) { found = true; });
    if (found) tablesSeen << name;
    return found;
}

sqlite3_stmt* Connection::takePrepared(const QString& sql) {
    for (auto it = prepared.rbegin(); it != prepared.rend(); ++it)
        if (it->first == sql) {
            sqlite3_stmt* s = it->second;
            prepared.erase(std::next(it).base());
            return s;
        }
    return nullptr;
}

void Connection::givePrepared(const QString& sql, sqlite3_stmt* stmt) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    constexpr size_t kept = 48;
    if (!db || prepared.size() >= kept) {
        if (prepared.empty() || !db) {
            sqlite3_finalize(stmt);
            return;
        }
        sqlite3_finalize(prepared.front().second);
        prepared.erase(prepared.begin());
    }
    prepared.emplace_back(sql, stmt);
}

void Connection::dropPrepared() {
    for (auto& p : prepared) sqlite3_finalize(p.second);
    prepared.clear();
}

Statement::Statement(Connection& conn, const QString& sql)
    : db(conn.handle()), owner(&conn), text(sql) {
    if (!db) throw DatabaseError(QStringLiteral("No hay conexión con la base de datos."));
    stmt = conn.takePrepared(sql);
    if (stmt) return;
    const QByteArray bytes = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db, bytes.constData(), int(bytes.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = describeSqliteError(db, rc);
        sqlite3_finalize(stmt);
        stmt = nullptr;
        owner = nullptr;
        throw DatabaseError(msg);
    }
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

Statement::~Statement() {
    if (owner && stmt)
        owner->givePrepared(text, stmt);
    else
        sqlite3_finalize(stmt);
}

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
