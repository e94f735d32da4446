/*
 * Opens a register either as an SQLite file or, when its name starts with serverPrefix, as a
 * server connection through the server helpers. Both get one interface of statements, scripts, and
 * row reading. Statement picks its path by whether it holds an SQLite statement; without one, it
 * collects parameters and runs on the server at its first step. SQLite statements are cached by
 * text, up to 48. Statement's constructor takes from the cache and its destructor returns to it,
 * so a Connection must outlive its Statements. Engine errors become Spanish messages, and lock
 * waits go through onBusy and one process-wide hook.
 */
#include "Connection.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QFileInfo>

#include "DatabaseError.h"
#include "JetSql.h"
#include "ServerEngine.h"
#include "SqliteFunctions.h"

namespace kastrel {

namespace {
// One thread uses a connection, so SQLite's locking of it (NOMUTEX below)
// and of its memory counters is pure cost: a fifth of a search's time. The
// setting must come before SQLite's first use, hence at load time.
const bool memoryCountersOff = (sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0), true);

// Thrown by each entry point that needs an open handle, before any handle is touched.
DatabaseError notConnected() {
    return DatabaseError(QStringLiteral("No hay conexión con la base de datos."));
}
}  // namespace

namespace {

// The engine's own words, kept for a detail line under the Spanish text.
QString withDetail(const QString& text, const QString& raw) {
    // An empty engine message gives the Spanish text alone.
    return raw.isEmpty() ? text : text + QStringLiteral("\nDetalle: ") + raw;
}

// A missing prefix and a bare prefix both give an empty result, which the callers treat as no
// match.
QString afterPrefix(const QString& raw, QLatin1String prefix) {
    return raw.startsWith(prefix) ? raw.mid(prefix.size()) : QString();
}

// A file that opened and then cannot be opened again is the journal beside
// it, which SQLite creates in the register's folder on every change.
QString journalProblem(sqlite3* db) {
    // An in-memory or temporary database has an empty name and gets no journal message. A writable
    // folder also returns empty, so the caller falls back to the generic text.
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

// The engine's message is matched first, so constraint and missing-table texts win over the code.
// The two constraint texts carry no detail line. A handle of null gives an empty raw message.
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
    // Extended codes are turned on in openFile, so the low byte picks the primary code:
    // SQLITE_IOERR_READ, 266, becomes 10, SQLITE_IOERR.
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return busyMessage();
        case SQLITE_READONLY:
            return readOnlyMessage();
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
            // A file that fails to open gets the journal-folder text when that folder is
            // read-only.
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
// One hook for every Connection, made on first use.
Connection::WaitHook& waitHook() {
    static Connection::WaitHook hook;
    return hook;
}
}  // namespace

void Connection::setWaitHook(WaitHook hook) { waitHook() = std::move(hook); }

// Lets callers report a wait of their own through the same hook; nothing happens when none is set.
void Connection::reportWait(int waitedMs) {
    if (waitHook()) waitHook()(waitedMs);
}

// The busy timeout, in short naps with the hook between them.
int Connection::onBusy(void* self, int attempt) {
    auto* c = static_cast<Connection*>(self);
    if (attempt == 0) c->waiting.start();
    const int waited = int(c->waiting.elapsed());
    if (waited >= c->lockWait) return 0;
    if (waitHook()) waitHook()(waited);
    sqlite3_sleep(20);
    return 1;
}

Connection::~Connection() { Close(); }

bool Connection::namesServer(const QString& registro) {
    return registro.startsWith(QLatin1String(serverPrefix), Qt::CaseInsensitive);
}

// Closing first means a reopen never keeps the old handle. filePath keeps the whole name, prefix
// included, and is set only when the opener did not throw.
void Connection::Open(const QString& registro) {
    Close();
    if (namesServer(registro))
        openServer(registro.mid(int(strlen(serverPrefix))));
    else
        openFile(registro);
    filePath = registro;
}

void Connection::openFile(const QString& path) {
    // Without SQLITE_OPEN_CREATE a missing file would fail anyway; this check gives a message that
    // names the path.
    if (!QFileInfo(path).isFile())
        throw DatabaseError(QStringLiteral("No existe la base de datos: %1").arg(path));
    sqlite3* h = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &h,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // A failed open may still give a handle, which must be read for its message and then closed.
    if (rc != SQLITE_OK) {
        const QString msg = describeSqliteError(h, rc);
        sqlite3_close(h);
        throw DatabaseError(msg);
    }
    // SQLite keeps this pointer, so the Connection must stay at its address while the file is
    // open.
    sqlite3_busy_handler(h, &Connection::onBusy, this);
    sqlite3_extended_result_codes(h, 1);
    // Reading the schema proves the file is a database; the rollback journal
    // is chosen explicitly because WAL does not hold on a shared folder.
    char* err = nullptr;
    rc = sqlite3_exec(h, "SELECT count(*) FROM sqlite_master; PRAGMA journal_mode=DELETE;", nullptr,
                      nullptr, &err);
    // The error text is not used; describeSqliteError reads the handle instead.
    sqlite3_free(err);
    if (rc != SQLITE_OK) {
        const QString msg = describeSqliteError(h, rc);
        sqlite3_close(h);
        throw DatabaseError(msg);
    }
    // db is set only after every step succeeds, so a failed open leaves the Connection closed with
    // nothing leaked.
    try {
        registerKastrelFunctions(h);
    } catch (...) {
        sqlite3_close(h);
        throw;
    }
    db = h;
}

void Connection::openServer(const QString& conninfo) { pg = server::connect(conninfo); }

// Cached statements are finalized before sqlite3_close_v2, which would otherwise keep the file
// open until they were. Every per-register cache is reset so the next Open starts fresh.
void Connection::Close() {
    dropPrepared();
    if (db) sqlite3_close_v2(db);
    if (pg) server::disconnect(pg);
    tablesSeen.clear();
    tablesMissing.clear();
    missingInSchema = -1;
    db = nullptr;
    pg = nullptr;
    filePath.clear();
    origins.clear();
    depth = 0;
}

// Only the server tracks a failed transaction; a file always gives false.
bool Connection::transactionFailed() const { return pg && server::transactionFailed(pg); }

// On a file the new wait applies from the next onBusy; the server is told at once.
void Connection::setLockWait(int ms) {
    lockWait = ms;
    if (pg) execNative(QStringLiteral("SET lock_timeout TO %1").arg(ms));
}

QStringList Connection::tableNames() const {
    QStringList names;
    // Statement needs a non-const Connection because it takes and returns cache entries.
    Statement st(const_cast<Connection&>(*this),
                 pg ? QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = "
                                     "current_schema()")
                    : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    while (st.step()) names << st.string(0);
    return names;
}

// A server keeps its own pages whole; a file is read through once.
QString Connection::integrityReport() const {
    if (pg) return QString();
    // quick_check reads every page but skips the costly index cross-checks:
    // enough to find a damaged page before a screen trips over it.
    QStringList problems;
    try {
        // quick_check(5) reports at most five problems.
        Statement st(const_cast<Connection&>(*this), QStringLiteral("PRAGMA quick_check(5)"));
        while (st.step()) problems << st.string(0);
    } catch (const DatabaseError&) {
        // SQLite's own message is returned when the check itself cannot run.
        return QString::fromUtf8(sqlite3_errmsg(db));
    }
    // A single row "ok" is the only sound answer.
    if (problems == QStringList{QStringLiteral("ok")}) return QString();
    return problems.join(QStringLiteral("; "));
}

QString Connection::render(const QString& jet) const { return renderJet(jet, engine()); }

// Renders the Jet text for the engine in use, then runs it.
int Connection::ExecSQL(const QString& statement) { return execNative(render(statement)); }

// Any rows are stepped through and discarded. On a file the count is sqlite3_changes, which after
// a SELECT still holds the previous change count.
int Connection::execNative(const QString& sql, const std::vector<QVariant>& values) {
    if (!Connected()) throw notConnected();
    Statement st(*this, sql);
    st.bindAll(values);
    while (st.step()) {
    }
    return st.changes();
}

qint64 Connection::insertReturningKey(const QString& insert, const std::vector<QVariant>& values) {
    if (!Connected()) throw notConnected();
    if (pg) {
        Statement st(*this, insert + QStringLiteral(" RETURNING ide"));
        st.bindAll(values);
        if (!st.step()) throw DatabaseError(QStringLiteral("El servidor no dio la clave nueva."));
        return st.integer(0);
    }
    // On a file the key is SQLite's last inserted rowid on this connection.
    execNative(insert, values);
    return sqlite3_last_insert_rowid(db);
}

void Connection::execScript(const QString& script) {
    if (!Connected()) throw notConnected();
    if (pg) {
        server::script(pg, script);
        return;
    }
    char* error = nullptr;
    // sqlite3_exec runs the statements in order and stops at the first error. Earlier ones stay
    // applied unless a transaction encloses them.
    const int rc = sqlite3_exec(db, script.toUtf8().constData(), nullptr, nullptr, &error);
    sqlite3_free(error);
    if (rc != SQLITE_OK) throw DatabaseError(describeSqliteError(db, rc));
}

// Column lists are fetched once per table oid and kept until Close. Oid 0 gives an empty origin.
ColumnOrigin Connection::serverOrigin(unsigned tableOid, int column) {
    if (!pg || tableOid == 0) return {};
    auto it = origins.find(tableOid);
    if (it == origins.end()) it = origins.insert(tableOid, server::tableColumns(pg, tableOid));
    return it->value(column);
}

void Connection::forEachRow(const QString& sql, const std::vector<QVariant>& values,
                            const RowReader& row, bool utf8) {
    if (!Connected()) throw notConnected();
    Statement st(*this, sql);
    st.bindAll(values);
    // The vector is reused for every row, so the reader must copy what it keeps. With utf8 set,
    // text cells point straight into the statement's buffer, which the next step replaces.
    std::vector<QVariant> cells;
    while (st.step()) {
        const int n = st.columnCount();
        cells.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            if (utf8 && st.kind(i) == ValueKind::Text) {
                const auto [text, size] = st.text(i);
                cells[size_t(i)] = QVariant(QByteArray::fromRawData(text, size));
            } else {
                cells[size_t(i)] = st.value(i);
            }
        }
        row(cells);
    }
}

