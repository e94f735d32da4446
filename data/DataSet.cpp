/*
 * Implements the shared core of the dataset: field handles that read and write through the
 * dataset's current value, the list of bound data sources and the events sent to them, opening and
 * closing the in-memory snapshot, and moving the current row. Every move first runs
 * CheckBrowseMode, so a pending edit or insert is posted or dropped before the row changes. Each
 * move then notifies sources with RecordChange and runs AfterScroll. Open and Close bump the
 * generation and clear the lookup cache so cached lookups renew.
 */
#include "DataSet.h"

#include <QStringList>
#include <algorithm>
#include <cstring>

#include "Connection.h"
#include "DataSetInternal.h"

namespace kastrel {

namespace detail {

// Doubles each quote inside the name, so a name containing a quote stays one identifier.
QString quoted(const QString& name) {
    QString n = name;
    return QLatin1Char('"') + n.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}
// Tries the stored format first, then a bare ISO date taken as midnight, then a full ISO
// date-time. When none parses, an invalid QDateTime is returned.
QDateTime parseStoredDate(const QString& t) {
    QDateTime d = QDateTime::fromString(t, QLatin1String(storedDateFormat()));
    if (!d.isValid()) d = QDateTime(QDate::fromString(t, Qt::ISODate), QTime(0, 0));
    if (!d.isValid()) d = QDateTime::fromString(t, Qt::ISODate);
    return d;
}
}  // namespace detail

using namespace detail;

QString DataSet::conflictMessage() const {
    return QStringLiteral(
               "El registro fue modificado o eliminado por otro usuario después de leerlo. No se "
               "guardó ningún cambio: %1.")
        .arg(ConflictAdvice);
}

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
    // Booleans show as True or False. A date-time at exactly midnight shows only its date as
    // dd/MM/yyyy; any other time adds HH:mm:ss.
    if (def().type == FieldType::Boolean)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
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
    // Iterates a copy so the loop stays valid if a source detaches itself inside setDataSet.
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
    // Attaching the same source twice keeps a single entry.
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
    // Sources hear StateChange only when the state really changes.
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

// ---- open / close -------------------------------------------------------------

void DataSet::Open() {
    if (Active()) return;
    // Rows go into the column store; order then maps each logical row to the physical row of the
    // same number.
    readRows(selectStatement(), {}, true);
    order.resize(physRows);
    for (uint32_t i = 0; i < physRows; ++i) order[i] = i;
    // An empty result leaves no current row, with both Bof and Eof set.
    cur = order.empty() ? -1 : 0;
    bof = true;
    eof = order.empty();
    modified = false;
    // Bumping the generation and clearing the cache makes lookups computed before the reopen
    // renew.
    ++gen;
    lookupCache.clear();
    setState(DataSetState::Browse);
    notify(DataEvent::DataSetChange);
    scrolled();
}

void DataSet::Close() {
    if (!Active()) return;
    buffer.clear();
    modified = false;
    fields.clear();
    // Swapping with empty containers releases their memory, which clear would keep reserved.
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
    // A pending insert or edit is posted if any field changed and dropped otherwise, so navigation
    // never leaves a half-edited row.
    if (isChanging(state)) {
        if (modified)
            Post();
        else
            Cancel();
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
    // On an empty dataset cur becomes -1 and Bof is set as well.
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
        // At the last row cur stays where it is and only Eof is set; sources are still notified
        // and AfterScroll still runs.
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
    // Numbers are 1-based; while inserting, the new row has no number yet, so the result is -1.
    if (state == DataSetState::Insert || cur < 0) return -1;
    return cur + 1;
}

void DataSet::setRecNo(int recNo) {
    CheckBrowseMode();
    // An out-of-range number is ignored, but only after any pending edit has already been posted
    // or cancelled.
    if (recNo < 1 || recNo > int(order.size())) return;
    cur = recNo - 1;
    bof = eof = false;
    notify(DataEvent::RecordChange);
    scrolled();
}

bool DataSet::Locate(const QString& names, const QVariantList& values, int options) {
    CheckBrowseMode();
    // Field names are separated by ';' with empty parts skipped, so "a;;b" names two fields and
    // needs two values. An unknown name throws through FieldByName.
    const QStringList list = names.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (list.size() != values.size())
        throw DatabaseError(QStringLiteral("La búsqueda necesita un valor por cada campo."));
    std::vector<int> idx;
    for (const QString& n : list) idx.push_back(FieldByName(n.trimmed()).Index());
    const Qt::CaseSensitivity cs =
        (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // Null and invalid values compare as empty text, so searching for an empty string finds a null
    // field.
    auto text = [](const QVariant& v) {
        return (!v.isValid() || v.isNull()) ? QString() : v.toString();
    };
    for (int r = 0; r < int(order.size()); ++r) {
        bool all = true;
        for (size_t i = 0; i < idx.size() && all; ++i) {
            const QString have = text(value(r, idx[i]));
            const QString want = text(values[int(i)]);
            // With loPartialKey the field only has to start with the sought text: "AB" finds
            // "ABC".
            all =
                (options & loPartialKey) ? have.startsWith(want, cs) : have.compare(want, cs) == 0;
        }
        // The first matching row in dataset order becomes current. Without a match the current row
        // stays and no event is sent.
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

}  // namespace kastrel
