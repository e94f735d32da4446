#pragma once
#include <QString>
namespace kastrel {
QString renderJetToSqlite(const QString& jet);
}
