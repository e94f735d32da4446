#pragma once

#include <QString>

namespace kastrel {

class Connection;

// A unit of work on a connection: begins on construction, rolls back on
// destruction unless commit() was called. Inside another transaction it
// becomes a savepoint, so a routine can take one without knowing whether its
// caller already has; rolling it back undoes only its own part.
class Transaction {
  public:
    // Immediate takes the write lock at once, before anything is read, so
    // that what is read to decide a write cannot change underneath it.
    enum class Mode { Deferred, Immediate };

    explicit Transaction(Connection& conn, Mode mode = Mode::Immediate);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Throws DatabaseError when the engine refuses; the transaction is then
    // rolled back by the destructor.
    void commit();
    bool nested() const { return !savepoint.isEmpty(); }

  private:
    Connection& conn;
    QString savepoint;
    bool open = true;
};

}  // namespace kastrel
