#pragma once

#include <QString>
#include <QStringList>

#include "Engine.h"
#include "RegisterCheck.h"

namespace kastrel {

class Connection;

// The text of schema.sql (or of its server twin), carried inside the program.
QString schemaSql();
QString serverSchemaSql();
// The audit tables (seals, issued forms) for the engine, each created only
// when missing.
QString auditSchemaSql(Engine engine = Engine::SQLite);

// Creates a new register: an SQLite file with the five tables and the
// audit tables (refusing to touch an existing file; a failure leaves no file
// behind), or, for "postgresql:CONNINFO", the tables in that existing
// database (refusing one that already has them; a failure leaves none).
// Throws DatabaseError.
void createDatabase(const QString& registro);
// A new file with another schema text (an older register's limits, say).
void createDatabase(const QString& path, const QString& schema);

// True when the register already holds any of the tables.
bool hasRegisterTables(Connection& conn);

// On a server, moves each table's key sequence past its largest key, after
// rows were written with their keys given. Nothing to do on a file.
void setKeySequences(Connection& conn, const QStringList& tables = registerTables());

}  // namespace kastrel
