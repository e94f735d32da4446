/*
 * Turns a dataset or a query's rows into sheet columns picked by name, for export. DataSetSheet
 * maps each sheet column to a dataset field index when it is built, then reads any cell by row and
 * column. QuerySheetStream maps the requested names to cursor columns once. It then copies one row
 * into the caller's list on each next() call and counts the rows as it goes.
 */
#include "DataSetSheet.h"

namespace kastrel {

DataSetSheet::DataSetSheet(const DataSet &dataSet, const QStringList &fields) : set(dataSet) {
    // The dataset is checked before any column is mapped, so a sheet is never built over a closed
    // dataset.
    if (!set.Active())
        throw DatabaseError(QStringLiteral("La lista no está abierta: no hay filas que exportar."));
    // With no names given, every field is taken in dataset order and titled with its own name. For
    // example, three fields give columns 0, 1 and 2.
    if (fields.isEmpty()) {
        for (int f = 0; f < set.FieldCount(); ++f) {
            columns.push_back(f);
            titles << set.fieldDef(f).name;
        }
        return;
    }
    // Names are resolved in the order given. The first unknown name aborts construction, and a
    // name listed twice maps to the same field twice.
    for (const QString &name : fields) {
        const int f = set.FindFieldIndex(name);
        if (f < 0)
            throw DatabaseError(QStringLiteral("La lista no tiene la columna %1.").arg(name));
        columns.push_back(f);
        titles << name;
    }
}

QuerySheetStream::QuerySheetStream(Connection &conn, const QString &statement,
                                   const QStringList &fields)
    : cursor(conn, statement), titles(fields) {
    for (const QString &name : fields) {
        const int c = cursor.columnIndex(name);
        if (c < 0)
            throw DatabaseError(QStringLiteral("La lista no tiene la columna %1.").arg(name));
        columns.push_back(c);
    }
}

// Returns false once the cursor is exhausted and leaves `row` untouched. Otherwise `row` is
// resized to the column count and filled in sheet-column order.
bool QuerySheetStream::next(QVariantList &row) {
    if (!cursor.next()) return false;
    row.resize(qsizetype(columns.size()));
    for (size_t c = 0; c < columns.size(); ++c) row[qsizetype(c)] = cursor.value(columns[c]);
    ++rows;
    return true;
}

QVariant DataSetSheet::value(int row, int column) const {
    // `column` is used without a check, so it must lie in 0..columnCount()-1.
    const int f = columns[size_t(column)];
    const QVariant v = set.value(row, f);
    // A yes/no column stored as a number still goes out as TRUE/FALSE.
    if (set.fieldDef(f).type == FieldType::Boolean && !v.isNull() && v.isValid()) return v.toBool();
    return v;
}

}  // namespace kastrel
