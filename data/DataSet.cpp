#include "DataSet.h"

#include <sqlite3.h>

#include <QStringList>
#include <algorithm>
#include <cstring>

#include "Connection.h"
#include "JetSql.h"

namespace kastrel {

namespace {

QString quoted(const QString& name) {
    QString n = name;
    return QLatin1Char('"') + n.replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

FieldType typeFromDeclared(const char* decl, int* size) {
    *size = 0;
    if (!decl) return FieldType::Text;
    const QString d = QString::fromLatin1(decl).toUpper();
    const int open = d.indexOf(QLatin1Char('('));
    if (open >= 0) *size = d.mid(open + 1).section(QLatin1Char(')'), 0, 0).toInt();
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
    return FieldType::Text;
}

QDateTime parseStoredDate(const QString& t) {
    QDateTime d = QDateTime::fromString(t, QLatin1String(storedDateFormat()));
    if (!d.isValid()) d = QDateTime(QDate::fromString(t, Qt::ISODate), QTime(0, 0));
    if (!d.isValid()) d = QDateTime::fromString(t, Qt::ISODate);
    return d;
}

bool isChanging(DataSetState s) { return s == DataSetState::Edit || s == DataSetState::Insert; }

const QString kConflict = QStringLiteral(
    "El registro fue modificado o eliminado por otro usuario después de leerlo. No se guardó "
    "ningún cambio: cancele y vuelva a abrir la pantalla para ver los datos actuales.");

}  // namespace

// ---- Field ----------------------------------------------------------------

const FieldDef& Field::def() const { return ds->fieldDef(index); }
QVariant Field::Value() const { return ds->currentValue(index); }
bool Field::IsNull() const {
    const QVariant v = Value();
    return !v.isValid() || v.isNull();
}
QString Field::AsString() const {
    const QVariant v = Value();
    if (!v.isValid() || v.isNull()) return QString();
    if (def().type == FieldType::Boolean) return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (def().type == FieldType::DateTime) {
        const QDateTime d = v.toDateTime();
        return d.time() == QTime(0, 0) ? d.date().toString(QStringLiteral("dd/MM/yyyy"))
                                       : d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    return v.toString();
}
qint64 Field::AsInteger() const { return Value().toLongLong(); }
bool Field::AsBoolean() const { return Value().toBool(); }
QDateTime Field::AsDateTime() const { return Value().toDateTime(); }
double Field::AsFloat() const { return Value().toDouble(); }
void Field::setValue(const QVariant& v) { ds->setCurrentValue(index, v); }

// ---- DataSet --------------------------------------------------------------

DataSet::DataSet(Connection* connection) : conn(connection) {}

DataSet::~DataSet() {
    for (DataSource* s : std::vector<DataSource*>(sources)) s->setDataSet(nullptr);
}

void DataSet::setConnection(Connection* c) {
    requireInactive("cambiar la conexión");
    conn = c;
}

void DataSet::requireInactive(const char* what) const {
    if (Active())
        throw DatabaseError(QStringLiteral("No se puede %1 de un conjunto de datos abierto.")
                                .arg(QString::fromUtf8(what)));
}

void DataSet::attach(DataSource* source) {
    if (std::find(sources.begin(), sources.end(), source) == sources.end())
        sources.push_back(source);
}
void DataSet::detach(DataSource* source) {
    sources.erase(std::remove(sources.begin(), sources.end(), source), sources.end());
}

void DataSet::notify(DataEvent ev, int field) {
    for (DataSource* s : std::vector<DataSource*>(sources)) s->notify(ev, field);
}

void DataSet::setState(DataSetState s) {
    if (state == s) return;
    state = s;
    notify(DataEvent::StateChange);
}

void DataSet::scrolled() {
    if (AfterScroll) AfterScroll(*this);
}

void DataSet::addLookupField(const QString& name, const QString& keyField, DataSet* lookupDataSet,
                             const QString& lookupKey, const QString& resultField, int size) {
    requireInactive("agregar campos");
    FieldDef d;
    d.name = name;
    d.type = FieldType::Text;
    d.size = size;
    d.lookup = true;
    d.keyField = keyField;
    d.lookupDataSet = lookupDataSet;
    d.lookupKey = lookupKey;
    d.resultField = resultField;
    lookupDefs.push_back(d);
}

int DataSet::FindFieldIndex(const QString& name) const {
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

Field DataSet::FieldByName(const QString& name) {
    const int i = FindFieldIndex(name);
    if (i < 0) throw DatabaseError(QStringLiteral("No se encontró el campo '%1'.").arg(name));
    return Field(this, i);
}

// ---- reading ----------------------------------------------------------------

uint32_t DataSet::appendPhysicalRow() {
    for (Column& c : columns) {
        c.slot.push_back(0);
        c.tag.push_back(tNull);
    }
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
            infer[size_t(i)] = decl == nullptr;
            if (const char* t = sqlite3_column_table_name(s, i)) d.originTable = QString::fromUtf8(t);
            if (const char* c = sqlite3_column_origin_name(s, i))
                d.originColumn = QString::fromUtf8(c);
            fields.push_back(d);
        }
    } else if (n != int(columns.size())) {
        throw DatabaseError(QStringLiteral("La estructura de la tabla cambió; vuelva a abrirla."));
    }
    while (st.step()) {
        const uint32_t row = appendPhysicalRow();
        for (int i = 0; i < n; ++i) {
            Column& c = columns[size_t(i)];
            switch (sqlite3_column_type(s, i)) {
                case SQLITE_INTEGER:
                    c.slot[row] = uint64_t(sqlite3_column_int64(s, i));
                    c.tag[row] = tInt;
                    break;
                case SQLITE_FLOAT: {
                    const double v = sqlite3_column_double(s, i);
                    std::memcpy(&c.slot[row], &v, sizeof v);
                    c.tag[row] = tFloat;
                    break;
                }
                case SQLITE_NULL:
                    break;
                default: {
                    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                    const int len = sqlite3_column_bytes(s, i);
                    c.slot[row] = (uint64_t(arena.size()) << 24) | uint64_t(len & 0xffffff);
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
            auto it = std::find_if(c.tag.begin(), c.tag.end(), [](uint8_t t) { return t != tNull; });
            FieldType t = FieldType::Text;
            if (it != c.tag.end()) t = *it == tInt ? FieldType::Integer
                                     : *it == tFloat ? FieldType::Float
                                                     : FieldType::Text;
            fields[size_t(i)].type = t;
        }
        for (const FieldDef& d : lookupDefs) fields.push_back(d);
    }
    (void)append;
}

QVariant DataSet::stored(uint32_t phys, int field) const {
    const FieldDef& d = fields[size_t(field)];
    if (d.lookup) {
        const int k = FindFieldIndex(d.keyField);
        return k < 0 ? QVariant() : lookupValue(field, stored(phys, k));
    }
    const Column& c = columns[size_t(field)];
    const uint64_t v = c.slot[phys];
    switch (c.tag[phys]) {
        case tNull:
            return QVariant();
        case tInt: {
            const qint64 i = qint64(v);
            switch (d.type) {
                case FieldType::Boolean: return QVariant(i != 0);
                case FieldType::Text: return QVariant(QString::number(i));
                case FieldType::Float: return QVariant(double(i));
                default: return QVariant(i);
            }
        }
        case tFloat: {
            double f;
            std::memcpy(&f, &v, sizeof f);
            if (d.type == FieldType::Integer) return QVariant(qint64(f));
            if (d.type == FieldType::Text) return QVariant(QString::number(f));
            return QVariant(f);
        }
        default: {
            size_t off = size_t(v >> 24);
            size_t len = size_t(v & 0xffffff);
            if (len == 0xffffff) {
                uint32_t l;
                std::memcpy(&l, arena.data() + off, sizeof l);
                off += sizeof l;
                len = l;
            }
            const QString t = QString::fromUtf8(arena.data() + off, qsizetype(len));
            switch (d.type) {
                case FieldType::DateTime: return QVariant(parseStoredDate(t));
                case FieldType::Integer: return QVariant(t.toLongLong());
                case FieldType::Float: return QVariant(t.toDouble());
                case FieldType::Boolean: return QVariant(t == QLatin1String("1") || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
                default: return QVariant(t);
            }
        }
    }
}

QVariant DataSet::lookupValue(int field, const QVariant& key) const {
    const FieldDef& d = fields[size_t(field)];
    DataSet* l = d.lookupDataSet;
    if (!l || !l->Active() || !key.isValid() || key.isNull()) return QVariant();
    auto& entry = lookupCache[d.name];
    if (entry.first != l->generation() + 1 || entry.second.isEmpty()) {
        entry.second.clear();
        const int k = l->FindFieldIndex(d.lookupKey);
        const int r = l->FindFieldIndex(d.resultField);
        if (k < 0 || r < 0) return QVariant();
        for (int i = l->RecordCount() - 1; i >= 0; --i)
            entry.second.insert(l->value(i, k).toString(), l->value(i, r));
        entry.first = l->generation() + 1;
    }
    auto it = entry.second.constFind(key.toString());
    if (it == entry.second.constEnd()) return QVariant();
    QString text = it->toString();
    if (d.size > 0 && text.size() > d.size) text.truncate(d.size);
    return QVariant(text);
}

QVariant DataSet::value(int row, int field) const {
    if (field < 0 || field >= int(fields.size())) return QVariant();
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
    if (!v.isValid() || v.isNull()) return QVariant();
    switch (fields[size_t(field)].type) {
        case FieldType::Text: return QVariant(v.toString());
        case FieldType::Integer: {
            if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()) return QVariant();
            bool ok = false;
            const qint64 i = v.toLongLong(&ok);
            if (!ok)
                throw DatabaseError(QStringLiteral("'%1' no es un número entero válido para %2.")
                                        .arg(v.toString(), fields[size_t(field)].name));
            return QVariant(i);
        }
        case FieldType::Float: return QVariant(v.toDouble());
        case FieldType::Boolean: {
            if (v.typeId() == QMetaType::QString) {
                const QString s = v.toString();
                return QVariant(s == QLatin1String("1") || s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                                s.compare(QLatin1String("-1")) == 0);
            }
            return QVariant(v.toBool());
        }
        case FieldType::DateTime:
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
    if (d.lookup || (d.originTable.isEmpty() && primaryTable().isEmpty()))
        throw DatabaseError(QStringLiteral("El campo '%1' no se puede modificar.").arg(d.name));
    buffer[size_t(field)] = normalise(field, v);
    changed[size_t(field)] = true;
    modified = true;
    notify(DataEvent::FieldChange, field);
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
        default: {
            const QByteArray b =
                v.typeId() == QMetaType::QDateTime
                    ? v.toDateTime().toString(QLatin1String(storedDateFormat())).toUtf8()
                    : v.toString().toUtf8();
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

// ---- open / close -------------------------------------------------------------

void DataSet::Open() {
    if (Active()) return;
    readRows(selectStatement(), {}, false, true);
    order.resize(physRows);
    for (uint32_t i = 0; i < physRows; ++i) order[i] = i;
    cur = order.empty() ? -1 : 0;
    bof = true;
    eof = order.empty();
    modified = false;
    ++gen;
    lookupCache.clear();
    setState(DataSetState::Browse);
    notify(DataEvent::DataSetChange);
    if (AfterOpen) AfterOpen(*this);
    scrolled();
}

void DataSet::Close() {
    if (!Active()) return;
    buffer.clear();
    modified = false;
    fields.clear();
    std::vector<Column>().swap(columns);
    std::string().swap(arena);
    std::vector<uint32_t>().swap(order);
    physRows = 0;
    cur = -1;
    eof = bof = true;
    ++gen;
    lookupCache.clear();
    setState(DataSetState::Inactive);
    notify(DataEvent::DataSetChange);
}

// ---- navigation -----------------------------------------------------------------

void DataSet::CheckBrowseMode() {
    if (!Active()) throw DatabaseError(QStringLiteral("El conjunto de datos está cerrado."));
    if (isChanging(state)) {
        if (modified) Post();
        else Cancel();
    }
}

void DataSet::First() {
    CheckBrowseMode();
    cur = order.empty() ? -1 : 0;
    bof = true;
    eof = order.empty();
    notify(DataEvent::RecordChange);
    scrolled();
}

void DataSet::Last() {
    CheckBrowseMode();
    cur = int(order.size()) - 1;
    eof = true;
    bof = order.empty();
    notify(DataEvent::RecordChange);
    scrolled();
}

void DataSet::Next() {
    CheckBrowseMode();
    if (cur + 1 < int(order.size())) {
        ++cur;
        bof = eof = false;
    } else {
        eof = true;
    }
    notify(DataEvent::RecordChange);
    scrolled();
}

void DataSet::Prior() {
    CheckBrowseMode();
    if (cur > 0) {
        --cur;
        bof = eof = false;
    } else {
        bof = true;
    }
    notify(DataEvent::RecordChange);
    scrolled();
}

int DataSet::RecNo() const {
    if (state == DataSetState::Insert || cur < 0) return -1;
    return cur + 1;
}

void DataSet::setRecNo(int recNo) {
    CheckBrowseMode();
    if (recNo < 1 || recNo > int(order.size())) return;
    cur = recNo - 1;
    bof = eof = false;
    notify(DataEvent::RecordChange);
    scrolled();
}

bool DataSet::Locate(const QString& names, const QVariantList& values, int options) {
    CheckBrowseMode();
    const QStringList list = names.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (list.size() != values.size())
        throw DatabaseError(QStringLiteral("La búsqueda necesita un valor por cada campo."));
    std::vector<int> idx;
    for (const QString& n : list) idx.push_back(FieldByName(n.trimmed()).Index());
    const Qt::CaseSensitivity cs =
        (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    auto text = [](const QVariant& v) {
        return (!v.isValid() || v.isNull()) ? QString() : v.toString();
    };
    for (int r = 0; r < int(order.size()); ++r) {
        bool all = true;
        for (size_t i = 0; i < idx.size() && all; ++i) {
            const QString have = text(value(r, idx[i]));
            const QString want = text(values[int(i)]);
            all = (options & loPartialKey) ? have.startsWith(want, cs)
                                           : have.compare(want, cs) == 0;
        }
        if (all) {
            cur = r;
            bof = eof = false;
            notify(DataEvent::RecordChange);
            scrolled();
            return true;
        }
    }
    return false;
}

// ---- changing -------------------------------------------------------------------

void DataSet::Insert() {
    CheckBrowseMode();
    if (BeforeInsert) BeforeInsert(*this);
    insertPos = cur < 0 ? 0 : cur;
    buffer.assign(fields.size(), QVariant());
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].type == FieldType::Boolean && !fields[i].lookup) buffer[i] = QVariant(false);
    original.assign(fields.size(), QVariant());
    changed.assign(fields.size(), false);
    modified = false;
    setState(DataSetState::Insert);
    notify(DataEvent::RecordChange);
    if (AfterInsert) AfterInsert(*this);
}

void DataSet::Append() {
    Insert();
    insertPos = int(order.size());
}

void DataSet::Edit() {
    if (!Active()) throw DatabaseError(QStringLiteral("El conjunto de datos está cerrado."));
    if (isChanging(state)) return;
    if (order.empty()) {
        Insert();
        return;
    }
    if (BeforeEdit) BeforeEdit(*this);
    buffer = currentRowValues();
    original.assign(fields.size(), QVariant());
    const uint32_t phys = order[size_t(cur)];
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].lookup) continue;
        // The raw stored cell, so the guard against other writers compares
        // exactly what the database holds.
        const Column& c = columns[i];
        switch (c.tag[phys]) {
            case tInt: original[i] = QVariant(qint64(c.slot[phys])); break;
            case tFloat: {
                double f;
                std::memcpy(&f, &c.slot[phys], sizeof f);
                original[i] = QVariant(f);
                break;
            }
            case tText: {
                FieldDef textDef = fields[i];
                textDef.type = FieldType::Text;
                std::swap(fields[i], textDef);
                original[i] = stored(phys, int(i));
                std::swap(fields[i], textDef);
                break;
            }
            default: break;
        }
    }
    changed.assign(fields.size(), false);
    modified = false;
    setState(DataSetState::Edit);
}

void DataSet::Cancel() {
    if (!isChanging(state)) return;
    const bool wasInsert = state == DataSetState::Insert;
    buffer.clear();
    modified = false;
    setState(DataSetState::Browse);
    notify(DataEvent::RecordChange);
    if (AfterCancel) AfterCancel(*this);
    if (wasInsert) scrolled();
}

int DataSet::keyFieldFor(const QString& table) const {
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].originTable.compare(table, Qt::CaseInsensitive) == 0 &&
            fields[i].originColumn.compare(QLatin1String("ide"), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void DataSet::writeInsert() {
    const QString table = primaryTable();
    if (table.isEmpty())
        throw DatabaseError(QStringLiteral("No se pueden agregar registros a esta consulta."));
    QStringList names, marks;
    std::vector<QVariant> values;
    for (size_t i = 0; i < fields.size(); ++i) {
        const FieldDef& d = fields[i];
        if (d.lookup || d.originColumn.compare(QLatin1String("ide"), Qt::CaseInsensitive) == 0)
            continue;
        if (!buffer[i].isValid() || buffer[i].isNull()) continue;
        names << quoted(d.originColumn.isEmpty() ? d.name : d.originColumn);
        marks << QStringLiteral("?");
        values.push_back(buffer[i]);
    }
    const QString sql =
        names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(table))
                        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(quoted(table), names.join(QLatin1Char(',')),
                                   marks.join(QLatin1Char(',')));
    conn->execNative(sql, values);
    const qint64 id = sqlite3_last_insert_rowid(conn->handle());
    const uint32_t before = physRows;
    readRows(QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(quoted(table)), {id}, true,
             false);
    if (physRows == before) throw DatabaseError(kConflict);
    const int pos = std::clamp(insertPos, 0, int(order.size()));
    order.insert(order.begin() + pos, before);
    cur = pos;
}

void DataSet::writeEdit() {
    // Changed columns grouped by the table they come from.
    QStringList tables;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!changed[i]) continue;
        const FieldDef& d = fields[i];
        if (d.lookup || d.originTable.isEmpty() || d.originColumn.isEmpty())
            throw DatabaseError(QStringLiteral("El campo '%1' no se puede modificar.").arg(d.name));
        if (!tables.contains(d.originTable, Qt::CaseInsensitive)) tables << d.originTable;
    }
    if (tables.isEmpty()) return;
    const bool several = tables.size() > 1;
    if (several) conn->execNative(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        for (const QString& table : tables) {
            const int key = keyFieldFor(table);
            if (key < 0)
                throw DatabaseError(
                    QStringLiteral("No se puede modificar %1: la consulta no incluye su clave.")
                        .arg(table));
            QStringList sets, guards;
            std::vector<QVariant> setValues, guardValues;
            for (size_t i = 0; i < fields.size(); ++i) {
                if (!changed[i] || fields[i].originTable.compare(table, Qt::CaseInsensitive) != 0)
                    continue;
                sets << quoted(fields[i].originColumn) + QStringLiteral(" = ?");
                setValues.push_back(buffer[i]);
                guards << quoted(fields[i].originColumn) + QStringLiteral(" IS ?");
                guardValues.push_back(original[i]);
            }
            std::vector<QVariant> values = setValues;
            values.push_back(original[size_t(key)]);
            values.insert(values.end(), guardValues.begin(), guardValues.end());
            const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ? AND %4")
                                    .arg(quoted(table), sets.join(QStringLiteral(", ")),
                                         quoted(fields[size_t(key)].originColumn),
                                         guards.join(QStringLiteral(" AND ")));
            if (conn->execNative(sql, values) != 1) throw DatabaseError(kConflict);
        }
        if (several) conn->execNative(QStringLiteral("COMMIT"));
    } catch (...) {
        if (several) {
            try {
                conn->execNative(QStringLiteral("ROLLBACK"));
            } catch (const DatabaseError&) {
            }
        }
        throw;
    }
    const uint32_t phys = order[size_t(cur)];
    for (size_t i = 0; i < fields.size(); ++i)
        if (changed[i]) putCell(phys, int(i), buffer[i]);
}

void DataSet::Post() {
    if (!Active()) throw DatabaseError(QStringLiteral("El conjunto de datos está cerrado."));
    if (!isChanging(state)) return;
    if (BeforePost) BeforePost(*this);
    if (state == DataSetState::Insert) writeInsert();
    else writeEdit();
    buffer.clear();
    modified = false;
    ++gen;
    setState(DataSetState::Browse);
    notify(DataEvent::DataSetChange);
    notify(DataEvent::RecordChange);
    if (AfterPost) AfterPost(*this);
}

void DataSet::Delete() {
    if (!Active()) throw DatabaseError(QStringLiteral("El conjunto de datos está cerrado."));
    if (state == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (order.empty() || cur < 0)
        throw DatabaseError(QStringLiteral("No se puede eliminar: la tabla está vacía."));
    if (BeforeDelete) BeforeDelete(*this);
    QString table = primaryTable();
    if (table.isEmpty()) {
        // A query's row is deleted from the one table its columns come from.
        for (const FieldDef& d : fields)
            if (!d.originTable.isEmpty()) {
                if (!table.isEmpty() && table.compare(d.originTable, Qt::CaseInsensitive) != 0)
                    throw DatabaseError(
                        QStringLiteral("No se pueden eliminar registros de esta consulta."));
                table = d.originTable;
            }
    }
    const int key = table.isEmpty() ? -1 : keyFieldFor(table);
    if (key < 0)
        throw DatabaseError(QStringLiteral("No se pueden eliminar registros de esta consulta."));
    const QVariant id = stored(order[size_t(cur)], key);
    if (conn->execNative(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                             .arg(quoted(table), quoted(fields[size_t(key)].originColumn)),
                         {id}) != 1)
        throw DatabaseError(kConflict);
    buffer.clear();
    modified = false;
    order.erase(order.begin() + cur);
    if (cur >= int(order.size())) cur = int(order.size()) - 1;
    eof = order.empty();
    bof = order.empty();
    ++gen;
    setState(DataSetState::Browse);
    notify(DataEvent::DataSetChange);
    notify(DataEvent::RecordChange);
    if (AfterDelete) AfterDelete(*this);
    scrolled();
}

// ---- Table / Query ----------------------------------------------------------

Table::Table(Connection* connection, const QString& table) : DataSet(connection), name(table) {}

void Table::setTableName(const QString& table) {
    requireInactive("cambiar la tabla");
    name = table;
}

QString Table::selectStatement() const {
    if (name.isEmpty()) throw DatabaseError(QStringLiteral("No se indicó la tabla."));
    return QStringLiteral("SELECT * FROM %1").arg(quoted(name));
}

Query::Query(Connection* connection) : DataSet(connection) {}

void Query::setSQL(const QString& statement) {
    Close();
    text = statement;
}

QString Query::selectStatement() const { return renderJetToSqlite(text); }

int Query::ExecSQL() {
    if (!connection()) throw DatabaseError(QStringLiteral("No hay conexión con la base de datos."));
    return connection()->ExecSQL(text);
}

// ---- DataSource -------------------------------------------------------------

DataSource::DataSource(DataSet* ds) { setDataSet(ds); }
DataSource::~DataSource() { setDataSet(nullptr); }

void DataSource::setDataSet(DataSet* ds) {
    if (set) set->detach(this);
    set = ds;
    if (set) set->attach(this);
    notify(DataEvent::DataSetChange, -1);
}

int DataSource::addListener(Listener l) {
    listeners.emplace_back(nextId, std::move(l));
    return nextId++;
}

void DataSource::removeListener(int id) {
    listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                                   [id](const auto& p) { return p.first == id; }),
                    listeners.end());
}

void DataSource::notify(DataEvent ev, int field) {
    for (const auto& p : std::vector<std::pair<int, Listener>>(listeners)) p.second(ev, field);
    if (ev == DataEvent::StateChange && OnStateChange) OnStateChange();
}

}  // namespace kastrel
