#include "SqliteFunctions.h"
namespace kastrel {
void registerKastrelFunctions(sqlite3*) {}
}
