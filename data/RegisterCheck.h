#pragma once

// Whether an opened register can carry the program: every screen reads the
// five tables, so a file without them, or a damaged one, must stop the
// program at the door rather than in a dead screen.

#include <QString>
#include <QStringList>

namespace kastrel {

class Connection;

// The first line of every failure to reach the register.
inline const QString kErrorConexion = QStringLiteral("Error de conexión con la BD");

// The tables every screen reads, in the schema's order.
const QStringList& registerTables();

// Opens the register at path and checks it. On any failure the connection is
// left closed and a DatabaseError carries kErrorConexion, then a line saying
// what is wrong (missing file, empty file, missing tables, damaged file).
void openRegister(Connection& conn, const QString& path);

// What makes an open register unusable, in Spanish, or empty when it is
// fit to use. Throws DatabaseError only when the register cannot be read.
QString registerProblem(Connection& conn);

}  // namespace kastrel
