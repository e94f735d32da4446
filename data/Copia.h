#pragma once

#include <QList>
#include <QString>

namespace kastrel {

class Connection;

// Copies every table of one register into another (either engine each side)
// with its keys, in one transaction of the destination, and moves a server's
// key sequences past the largest key. Refuses with DatabaseError a
// destination without the tables or with any row. Gives how many rows each
// table of registerTables() got.
QList<qint64> copyRegister(Connection& from, Connection& to);

// Rows of a table, read from the register.
qint64 countRows(Connection& conn, const QString& table);

}  // namespace kastrel
