// Starting, saving, dropping and deleting rows.
#include <sqlite3.h>

#include <QStringList>
#include <algorithm>
#include <cstring>
#include <optional>

#include "Connection.h"
#include "DataSet.h"
#include "DataSetInternal.h"
#include "Transaction.h"

namespace kastrel {

using namespace detail;

// ---- changing -------------------------------------------------------------------

void DataSet::Insert() {
    // Entering insert is only allowed from browse; the new row is not in the store yet, only in
    // the buffer.
    CheckBrowseMode();
    if (BeforeInsert) BeforeInsert(*this);
    // The new row goes where the cursor is, or at the top when there is no current row (cur is
    // -1); Append moves this to the end afterwards.
    insertPos = cur < 0 ? 0 : cur;
    buffer.assign(fields.size(), QVariant());
    // Non-lookup Boolean fields start as false rather than null; every other field starts null.
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].type == FieldType::Boolean && !fields[i].lookup) buffer[i] = QVariant(false);
    // An inserted row has no stored values, so its originals stay null and nothing counts as
    // changed yet.
    original.assign(fields.size(), QVariant());
    changed.assign(fields.size(), false);
    modified = false;
    setState(DataSetState::Insert);
    notify(DataEvent::RecordChange);
    if (AfterInsert) AfterInsert(*this);
}

void DataSet::Append() {
    // AfterInsert has already run when the position is moved, so its handlers still see the
    // cursor's position in insertPos.
    Insert();
    // Set to one past the last row; writeInsert clamps it into 0..order.size().
    insertPos = int(order.size());
}

void DataSet::Edit() {
    if (!Active()) throw DatabaseError(QStringLiteral("El conjunto de datos está cerrado."));
    // Calling Edit while already editing or inserting keeps the pending buffer untouched.
    if (isChanging(state)) return;
    // With no rows there is nothing to edit, so editing becomes inserting.
    if (order.empty()) {
        Insert();
        return;
    }
    if (BeforeEdit) BeforeEdit(*this);
    // The buffer holds values converted to each field's type, for the screen to show and change.
    buffer = currentRowValues();
    original.assign(fields.size(), QVariant());
    // The physical row behind the cursor; order maps visible positions to rows in the column
    // store.
    const uint32_t phys = order[size_t(cur)];
    for (size_t i = 0; i < fields.size(); ++i) {
        // Lookup fields have no stored cell, so their original stays null.
        if (fields[i].lookup) continue;
        // The raw stored cell, so the guard against other writers compares
        // exactly what the database holds.
        const Column& c = columns[i];
        // Nulls, and any other tag, fall through and leave the original null, which the update's
        // "IS ?" guard then matches against NULL.
        switch (c.tag[phys]) {
            case tInt:
                original[i] = QVariant(qint64(c.slot[phys]));
                break;
            case tFloat: {
                double f;
                std::memcpy(&f, &c.slot[phys], sizeof f);
                original[i] = QVariant(f);
                break;
            }
            case tText: {
                // Text cells are read with the field briefly retyped as Text, so stored returns
                // the bytes as a string instead of converting them. For example, a date column
                // keeps its stored text rather than becoming a QDateTime, and the guard binds the
                // same text. The two swaps put the real definition back.
                FieldDef textDef = fields[i];
                textDef.type = FieldType::Text;
                std::swap(fields[i], textDef);
                original[i] = stored(phys, int(i));
                std::swap(fields[i], textDef);
                break;
            }
            default:
                break;
        }
    }
    changed.assign(fields.size(), false);
    modified = false;
    setState(DataSetState::Edit);
}

void DataSet::Cancel() {
    if (!isChanging(state)) return;
    // Taken before the state changes, because setState overwrites it.
    const bool wasInsert = state == DataSetState::Insert;
    // Discarding the buffer is all it takes, since edits never reach the store until Post.
    buffer.clear();
    modified = false;
    setState(DataSetState::Browse);
    notify(DataEvent::RecordChange);
    if (AfterCancel) AfterCancel(*this);
    // Only an abandoned insert moves the visible record back to the row under the cursor, so only
    // then do the moving hooks run.
    if (wasInsert) scrolled();
}

void DataSet::RefreshRecord() {
    // A pending edit would be hidden by the re-read, so nothing is refreshed while changing or
    // without a current row.
    if (isChanging(state) || cur < 0) return;
    const QString table = primaryTable();
    // Without a primary table or a key field there is no way to find the row again.
    const int key = table.isEmpty() ? -1 : keyFieldFor(table);
    if (key < 0) return;
    // Uses value(), which reads the stored cell here because the dataset is not changing.
    const QVariant id = value(cur, key);
    // Rows read now are appended to the store, so the first new physical index equals the old
    // count.
    const uint32_t before = physRows;
    // Appends to the existing store without redefining the fields; readRows throws if the table
    // now has a different number of columns.
    readRows(QStringLiteral("SELECT * FROM %1 WHERE ide = ?").arg(quoted(table)), {id}, true,
             false);
    // The old cells stay in the store unused; a snapshot is short-lived.
    if (physRows > before) {
        // The visible position now points at the freshly read physical row.
        order[size_t(cur)] = before;
    } else {
        // No row came back: the record was deleted elsewhere, so it leaves the visible order.
        order.erase(order.begin() + cur);
        // The cursor stays at the same position or falls back to the new last row, and becomes -1
        // when the set is now empty.
        cur = std::min(cur, int(order.size()) - 1);
        eof = bof = order.empty();
        ++gen;
        notify(DataEvent::DataSetChange);
        notify(DataEvent::RecordChange);
        scrolled();
        return;
    }
    // Same row, new values: the screen's hooks on moving do not run.
    ++gen;
    notify(DataEvent::RecordChange);
}

