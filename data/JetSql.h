#pragma once

#include <QString>

#include "Engine.h"

namespace kastrel {

// Name of the collation that registerKastrelFunctions() installs (and the
// server schema creates) and the rendered statements use for text
// comparisons and ordering.
inline constexpr const char* kSpanishCollation = "KES";

// Renders a statement written in the Jet dialect the screens use into the
// engine's dialect, keeping its rows, result column names, order and effect.
// Throws DatabaseError naming the part it cannot read.
QString renderJet(const QString& jet, Engine engine);
inline QString renderJetToSqlite(const QString& jet) { return renderJet(jet, Engine::SQLite); }

}  // namespace kastrel