// A table once seen counts as present until Close. Misses are remembered only for a file, tied to
// schema_version, which SQLite raises on every schema change, so a table created later is found.
bool Connection::hasTable(const QString& name) {
    if (tablesSeen.contains(name, Qt::CaseInsensitive)) return true;
    // A save on an older register asks for the seal tables every time: the
    // schema's version number is far cheaper to read than its table list.
    qint64 schema = -1;
    if (db) {
        Statement st(*this, QStringLiteral("PRAGMA schema_version"));
        if (st.step()) schema = st.integer(0);
        if (schema == missingInSchema && tablesMissing.contains(name, Qt::CaseInsensitive))
            return false;
        // A new schema version makes the remembered misses stale.
        if (schema != missingInSchema) tablesMissing.clear();
        missingInSchema = schema;
    }
    if (!tableNames().contains(name, Qt::CaseInsensitive)) {
        if (db) tablesMissing << name;
        return false;
    }
    tablesSeen << name;
    return true;
}

sqlite3_stmt* Connection::takePrepared(const QString& sql) {
    // Searches newest first and removes the entry, so no SQLite statement serves two Statements at
    // once. std::next(it).base() is the forward iterator to the same element.
    for (auto it = prepared.rbegin(); it != prepared.rend(); ++it)
        if (it->first == sql) {
            sqlite3_stmt* s = it->second;
            prepared.erase(std::next(it).base());
            return s;
        }
    return nullptr;
}

