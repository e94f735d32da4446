/*
 * Copies a register from one connection to another, of either engine. copyRegister first refuses a
 * destination that lacks the register tables or already holds any row. It then copies every
 * register table, plus each audit table both sides keep, inside one transaction of the
 * destination. copyTable reads a table in key order and writes each row through one insert
 * statement reused for every row, while countRows backs the emptiness checks. Key sequences move
 * only after every row is in, and the commit comes last.
 */
#include "Copia.h"

#include <QStringList>

#include "Actualizacion.h"
#include "Connection.h"
#include "DatabaseError.h"
#include "Schema.h"
#include "Transaction.h"

namespace kastrel {

namespace {

// Every row of a table with its key, in key order; gives how many.
qint64 copyTable(Connection& from, Connection& to, const QString& table) {
    // Key order makes the copy run the same way each time. The insert is built from the first
    // row's column names, so the destination needs columns of the same names. An empty table never
    // builds an insert and gives 0.
    Statement read(from, QStringLiteral("SELECT * FROM \"%1\" ORDER BY ide").arg(table));
    std::unique_ptr<Statement> insert;
    qint64 n = 0;
    while (read.step()) {
        const int columns = read.columnCount();
        if (!insert) {
            QStringList names, marks;
            for (int i = 0; i < columns; ++i) {
                names << QLatin1Char('"') + read.columnName(i) + QLatin1Char('"');
                marks << QStringLiteral("?");
            }
            insert = std::make_unique<Statement>(
                to, QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                        .arg(table, names.join(u','), marks.join(u',')));
        } else {
            // Later rows reuse the one insert statement, made ready here for the new values.
            insert->reset();
        }
        for (int i = 0; i < columns; ++i) insert->bind(i + 1, read.value(i));
        // An insert yields no rows, so stepping until false just runs it; a failure throws and
        // leaves the loop.
        while (insert->step()) {
        }
        ++n;
    }
    return n;
}

}  // namespace

qint64 countRows(Connection& conn, const QString& table) {
    Statement st(conn, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table));
    // A statement that yields no row counts as 0.
    return st.step() ? st.integer(0) : 0;
}

QList<qint64> copyRegister(Connection& from, Connection& to) {
    if (!hasRegisterTables(to))
        throw DatabaseError(
            QStringLiteral("El destino no tiene las tablas del registro; créelas "
                           "con kastrel-admin init --postgresql."));
    for (const QString& t : registerTables())
        if (countRows(to, t) > 0)
            throw DatabaseError(QStringLiteral("El destino ya tiene datos (tabla %1); no se copia "
                                               "nada sobre un registro en uso.")
                                    .arg(t));
    // The seals and the record of issued forms travel with the log they
    // seal, when both registers keep them; without them the copied log
    // would read as rows inserted behind the chain's back.
    QStringList audit;
    // An audit table is copied only when both sides have it, and on the destination it too must be
    // empty.
    for (const QString& t : tablasAuditoria())
        if (from.hasTable(t) && to.hasTable(t)) {
            if (countRows(to, t) > 0)
                throw DatabaseError(QStringLiteral("El destino ya tiene datos (tabla %1); no se "
                                                   "copia nada sobre un registro en uso.")
                                        .arg(t));
            audit << t;
        }
    QList<qint64> copied;
    Transaction tx(to);
    // Only the register tables' counts are returned; audit rows are copied but not counted. The
    // sequences are set after the rows so they start past the largest copied key.
    for (const QString& t : registerTables()) copied << copyTable(from, to, t);
    for (const QString& t : audit) copyTable(from, to, t);
    setKeySequences(to, registerTables() + audit);
    tx.commit();
    return copied;
}

}  // namespace kastrel
