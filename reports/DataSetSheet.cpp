#include "DataSetSheet.h"

namespace kastrel {

DataSetSheet::DataSetSheet(const DataSet &dataSet, const QStringList &fields) : set(dataSet) {
    if (!set.Active())
        throw DatabaseError(QStringLiteral("La lista no está abierta: no hay filas que exportar."));
    if (fields.isEmpty()) {
        for (int f = 0; f < set.FieldCount(); ++f) {
            columns.push_back(f);
            titles << set.fieldDef(f).name;
        }
        return;
    }
    for (const QString &name : fields) {
        const int f = set.FindFieldIndex(name);
        if (f < 0)
            throw DatabaseError(QStringLiteral("La lista no tiene la columna %1.").arg(name));
        columns.push_back(f);
        titles << name;
    }
}

QVariant DataSetSheet::value(int row, int column) const {
    const int f = columns[size_t(column)];
    const QVariant v = set.value(row, f);
    // A yes/no column stored as a number still goes out as TRUE/FALSE.
    if (set.fieldDef(f).type == FieldType::Boolean && !v.isNull() && v.isValid()) return v.toBool();
    return v;
}

}  // namespace kastrel
