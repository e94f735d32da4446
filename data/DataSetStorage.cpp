// The snapshot's storage: reading rows in, and cells back out as values.
#include <sqlite3.h>

#include <algorithm>
#include <cstring>

#include "Connection.h"
#include "DataSet.h"
#include "DataSetInternal.h"

namespace kastrel {

using namespace detail;

FieldType detail::typeFromDeclared(const char* decl, int* size) {
    *size = 0;
    // A missing declared type, as with expression columns, counts as Text and readRows later
    // infers the real type.
    if (!decl) return FieldType::Text;
    const QString d = QString::fromLatin1(decl).toUpper();
    const int open = d.indexOf(QLatin1Char('('));
    // The size is the number between the parentheses: "VARCHAR(50)" gives 50, while
    // "DECIMAL(10,2)" fails to parse and stays 0.
    if (open >= 0) *size = d.mid(open + 1).section(QLatin1Char(')'), 0, 0).toInt();
    // Order matters: boolean words are checked first, then dates, then INT, so "DATETIME" is a
    // date and "BIGINT" an integer.
    if (d.contains(QLatin1String("BOOL")) || d.contains(QLatin1String("BIT")))
        return FieldType::Boolean;
    if (d.contains(QLatin1String("DATE")) || d.contains(QLatin1String("TIME")))
        return FieldType::DateTime;
    if (d.contains(QLatin1String("INT"))) return FieldType::Integer;
    if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("TEXT")) ||
        d.contains(QLatin1String("CLOB")))
        return FieldType::Text;
    if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA")) ||
        d.contains(QLatin1String("DOUB")) || d.contains(QLatin1String("NUM")) ||
        d.contains(QLatin1String("DEC")))
        return FieldType::Float;
    // Anything unrecognised is treated as text.
    return FieldType::Text;
}

QVariant detail::fromInteger(qint64 i, FieldType type) {
    switch (type) {
        case FieldType::Boolean:
            // Any non-zero integer reads as true.
            return QVariant(i != 0);
        case FieldType::Text:
            return QVariant(QString::number(i));
        case FieldType::Float:
            return QVariant(double(i));
        default:
            return QVariant(i);
    }
}

QVariant detail::fromFloat(double f, FieldType type) {
    // The cast drops the fraction toward zero, so 2.9 becomes 2.
    if (type == FieldType::Integer) return QVariant(qint64(f));
    if (type == FieldType::Text) return QVariant(QString::number(f));
    return QVariant(f);
}

