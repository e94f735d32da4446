#pragma once

// The PostgreSQL side of Connection and Statement, over libpq. Internal to
// the data library.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

#include "Connection.h"

namespace kastrel::server {

pg_conn* connect(const QString& conninfo);
void disconnect(pg_conn* pg);
bool transactionFailed(pg_conn* pg);
// A whole script run as one request; throws on the first failure.
void script(pg_conn* pg, const QString& text);
// Name, column name and text limit of every column of a table.
QHash<int, ColumnOrigin> tableColumns(pg_conn* pg, unsigned tableOid);

// '?' marks outside literals and quoted names become $1, $2...
QString numberedMarks(const QString& sql);
QByteArray paramText(const QVariant& value);
// Runs a statement with its values; inside a transaction a change is wrapped
// in a savepoint, so that its failure leaves the transaction usable as it
// does on SQLite. Throws DatabaseError with the Spanish text.
pg_result* run(Connection& conn, const QByteArray& sql, const std::vector<QByteArray>& params,
               const std::vector<bool>& nulls);
void clear(pg_result* r);

int changes(const pg_result* r);
int rowCount(const pg_result* r);
int columnCount(const pg_result* r);
QString columnName(const pg_result* r, int i);
unsigned columnType(const pg_result* r, int i);
std::pair<unsigned, int> columnSource(const pg_result* r, int i);
QString declaredType(unsigned type, int size);
ValueKind kindOf(unsigned type);
bool isNull(const pg_result* r, int row, int i);
qint64 integer(const pg_result* r, int row, int i);
double real(const pg_result* r, int row, int i);
std::pair<const char*, int> text(const pg_result* r, int row, int i);

}  // namespace kastrel::server
