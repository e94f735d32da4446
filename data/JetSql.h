#pragma once

#include <QString>

namespace kastrel {

// Name of the collation that registerKastrelFunctions() installs and the
// rendered statements use for text comparisons and ordering.
inline constexpr const char* kSpanishCollation = "KES";

// Renders a statement written in the Jet dialect the screens use into SQLite's
// dialect, keeping its rows, result column names, order and effect. Throws
// DatabaseError naming the part it cannot read.
QString renderJetToSqlite(const QString& jet);

}  // namespace kastrel
