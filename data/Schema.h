#pragma once

#include <QString>

namespace kastrel {

// The text of schema.sql, carried inside the program.
QString schemaSql();

// Creates a new database file with the five tables. Refuses to touch an
// existing file; a failure leaves no file behind. Throws DatabaseError.
void createDatabase(const QString& path);
// The same with another schema text (an older register's limits, say).
void createDatabase(const QString& path, const QString& schema);

}  // namespace kastrel
