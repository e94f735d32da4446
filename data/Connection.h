#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kastrel {

// The one database connection of a running copy: an SQLite file opened
// read-write (never created), with the rollback journal and a busy timeout so
// that several copies can share one file, even on a network folder.
class Connection {
  public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Throws DatabaseError when the file is missing or is not a database.
    void Open(const QString& path);
    void Close();
    bool Connected() const { return db != nullptr; }
    QString path() const { return filePath; }
    sqlite3* handle() const { return db; }

    // Runs a statement of the program's dialect that returns no rows; gives
    // the number of rows it changed.
    int ExecSQL(const QString& statement);

    // Statement in the engine's own dialect with bound values; for the
    // dataset layer and tools.
    int execNative(const QString& sql, const std::vector<QVariant>& values = {});

    // How many Transaction objects are open on this connection.
    int transactionDepth() const { return depth; }
    void enterTransaction() { ++depth; }
    void leaveTransaction() { --depth; }

    // Milliseconds a statement waits for another copy's brief lock.
    static constexpr int busyTimeoutMs = 10000;

    // Runs every few milliseconds while a statement waits for another copy's
    // lock, with the time waited so far; a window uses it to show the wait
    // and keep painting. One for the whole program; none by default.
    using WaitHook = std::function<void(int waitedMs)>;
    static void setWaitHook(WaitHook hook);

  private:
    static int onBusy(void* self, int attempt);
    QElapsedTimer waiting;
    sqlite3* db = nullptr;
    QString filePath;
    int depth = 0;
};

// A prepared statement that finalizes itself.
class Statement {
  public:
    Statement(sqlite3* db, const QString& sql);
    // On the connection's engine, for writers that must not care which it is.
    Statement(Connection& conn, const QString& sql) : Statement(conn.handle(), sql) {}
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, const QVariant& value);  // 1-based
    void bindAll(const std::vector<QVariant>& values);
    bool step();  // true while a row is there; throws on failure
    // Ready to run again with new values; many rows, one preparation.
    void reset();
    sqlite3_stmt* get() const { return stmt; }

  private:
    sqlite3* db;
    sqlite3_stmt* stmt = nullptr;
};

// A readable text for the last failure on db (Spanish, for the user).
QString describeSqliteError(sqlite3* db, int code);

// Values of dates are stored as this text so that equality with a date
// literal finds them.
inline const char* storedDateFormat() { return "yyyy-MM-dd HH:mm:ss"; }

}  // namespace kastrel
