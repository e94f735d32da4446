#include "JetSql.h"
namespace kastrel {
QString renderJetToSqlite(const QString& jet) { return jet; }
}
