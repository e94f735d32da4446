#pragma once

// Shared by the dataset's own units only.

#include <QDateTime>
#include <QString>

#include "DataSet.h"

namespace kastrel::detail {

// A name for the engine's own statements, quoted.
QString quoted(const QString& name);

// Dates are stored as text; this reads every form the file may hold.
QDateTime parseStoredDate(const QString& t);

inline bool isChanging(DataSetState s) {
    return s == DataSetState::Edit || s == DataSetState::Insert;
}

// The field type a column's declared type gives, and its size in characters.
FieldType typeFromDeclared(const char* decl, int* size);

// A stored value of each of SQLite's storage classes as a value of `type`.
QVariant fromInteger(qint64 i, FieldType type);
QVariant fromFloat(double f, FieldType type);
QVariant fromText(const QString& t, FieldType type);

// Another copy changed or deleted the row since it was read.

}  // namespace kastrel::detail
