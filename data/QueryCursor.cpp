#include "QueryCursor.h"

#include "DataSetInternal.h"

namespace kastrel {

using namespace detail;

QueryCursor::QueryCursor(Connection& conn, const QString& jetStatement)
    : st(conn, conn.render(jetStatement)) {
    first = st.step();
    const int n = st.columnCount();
    for (int i = 0; i < n; ++i) {
        const QString decl = st.declaredType(i);
        int size = 0;
        types.push_back(typeFromDeclared(decl, &size));
        declared.push_back(!decl.isEmpty());
        names << st.columnName(i);
    }
}

bool QueryCursor::next() {
    if (pending) {
        pending = false;
        return first;
    }
    return st.step();
}

int QueryCursor::columnIndex(const QString& name) const {
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant QueryCursor::value(int column) const {
    const FieldType type = types[size_t(column)];
    const bool own = !declared[size_t(column)];
    switch (st.kind(column)) {
        case ValueKind::Null:
            return QVariant();
        case ValueKind::Integer:
            return fromInteger(st.integer(column), own ? FieldType::Integer : type);
        case ValueKind::Float:
            return fromFloat(st.real(column), own ? FieldType::Float : type);
        case ValueKind::Text:
            break;
    }
    return fromText(st.string(column), own ? FieldType::Text : type);
}

}  // namespace kastrel
