#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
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
    // A table once found is remembered: the program never drops one.
    bool hasTable(const QString& name);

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
    QStringList tablesSeen;

    // Statements prepared once and kept for the next run of the same text:
    // a save runs a dozen small statements, and preparing them was most of
    // its cost. One in use is out of the list, so a statement run from
    // inside another's rows never shares it.
    friend class Statement;
    std::vector<std::pair<QString, sqlite3_stmt*>> prepared;
    sqlite3_stmt* takePrepared(const QString& sql);
    void givePrepared(const QString& sql, sqlite3_stmt* stmt);
    void dropPrepared();
};

// A prepared statement that finalizes itself.
class Statement {
  public:
    Statement(sqlite3* db, const QString& sql);
    // Reuses the connection's prepared statement for this text, if any.
    Statement(Connection& conn, const QString& sql);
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
    Connection* owner = nullptr;  // gets the statement back when set
    QString text;
};

// A readable text for the last failure on db (Spanish, for the user).
QString describeSqliteError(sqlite3* db, int code);

// Values of dates are stored as this text so that equality with a date
// literal finds them.
inline const char* storedDateFormat() { return "yyyy-MM-dd HH:mm:ss"; }

}  // namespace kastrel
