#pragma once
struct sqlite3;
namespace kastrel {
void registerKastrelFunctions(sqlite3* db);
}
