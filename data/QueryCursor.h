#pragma once

// A statement of the program's dialect read one row at a time, with each
// value typed as a dataset would type it: for writing a large result out
// without holding it in memory.

#include <QString>
#include <QVariant>
#include <vector>

#include "Connection.h"
#include "DataSet.h"

namespace kastrel {

class QueryCursor {
  public:
    // Renders and prepares the statement; throws DatabaseError.
    QueryCursor(Connection& conn, const QString& jetStatement);

    int columnCount() const { return int(types.size()); }
    // The column with that name, letter case ignored; -1 if none.
    int columnIndex(const QString& name) const;
    // Moves to the next row; false after the last. Throws DatabaseError.
    bool next() { return st.step(); }
    QVariant value(int column) const;

  private:
    Statement st;
    std::vector<FieldType> types;
    std::vector<bool> declared;  // expression columns take each value's own type
    QStringList names;
};

}  // namespace kastrel
