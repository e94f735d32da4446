/*
 * Prepares a statement of the program's dialect, rendered to SQLite, and turns each column of the
 * current row into a QVariant. The constructor records three things per column: the type derived
 * from its declared type, whether it has a declaration, and its name. next() steps the statement
 * and value() reads the row it stopped on.
 */
#include "QueryCursor.h"

#include <sqlite3.h>

#include "DataSetInternal.h"
#include "JetSql.h"

namespace kastrel {

using namespace detail;

QueryCursor::QueryCursor(Connection& conn, const QString& jetStatement)
    : st(conn.handle(), renderJetToSqlite(jetStatement)) {
    const int n = sqlite3_column_count(st.get());
    for (int i = 0; i < n; ++i) {
        const char* decl = sqlite3_column_decltype(st.get(), i);
        int size = 0;
        types.push_back(typeFromDeclared(decl, &size));
        // sqlite3_column_decltype gives null for a column that is an expression rather than a
        // table column, so that column is marked undeclared.
        declared.push_back(decl != nullptr);
        names << QString::fromUtf8(sqlite3_column_name(st.get(), i));
    }
}

// A linear scan; with duplicate names the first one wins.
int QueryCursor::columnIndex(const QString& name) const {
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant QueryCursor::value(int column) const {
    sqlite3_stmt* s = st.get();
    const FieldType type = types[size_t(column)];
    // An undeclared column converts each value by its own storage class instead of a declared
    // type.
    const bool own = !declared[size_t(column)];
    switch (sqlite3_column_type(s, column)) {
        case SQLITE_NULL:
            return QVariant();
        case SQLITE_INTEGER:
            return fromInteger(sqlite3_column_int64(s, column), own ? FieldType::Integer : type);
        case SQLITE_FLOAT:
            return fromFloat(sqlite3_column_double(s, column), own ? FieldType::Float : type);
        // Text and blob values both arrive here and are read as UTF-8. The byte count is taken
        // after the text call, so it measures the text form.
        default: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
            const QString text = QString::fromUtf8(p, sqlite3_column_bytes(s, column));
            return fromText(text, own ? FieldType::Text : type);
        }
    }
}

}  // namespace kastrel