QVariant detail::fromText(const QString& t, FieldType type) {
    switch (type) {
        case FieldType::DateTime:
            return QVariant(parseStoredDate(t));
        case FieldType::Integer:
            return QVariant(t.toLongLong());
        case FieldType::Float:
            return QVariant(t.toDouble());
        case FieldType::Boolean:
            // Only "1" or "true" in any case read as true; every other text is false.
            return QVariant(t == QLatin1String("1") ||
                            t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
        default:
            return QVariant(t);
    }
}

// ---- reading ----------------------------------------------------------------

uint32_t DataSet::appendPhysicalRow() {
    for (Column& c : columns) {
        // Every column gets a cell for the new row, zeroed and tagged null until filled.
        c.slot.push_back(0);
        c.tag.push_back(tNull);
    }
    // Returns the new row's physical index; physRows counts all rows in the store, visible or not.
    return physRows++;
}

void DataSet::readRows(const QString& sql, const std::vector<QVariant>& binds, bool append,
                       bool defineFields) {
    if (!conn || !conn->Connected())
        throw DatabaseError(QStringLiteral("No hay conexión con la base de datos."));
    Statement st(conn->handle(), sql);
    st.bindAll(binds);
    sqlite3_stmt* s = st.get();
    const int n = sqlite3_column_count(s);
    std::vector<bool> infer(size_t(n), false);
    // Defining fields starts a new snapshot: the field list, columns, text arena and order are all
    // reset.
    if (defineFields) {
        fields.clear();
        columns.assign(size_t(n), Column());
        arena.clear();
        physRows = 0;
        order.clear();
        for (int i = 0; i < n; ++i) {
            FieldDef d;
            d.name = QString::fromUtf8(sqlite3_column_name(s, i));
            const char* decl = sqlite3_column_decltype(s, i);
            d.type = typeFromDeclared(decl, &d.size);
            // SQLite gives no declared type for expression columns; these are typed from their
            // data after reading.
            infer[size_t(i)] = decl == nullptr;
            if (const char* t = sqlite3_column_table_name(s, i))
                d.originTable = QString::fromUtf8(t);
            if (const char* c = sqlite3_column_origin_name(s, i))
                d.originColumn = QString::fromUtf8(c);
            fields.push_back(d);
        }
    } else if (n != int(columns.size())) {
        // When appending, the statement must still return one value per stored column.
        throw DatabaseError(QStringLiteral("La estructura de la tabla cambió; vuelva a abrirla."));
    }
    while (st.step()) {
        const uint32_t row = appendPhysicalRow();
        for (int i = 0; i < n; ++i) {
            Column& c = columns[size_t(i)];
            switch (sqlite3_column_type(s, i)) {
                case SQLITE_INTEGER:
                    // Integers are stored bit for bit in the 64-bit slot.
                    c.slot[row] = uint64_t(sqlite3_column_int64(s, i));
                    c.tag[row] = tInt;
                    break;
                case SQLITE_FLOAT: {
                    const double v = sqlite3_column_double(s, i);
                    // Doubles are copied into the slot as raw bytes and read back the same way by
                    // stored.
                    std::memcpy(&c.slot[row], &v, sizeof v);
                    c.tag[row] = tFloat;
                    break;
                }
                // Null cells keep the null tag from appendPhysicalRow.
                case SQLITE_NULL:
                    break;
                default: {
                    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                    const int len = sqlite3_column_bytes(s, i);
                    // Text cells hold the arena offset above bit 24 and the byte length in the low
                    // 24 bits; for example, 5 bytes at offset 100 give (100 << 24) | 5. Blobs go
                    // down this path too.
                    c.slot[row] = (uint64_t(arena.size()) << 24) | uint64_t(len & 0xffffff);
                    // A length of 0xffffff or more does not fit, so the low bits hold 0xffffff as
                    // a marker and the real length is written as four bytes before the text.
                    if (len >= 0xffffff) {
                        // Long memo texts keep their length in front of the bytes.
                        c.slot[row] = (uint64_t(arena.size()) << 24) | 0xffffff;
                        const uint32_t l = uint32_t(len);
                        arena.append(reinterpret_cast<const char*>(&l), sizeof l);
                    }
                    arena.append(p, size_t(len));
                    c.tag[row] = tText;
                }
            }
        }
    }
    if (defineFields) {
        // Expression columns take the type of their first value.
        for (int i = 0; i < n; ++i) {
            if (!infer[size_t(i)]) continue;
            const Column& c = columns[size_t(i)];
            auto it =
                std::find_if(c.tag.begin(), c.tag.end(), [](uint8_t t) { return t != tNull; });
            FieldType t = FieldType::Text;
            if (it != c.tag.end())
                t = *it == tInt     ? FieldType::Integer
                    : *it == tFloat ? FieldType::Float
                                    : FieldType::Text;
            fields[size_t(i)].type = t;
        }
        // Lookup fields come after the real columns, so they have no Column of their own.
        for (const FieldDef& d : lookupDefs) fields.push_back(d);
    }
    (void)append;
}

QVariant DataSet::stored(uint32_t phys, int field) const {
    const FieldDef& d = fields[size_t(field)];
    // A lookup's value is found from its key field's stored value in the lookup dataset; a missing
    // key field gives null.
    if (d.lookup) {
        const int k = FindFieldIndex(d.keyField);
        return k < 0 ? QVariant() : lookupValue(field, stored(phys, k));
    }
    const Column& c = columns[size_t(field)];
    const uint64_t v = c.slot[phys];
    switch (c.tag[phys]) {
        case tNull:
            return QVariant();
        case tInt:
            return fromInteger(qint64(v), d.type);
        case tFloat: {
            double f;
            std::memcpy(&f, &v, sizeof f);
            return fromFloat(f, d.type);
        }
        default: {
            // Decodes the slot made by readRows or putCell.
            size_t off = size_t(v >> 24);
            size_t len = size_t(v & 0xffffff);
            // The marker length means the true length sits in the four bytes at the offset, before
            // the text.
            if (len == 0xffffff) {
                uint32_t l;
                std::memcpy(&l, arena.data() + off, sizeof l);
                off += sizeof l;
                len = l;
            }
            return fromText(QString::fromUtf8(arena.data() + off, qsizetype(len)), d.type);
        }
    }
}

QVariant DataSet::lookupValue(int field, const QVariant& key) const {
    const FieldDef& d = fields[size_t(field)];
    DataSet* l = d.lookupDataSet;
    // No lookup set, a closed one, or a null key gives null.
    if (!l || !l->Active() || !key.isValid() || key.isNull()) return QVariant();
    auto& entry = lookupCache[d.name];
    // The map is rebuilt when the lookup set's generation no longer matches or the map is empty.
    if (entry.first != l->generation() + 1 || entry.second.isEmpty()) {
        entry.second.clear();
        const int k = l->FindFieldIndex(d.lookupKey);
        const int r = l->FindFieldIndex(d.resultField);
        // A missing key or result field returns null without marking the entry built, so the next
        // call tries again.
        if (k < 0 || r < 0) return QVariant();
        // Rows are added from last to first, so with duplicate keys the earliest row's result is
        // the one kept.
        for (int i = l->RecordCount() - 1; i >= 0; --i)
            entry.second.insert(l->value(i, k).toString(), l->value(i, r));
        entry.first = l->generation() + 1;
    }
    // Keys are matched as strings, so a numeric key finds the same entry as its text.
    auto it = entry.second.constFind(key.toString());
    if (it == entry.second.constEnd()) return QVariant();
    QString text = it->toString();
    // A positive field size cuts the result text to that many characters.
    if (d.size > 0 && text.size() > d.size) text.truncate(d.size);
    return QVariant(text);
}

QVariant DataSet::value(int row, int field) const {
    if (field < 0 || field >= int(fields.size())) return QVariant();
    // While editing, the current row shows the buffer; a row being inserted is not among the
    // stored rows, so this does not apply to it.
    if (row == cur && isChanging(state) && state == DataSetState::Edit) return currentValue(field);
    if (row < 0 || row >= int(order.size())) return QVariant();
    return stored(order[size_t(row)], field);
}

QVariant DataSet::currentValue(int field) const {
    if (field < 0 || field >= int(fields.size())) return QVariant();
    if (isChanging(state)) {
        const FieldDef& d = fields[size_t(field)];
        if (d.lookup) {
            const int k = FindFieldIndex(d.keyField);
            // While changing, a lookup follows the key's buffered value, so it changes as soon as
            // the key is typed.
            return k < 0 ? QVariant() : lookupValue(field, buffer[size_t(k)]);
        }
        return buffer[size_t(field)];
    }
    if (cur < 0 || cur >= int(order.size())) return QVariant();
    return stored(order[size_t(cur)], field);
}

std::vector<QVariant> DataSet::currentRowValues() const {
    std::vector<QVariant> v(fields.size());
    for (size_t i = 0; i < fields.size(); ++i)
        if (!fields[i].lookup && cur >= 0) v[i] = stored(order[size_t(cur)], int(i));
    return v;
}

QVariant DataSet::normalise(int field, const QVariant& v) const {
    // Invalid and null inputs both become null.
    if (!v.isValid() || v.isNull()) return QVariant();
    switch (fields[size_t(field)].type) {
        case FieldType::Text:
            return QVariant(v.toString());
        case FieldType::Integer: {
            // A blank string for an integer field means null; other text that does not parse as an
            // integer throws.
            if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
                return QVariant();
            bool ok = false;
            const qint64 i = v.toLongLong(&ok);
            if (!ok)
                throw DatabaseError(QStringLiteral("'%1' no es un número entero válido para %2.")
                                        .arg(v.toString(), fields[size_t(field)].name));
            return QVariant(i);
        }
        case FieldType::Float:
            // Float conversion is not checked, so text that is not a number becomes 0.
            return QVariant(v.toDouble());
        case FieldType::Boolean: {
            if (v.typeId() == QMetaType::QString) {
                const QString s = v.toString();
                // Beyond fromText's "1" and "true", "-1" also counts as true here.
                return QVariant(s == QLatin1String("1") ||
                                s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                                s.compare(QLatin1String("-1")) == 0);
            }
            return QVariant(v.toBool());
        }
        case FieldType::DateTime:
            // Date strings are parsed in the same way as stored dates.
            if (v.typeId() == QMetaType::QString) return QVariant(parseStoredDate(v.toString()));
            return QVariant(v.toDateTime());
    }
    return v;
}

void DataSet::setCurrentValue(int field, const QVariant& v) {
    if (!isChanging(state))
        throw DatabaseError(
            QStringLiteral("El conjunto de datos no está en modo de edición o inserción."));
    const FieldDef& d = fields[size_t(field)];
    // A field with no origin table is still editable when the dataset has a primary table.
    if (d.lookup || (d.originTable.isEmpty() && primaryTable().isEmpty()))
        throw DatabaseError(QStringLiteral("El campo '%1' no se puede modificar.").arg(d.name));
    // The value is converted to the field's type before buffering, so a bad integer throws here
    // and leaves the buffer unchanged.
    buffer[size_t(field)] = normalise(field, v);
    changed[size_t(field)] = true;
    modified = true;
    notify(DataEvent::FieldChange, field);
    // Lookup fields keyed on this field show a new value too, so they are announced as well.
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].lookup && fields[i].keyField.compare(d.name, Qt::CaseInsensitive) == 0)
            notify(DataEvent::FieldChange, int(i));
}

