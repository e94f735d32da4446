#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <utility>
#include <vector>

#include "Engine.h"

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;
struct pg_result;

namespace kastrel {

// Storage class of one value read from a statement.
enum class ValueKind { Null, Integer, Float, Text };

// Where a column of a result comes from, and the text limit its table sets.
struct ColumnOrigin {
    QString table, column;
    int size = 0;
};

// The one database connection of a running copy. The register is either an
// SQLite file opened read-write (never created), with the rollback journal and
// a busy timeout so that several copies can share one file, or a PostgreSQL
// database named by "postgresql:" followed by libpq connection text.
class Connection {
  public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    static constexpr const char* serverPrefix = "postgresql:";
    static bool namesServer(const QString& registro);

    // Throws DatabaseError when the file is missing or is not a database, or
    // the server cannot be reached or refuses the login.
    void Open(const QString& registro);
    void Close();
    bool Connected() const { return db != nullptr || pg != nullptr; }
    // The register as it was given to Open.
    QString path() const { return filePath; }
    Engine engine() const { return pg ? Engine::PostgreSQL : Engine::SQLite; }
    sqlite3* handle() const { return db; }  // null on a server
    pg_conn* serverHandle() const { return pg; }

    // Runs a statement of the program's dialect that returns no rows; gives
    // the number of rows it changed.
    int ExecSQL(const QString& statement);
    // A statement of the program's dialect in this engine's own.
    QString render(const QString& jet) const;

    // Statement in the engine's own dialect with bound values marked '?'; for
    // the dataset layer and tools.
    int execNative(const QString& sql, const std::vector<QVariant>& values = {});
    // Runs an INSERT (engine's dialect) and gives the key it gave the new row.
    qint64 insertReturningKey(const QString& insert, const std::vector<QVariant>& values);
    // Runs a whole script of the engine's own dialect, several statements.
    void execScript(const QString& script);

    // The names of the tables the register holds.
    QStringList tableNames() const;
    // Empty when the engine finds the file sound; otherwise its own account
    // of the damage, for a detail line.
    QString integrityReport() const;

    // Runs a statement of the engine's own dialect and hands each row to
    // `row` (integers as qint64, texts as QString, null as an invalid
    // QVariant); for the tool and the units that read without a dataset.
    // With `utf8` set, texts come as QByteArray over the engine's own UTF-8
    // bytes, without a copy: for readers that hash them. Such a value is
    // valid only during the call; copy it (QByteArray(b.constData(),
    // b.size())) to keep it.
    using RowReader = std::function<void(const std::vector<QVariant>& row)>;
    void forEachRow(const QString& sql, const std::vector<QVariant>& values, const RowReader& row,
                    bool utf8 = false);
    // Whether the register has a table of that name (letter case aside).
    // A table once found is remembered: the program never drops one. One
    // missing from a file is remembered until its schema changes.
    bool hasTable(const QString& name);

    // How many Transaction objects are open on this connection.
    int transactionDepth() const { return depth; }
    void enterTransaction() { ++depth; }
    // True when the server has spoiled the open transaction after an error.
    bool transactionFailed() const;
    void leaveTransaction() { --depth; }

    // Where a server result column comes from (table oid, column number).
    ColumnOrigin serverOrigin(unsigned tableOid, int column);

    // Milliseconds a statement waits for another copy's lock before it gives
    // up with a message; busyTimeoutMs unless changed on this connection.
    static constexpr int busyTimeoutMs = 10000;
    void setLockWait(int ms);
    // The advisory lock that serializes writers on a server the way an
    // immediate transaction does on a file.
    static constexpr long long writerLockKey = 0x4b415354;

    // Runs every few milliseconds while a statement waits for another copy's
    // lock, with the time waited so far; a window uses it to show the wait
    // and keep painting. One for the whole program; none by default.
    using WaitHook = std::function<void(int waitedMs)>;
    static void setWaitHook(WaitHook hook);
    // Calls the hook, if any: for an engine that waits in its own loop.
    static void reportWait(int waitedMs);

  private:
    void openFile(const QString& path);
    void openServer(const QString& conninfo);
    static int onBusy(void* self, int attempt);

    QElapsedTimer waiting;
    int lockWait = busyTimeoutMs;
    sqlite3* db = nullptr;
    pg_conn* pg = nullptr;
    QString filePath;
    int depth = 0;
    QHash<unsigned, QHash<int, ColumnOrigin>> origins;
    QStringList tablesSeen;
    // Tables found missing on a file, with the schema version they were
    // missing in: asked again only once another desk has changed the schema.
    QStringList tablesMissing;
    qint64 missingInSchema = -1;

    // SQLite statements prepared once and kept for the next run of the same
    // text: a save runs a dozen small statements, and preparing them was
    // most of its cost. One in use is out of the list, so a statement run
    // from inside another's rows never shares it.
    friend class Statement;
    std::vector<std::pair<QString, sqlite3_stmt*>> prepared;
    sqlite3_stmt* takePrepared(const QString& sql);
    void givePrepared(const QString& sql, sqlite3_stmt* stmt);
    void dropPrepared();
};

// A statement with bound values, stepped row by row, that releases itself.
class Statement {
  public:
    Statement(Connection& connection, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, const QVariant& value);  // 1-based
    void bindAll(const std::vector<QVariant>& values);
    // Text already in UTF-8, bound without passing through QString.
    void bindText(int index, QByteArrayView utf8);
    bool step();  // true while a row is there; throws on failure
    // Ready to run again with new values; many rows, one preparation.
    void reset();
    int changes() const;

    int columnCount() const;
    QString columnName(int i) const;
    // The column's declared type ("VARCHAR(35)", "INTEGER", "BOOLEAN"...);
    // empty for an expression whose type the engine does not know.
    QString declaredType(int i) const;
    ColumnOrigin origin(int i) const;

    ValueKind kind(int i) const;
    qint64 integer(int i) const;
    double real(int i) const;
    std::pair<const char*, int> text(int i) const;  // UTF-8 bytes, not terminated
    QString string(int i) const;
    // The value as its own kind: null, qint64, double or QString.
    QVariant value(int i) const;

  private:
    void runOnServer();
    void serverParam(int index);  // makes room for the 1-based index

    Connection& conn;
    // SQLite
    sqlite3_stmt* stmt = nullptr;
    // PostgreSQL: the text with $n marks, its values, the whole result.
    QByteArray serverSql;
    std::vector<QByteArray> params;
    std::vector<bool> paramNull;
    pg_result* result = nullptr;
    int row = -1, rows = 0;
    std::vector<ValueKind> serverKinds;
    std::vector<unsigned> serverTypes;
    bool guarded = false;
    QString cachedText;  // SQLite: handed back to the connection's cache
};

// A readable text for the last failure on db (Spanish, for the user).
QString describeSqliteError(sqlite3* db, int code);

// Values of dates are stored as this text so that equality with a date
// literal finds them.
inline const char* storedDateFormat() { return "yyyy-MM-dd HH:mm:ss"; }

}  // namespace kastrel
