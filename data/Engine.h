#pragma once

namespace kastrel {

// The engines a register can live in.
enum class Engine { SQLite, PostgreSQL };

}  // namespace kastrel
