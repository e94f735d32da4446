#include "Transaction.h"

#include "Connection.h"
#include "DatabaseError.h"

namespace kastrel {

Transaction::Transaction(Connection& c, Mode mode) : conn(c) {
    if (conn.transactionDepth() > 0) {
        savepoint = QStringLiteral("k%1").arg(conn.transactionDepth());
        conn.execNative(QStringLiteral("SAVEPOINT ") + savepoint);
    } else if (conn.engine() == Engine::PostgreSQL) {
        conn.execNative(QStringLiteral("BEGIN"));
        // Writers queue on one lock, held to the end of the transaction, as
        // BEGIN IMMEDIATE makes them queue on a file; the wait is bounded by
        // the connection's lock timeout.
        if (mode == Mode::Immediate) {
            try {
                conn.execNative(QStringLiteral("SELECT pg_advisory_xact_lock(%1)")
                                    .arg(Connection::writerLockKey));
            } catch (const DatabaseError&) {
                try {
                    conn.execNative(QStringLiteral("ROLLBACK"));
                } catch (const DatabaseError&) {
                }
                throw;
            }
        }
    } else {
        conn.execNative(mode == Mode::Immediate ? QStringLiteral("BEGIN IMMEDIATE")
                                                : QStringLiteral("BEGIN"));
    }
    conn.enterTransaction();
}

Transaction::~Transaction() {
    if (!open) return;
    conn.leaveTransaction();
    // A failed rollback leaves nothing better to do in a destructor: the
    // engine drops an unfinished transaction when the connection closes.
    try {
        if (nested()) {
            conn.execNative(QStringLiteral("ROLLBACK TO ") + savepoint);
            conn.execNative(QStringLiteral("RELEASE ") + savepoint);
        } else
            conn.execNative(QStringLiteral("ROLLBACK"));
    } catch (const DatabaseError&) {
    }
}

void Transaction::commit() {
    if (!open) throw DatabaseError(QStringLiteral("La transacción ya terminó."));
    // A server answers COMMIT of a transaction a failed statement spoiled by
    // rolling it back without an error: that must not pass for a save.
    if (!nested() && conn.transactionFailed())
        throw DatabaseError(
            QStringLiteral("Una operación de la transacción falló; no se guardó ningún cambio."));
    conn.execNative(nested() ? QStringLiteral("RELEASE ") + savepoint : QStringLiteral("COMMIT"));
    open = false;
    conn.leaveTransaction();
}

}  // namespace kastrel