int DataSet::keyFieldFor(const QString& table) const {
    // The key is the field coming from `table`'s "ide" column, matched case-insensitively; the
    // first such field wins and -1 means none.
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
        // The key and lookups are never written; the database assigns the key.
        if (d.lookup || d.originColumn.compare(QLatin1String("ide"), Qt::CaseInsensitive) == 0)
            continue;
        // Null fields are left out so the table's column defaults apply.
        if (!buffer[i].isValid() || buffer[i].isNull()) continue;
        // Falls back to the field name when SQLite reports no origin column.
        names << quoted(d.originColumn.isEmpty() ? d.name : d.originColumn);
        marks << QStringLiteral("?");
        values.push_back(buffer[i]);
    }
    // With no columns to write the row is made entirely from defaults.
    const QString sql =
        names.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(table))
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(quoted(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    conn->execNative(sql, values);
    // The row just inserted on this connection is read back by rowid, picking up its assigned key
    // and any defaults.
    const qint64 id = sqlite3_last_insert_rowid(conn->handle());
    const uint32_t before = physRows;
    readRows(QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(quoted(table)), {id}, true,
             false);
    // Nothing read back means the row cannot be seen again, which is reported as a conflict.
    if (physRows == before) throw DatabaseError(conflictMessage());
    // The new physical row (index `before`) is placed at the clamped insert position and becomes
    // current.
    const int pos = std::clamp(insertPos, 0, int(order.size()));
    order.insert(order.begin() + pos, before);
    cur = pos;
}

void DataSet::writeEdit() {
    // Changed columns grouped by the table they come from.
    QStringList tables;
    for (size_t i = 0; i < fields.size(); ++i) {
        // Only fields set through setCurrentValue are written.
        if (!changed[i]) continue;
        const FieldDef& d = fields[i];
        // Every changed field must map to a real table column; this is checked for all tables
        // before any statement runs.
        if (d.lookup || d.originTable.isEmpty() || d.originColumn.isEmpty())
            throw DatabaseError(QStringLiteral("El campo '%1' no se puede modificar.").arg(d.name));
        // Tables are kept once each, in the order their first changed field appears.
        if (!tables.contains(d.originTable, Qt::CaseInsensitive)) tables << d.originTable;
    }
    if (tables.isEmpty()) return;
    // Several tables change together or not at all.
    std::optional<Transaction> tx;
    // A single table is one statement, so only multi-table saves open their own transaction here.
    if (tables.size() > 1) tx.emplace(*conn);
    {
        for (const QString& table : tables) {
            const int key = keyFieldFor(table);
            // Each table needs its "ide" field in the query to address the row.
            if (key < 0)
                throw DatabaseError(
                    QStringLiteral("No se puede modificar %1: la consulta no incluye su clave.")
                        .arg(table));
            QStringList sets, guards;
            std::vector<QVariant> setValues, guardValues;
            for (size_t i = 0; i < fields.size(); ++i) {
                if (!changed[i] || fields[i].originTable.compare(table, Qt::CaseInsensitive) != 0)
                    continue;
                // For example, changing nombre and edad in clientes gives "UPDATE clientes SET
                // nombre = ?, edad = ? WHERE ide = ? AND nombre IS ? AND edad IS ?".
                sets << quoted(fields[i].originColumn) + QStringLiteral(" = ?");
                setValues.push_back(buffer[i]);
                // "IS" rather than "=" so a null original matches a null cell; a differing value
                // means another writer changed the row.
                guards << quoted(fields[i].originColumn) + QStringLiteral(" IS ?");
                guardValues.push_back(original[i]);
            }
            // Bind order must follow the placeholders: new values, then the key's original, then
            // the originals being guarded.
            std::vector<QVariant> values = setValues;
            // The key is matched by its original stored value, so the row is found even when the
            // key field itself was changed.
            values.push_back(original[size_t(key)]);
            values.insert(values.end(), guardValues.begin(), guardValues.end());
            const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ? AND %4")
                                    .arg(quoted(table), sets.join(QStringLiteral(", ")),
                                         quoted(fields[size_t(key)].originColumn),
                                         guards.join(QStringLiteral(" AND ")));
            // Exactly one row must be updated; zero means the row changed or vanished elsewhere.
            if (conn->execNative(sql, values) != 1) throw DatabaseError(conflictMessage());
        }
        if (tx) tx->commit();
    }
    // Only after every table succeeded are the changed values copied into the store's current row.
    const uint32_t phys = order[size_t(cur)];
    for (size_t i = 0; i < fields.size(); ++i)
        if (changed[i]) putCell(phys, int(i), buffer[i]);
}

// What a save or delete changes in memory, to be put back when the database
// part is rolled back.
struct DataSet::Undo {
    // The state to return to, so a failed save leaves the pending edit or insert active.
    DataSetState state;
    // row holds the stored values of the current record before the save, so edits copied into the
    // store can be reversed.
    std::vector<QVariant> buffer, original, row;
    std::vector<bool> changed;
    // The visible order, restored to undo rows inserted into or erased from it.
    std::vector<uint32_t> order;
    int cur, insertPos;
    bool modified, eof, bof;
};

DataSet::Undo DataSet::keepForUndo() const {
    Undo u{state, buffer, original, {}, changed, order, cur, insertPos, modified, eof, bof};
    // An insert has no stored row yet, so row stays empty and undo then writes no cells.
    if (state != DataSetState::Insert) u.row = currentRowValues();
    return u;
}

void DataSet::undo(const Undo& u) {
    // Cells are put back only if a row was captured and the saved cursor still names a row in the
    // saved order.
    if (!u.row.empty() && u.cur >= 0 && u.cur < int(u.order.size()))
        for (size_t i = 0; i < fields.size(); ++i)
            if (!fields[i].lookup) putCell(u.order[size_t(u.cur)], int(i), u.row[i]);
    // Physical rows and text added to the store during the save stay in it; only their place in
    // order is undone.
    buffer = u.buffer;
    original = u.original;
    changed = u.changed;
    order = u.order;
    cur = u.cur;
    insertPos = u.insertPos;
    modified = u.modified;
    eof = u.eof;
    bof = u.bof;
    // The generation moves on so cached lookups built from this set are rebuilt.
    ++gen;
    setState(u.state);
    notify(DataEvent::DataSetChange);
    notify(DataEvent::RecordChange);
}

void DataSet::Post() {
    if (!Active()) throw DatabaseError(QStringLiteral("El conjunto de datos está cerrado."));
    if (!isChanging(state)) return;
    // BeforePost runs outside the transaction, and an exception from it stops the save before
    // anything is written.
    if (BeforePost) BeforePost(*this);
    // The row and what its after-event writes (the action log) are kept
    // together or not at all; on failure the pending edit is back as typed.
    Transaction tx(*conn);
    // Taken before any write so every in-memory change of the save can be reversed.
    const Undo before = keepForUndo();
    try {
        // Insert writes a new row and makes it current; edit updates the stored row in place.
        if (state == DataSetState::Insert)
            writeInsert();
        else
            writeEdit();
        buffer.clear();
        modified = false;
        ++gen;
        setState(DataSetState::Browse);
        notify(DataEvent::DataSetChange);
        notify(DataEvent::RecordChange);
        // AfterPost runs before the commit, inside the same transaction, so an exception from it
        // undoes the save too.
        if (AfterPost) AfterPost(*this);
        tx.commit();
    } catch (...) {
        // Memory goes back to the pending edit and the exception is passed on unchanged.
        undo(before);
        throw;
    }
}

void DataSet::Delete() {
    if (!Active()) throw DatabaseError(QStringLiteral("El conjunto de datos está cerrado."));
    // A row being inserted is not stored yet, so deleting it just abandons it.
    if (state == DataSetState::Insert) {
        Cancel();
        return;
    }
    // In edit state the pending changes are dropped along with the row.
    if (order.empty() || cur < 0)
        throw DatabaseError(QStringLiteral("No se puede eliminar: la tabla está vacía."));
    if (BeforeDelete) BeforeDelete(*this);
    QString table = primaryTable();
    // Fields with no origin table are ignored; two different origin tables make the row's source
    // ambiguous.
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
    // The key is read from the store, not the edit buffer, so it is the value the database holds.
    const QVariant id = stored(order[size_t(cur)], key);
    Transaction tx(*conn);
    const Undo before = keepForUndo();
    try {
        // Exactly one row must be deleted; any other count is treated as a conflict.
        if (conn->execNative(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                                 .arg(quoted(table), quoted(fields[size_t(key)].originColumn)),
                             {id}) != 1)
            throw DatabaseError(conflictMessage());
        buffer.clear();
        modified = false;
        order.erase(order.begin() + cur);
        // The cursor keeps its position unless the last row went, then moves to the new last row,
        // or -1 when empty.
        if (cur >= int(order.size())) cur = int(order.size()) - 1;
        eof = order.empty();
        bof = order.empty();
        ++gen;
        setState(DataSetState::Browse);
        notify(DataEvent::DataSetChange);
        notify(DataEvent::RecordChange);
        // AfterDelete's writes share the transaction with the delete.
        if (AfterDelete) AfterDelete(*this);
        tx.commit();
    } catch (...) {
        undo(before);
        throw;
    }
    // Runs only once the delete has been committed, outside the try.
    scrolled();
}

}  // namespace kastrel
