#pragma once

#include <QString>
#include <QStringList>

namespace kastrel {

// The text of schema.sql, carried inside the program.
QString schemaSql();

// The audit tables (seals, issued forms), each created only when missing.
QString auditSchemaSql();

// Splits a script into its statements (no ';' inside literals, "--" comments).
QStringList scriptStatements(const QString& script);

// Creates a new database file with the five tables and the audit tables. Refuses to touch an
// existing file; a failure leaves no file behind. Throws DatabaseError.
void createDatabase(const QString& path);
// The same with another schema text (an older register's limits, say).
void createDatabase(const QString& path, const QString& schema);

}  // namespace kastrel