// Reset and clear bindings so the next taker starts unbound at the first row. With 48 kept, the
// oldest is finalized to make room. After Close (db null) nothing is kept.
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

// ---- Statement ----------------------------------------------------------------

Statement::Statement(Connection& c, const QString& sql) : conn(c) {
    // The server path only converts the parameter marks here; the query runs at the first step.
    if (!conn.Connected()) throw notConnected();
    if (conn.serverHandle()) {
        serverSql = server::numberedMarks(sql).toUtf8();
        return;
    }
    stmt = conn.takePrepared(sql);
    if (stmt) {
        cachedText = sql;
        return;
    }
    const QByteArray t = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(conn.handle(), t.constData(), int(t.size()), &stmt, nullptr);
    // Only text that prepared is remembered, so the destructor returns only working statements to
    // the cache.
    if (rc == SQLITE_OK) cachedText = sql;
    // sqlite3_finalize accepts null, so this is fine whatever prepare left behind.
    if (rc != SQLITE_OK) {
        const QString msg = describeSqliteError(conn.handle(), rc);
        sqlite3_finalize(stmt);
        stmt = nullptr;
        throw DatabaseError(msg);
    }
}

// A cached text means the statement goes back to the cache for reuse; otherwise it is finalized.
Statement::~Statement() {
    if (stmt && !cachedText.isEmpty())
        conn.givePrepared(cachedText, stmt);
    else
        sqlite3_finalize(stmt);
    server::clear(result);
}

// Indexes are 1-based. Slots added to reach one start as null.
void Statement::serverParam(int index) {
    if (size_t(index) > params.size()) {
        params.resize(size_t(index));
        paramNull.resize(size_t(index), true);
    }
}

// Invalid and null variants both bind NULL. On a file, a bool becomes 0 or 1, the integer family
// becomes int64, float and double become double, and dates become text in storedDateFormat;
// anything else becomes its UTF-8 string. SQLITE_TRANSIENT makes SQLite copy t, which dies at the
// end of its block.
void Statement::bind(int index, const QVariant& value) {
    if (!stmt) {
        serverParam(index);
        const bool null = !value.isValid() || value.isNull();
        paramNull[size_t(index - 1)] = null;
        if (!null) params[size_t(index - 1)] = server::paramText(value);
        return;
    }
    sqlite3* db = conn.handle();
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
    // Value i binds to mark i+1.
    for (size_t i = 0; i < values.size(); ++i) bind(int(i) + 1, values[i]);
}