void DataSet::putCell(uint32_t phys, int field, const QVariant& v) {
    Column& c = columns[size_t(field)];
    if (!v.isValid() || v.isNull()) {
        c.tag[phys] = tNull;
        return;
    }
    switch (v.typeId()) {
        case QMetaType::Bool:
            // Booleans are stored as integers 1 or 0.
            c.slot[phys] = v.toBool() ? 1 : 0;
            c.tag[phys] = tInt;
            return;
        case QMetaType::LongLong:
        case QMetaType::Int:
            c.slot[phys] = uint64_t(v.toLongLong());
            c.tag[phys] = tInt;
            return;
        case QMetaType::Double: {
            const double f = v.toDouble();
            std::memcpy(&c.slot[phys], &f, sizeof f);
            c.tag[phys] = tFloat;
            return;
        }
        // Dates are stored as text in the stored date format; anything else is stored as its
        // string form.
        default: {
            const QByteArray b =
                v.typeId() == QMetaType::QDateTime
                    ? v.toDateTime().toString(QLatin1String(storedDateFormat())).toUtf8()
                    : v.toString().toUtf8();
            // Same encoding as readRows; the new text is appended, and the bytes a cell pointed at
            // before stay in the arena unused.
            uint64_t slot = (uint64_t(arena.size()) << 24) | uint64_t(b.size() & 0xffffff);
            if (b.size() >= 0xffffff) {
                slot = (uint64_t(arena.size()) << 24) | 0xffffff;
                const uint32_t l = uint32_t(b.size());
                arena.append(reinterpret_cast<const char*>(&l), sizeof l);
            }
            arena.append(b.constData(), size_t(b.size()));
            c.slot[phys] = slot;
            c.tag[phys] = tText;
        }
    }
}

}  // namespace kastrel