// Binds the bytes as given, without passing through QString.
void Statement::bindText(int index, QByteArrayView utf8) {
    if (!stmt) {
        serverParam(index);
        paramNull[size_t(index - 1)] = false;
        params[size_t(index - 1)] = utf8.toByteArray();
        return;
    }
    const int rc = sqlite3_bind_text(stmt, index, utf8.data(), int(utf8.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) throw DatabaseError(describeSqliteError(conn.handle(), rc));
}

// On the server the result is dropped, so the next step runs the query again. Every parameter goes
// back to null, but the count of parameters is kept.
void Statement::reset() {
    if (!stmt) {
        server::clear(result);
        result = nullptr;
        row = -1;
        rows = 0;
        std::fill(paramNull.begin(), paramNull.end(), true);
        return;
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
}

// On the server each call moves to the next row of the fetched result; after reset row is -1, so
// the first step lands on 0. On a file anything but a row or done throws.
bool Statement::step() {
    if (!stmt) {
        if (!result) runOnServer();
        return ++row < rows;
    }
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw DatabaseError(describeSqliteError(conn.handle(), rc));
}

int Statement::changes() const {
    if (!stmt) return server::changes(result);
    // Counts the connection's last change, not only this statement's.
    return sqlite3_changes(conn.handle());
}

int Statement::columnCount() const {
    if (!stmt) return server::columnCount(result);
    return sqlite3_column_count(stmt);
}

QString Statement::columnName(int i) const {
    if (!stmt) return server::columnName(result, i);
    return QString::fromUtf8(sqlite3_column_name(stmt, i));
}

QString Statement::declaredType(int i) const {
    if (!stmt) return server::declaredType(serverTypes[size_t(i)], origin(i).size);
    // Expression columns have no declared type and give an empty string.
    const char* decl = sqlite3_column_decltype(stmt, i);
    return decl ? QString::fromLatin1(decl) : QString();
}

ColumnOrigin Statement::origin(int i) const {
    if (!stmt) {
        const auto [table, column] = server::columnSource(result, i);
        return conn.serverOrigin(table, column);
    }
    ColumnOrigin o;
    if (const char* t = sqlite3_column_table_name(stmt, i)) o.table = QString::fromUtf8(t);
    // Null names, as for an expression column, leave the fields empty.
    if (const char* c = sqlite3_column_origin_name(stmt, i)) o.column = QString::fromUtf8(c);
    return o;
}

ValueKind Statement::kind(int i) const {
    if (!stmt) return server::isNull(result, row, i) ? ValueKind::Null : serverKinds[size_t(i)];
    // Blobs fall through to Text.
    switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER:
            return ValueKind::Integer;
        case SQLITE_FLOAT:
            return ValueKind::Float;
        case SQLITE_NULL:
            return ValueKind::Null;
        default:
            return ValueKind::Text;
    }
}

qint64 Statement::integer(int i) const {
    if (!stmt) return server::integer(result, row, i);
    return sqlite3_column_int64(stmt, i);
}

double Statement::real(int i) const {
    if (!stmt) return server::real(result, row, i);
    return sqlite3_column_double(stmt, i);
}

std::pair<const char*, int> Statement::text(int i) const {
    if (!stmt) return server::text(result, row, i);
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
    return {p, sqlite3_column_bytes(stmt, i)};
}

QString Statement::string(int i) const {
    // NULL gives a null QString, which differs from empty text.
    if (kind(i) == ValueKind::Null) return QString();
    const auto [p, n] = text(i);
    return QString::fromUtf8(p, n);
}

QVariant Statement::value(int i) const {
    switch (kind(i)) {
        case ValueKind::Null:
            return QVariant();
        case ValueKind::Integer:
            return QVariant(integer(i));
        case ValueKind::Float:
            return QVariant(real(i));
        case ValueKind::Text:
            break;
    }
    return QVariant(string(i));
}

// Runs once per result. It keeps the row count and each column's type and kind for kind() and
// declaredType().
void Statement::runOnServer() {
    result = server::run(conn, serverSql, params, paramNull);
    rows = server::rowCount(result);
    const int n = server::columnCount(result);
    serverKinds.resize(size_t(n));
    serverTypes.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        serverTypes[size_t(i)] = server::columnType(result, i);
        serverKinds[size_t(i)] = server::kindOf(serverTypes[size_t(i)]);
    }
}

}  // namespace kastrel
