#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DatabaseError.h"

namespace kastrel {

class Connection;
class DataSet;
class DataSource;

enum class DataSetState { Inactive, Browse, Edit, Insert };
enum class FieldType { Integer, Float, Text, Boolean, DateTime };

enum LocateOption { loNone = 0, loCaseInsensitive = 1, loPartialKey = 2 };

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;         // characters a text holds; 0 when unlimited
    QString originTable;  // where an edit of this column is written
    QString originColumn;
    // Lookup fields: text of resultField in lookupDataSet's row whose
    // lookupKey equals this row's keyField.
    bool lookup = false;
    QString keyField, lookupKey, resultField;
    DataSet* lookupDataSet = nullptr;
};

// A handle on one column of a dataset's current row.
class Field {
  public:
    Field(DataSet* ds, int index) : ds(ds), index(index) {}
    const FieldDef& def() const;
    QString FieldName() const { return def().name; }
    FieldType DataType() const { return def().type; }
    int Size() const { return def().size; }
    int Index() const { return index; }

    QVariant Value() const;
    bool IsNull() const;
    QString AsString() const;
    qint64 AsInteger() const;
    bool AsBoolean() const;
    QDateTime AsDateTime() const;
    double AsFloat() const;

    void setValue(const QVariant& v);
    void setAsString(const QString& v) { setValue(v); }
    void setAsInteger(qint64 v) { setValue(QVariant::fromValue(v)); }
    void setAsBoolean(bool v) { setValue(v); }
    void setAsDateTime(const QDateTime& v) { setValue(v); }
    void Clear() { setValue(QVariant()); }

  private:
    DataSet* ds;
    int index;
};

// What a dataset tells the data sources bound to it.
enum class DataEvent {
    StateChange,    // State() changed
    DataSetChange,  // rows were read, added or removed
    RecordChange,   // the current row moved or its values were replaced
    FieldChange     // one field of the current row was set (field index given)
};

// A desktop-style dataset: a static snapshot of rows read when it opens,
// a current row, and an edit buffer for the row being changed or inserted.
// Changes are written with bound values; an edit names the key and the
// original values of the changed columns so another copy's change is never
// overwritten.
class DataSet {
  public:
    explicit DataSet(Connection* connection = nullptr);
    virtual ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    void setConnection(Connection* c);
    Connection* connection() const { return conn; }

    void Open();
    void Close();
    bool Active() const { return state != DataSetState::Inactive; }
    void setActive(bool on) { on ? Open() : Close(); }
    DataSetState State() const { return state; }
    bool Modified() const { return modified; }

    void First();
    void Prior();
    void Next();
    void Last();
    bool Eof() const { return eof; }
    bool Bof() const { return bof; }
    bool IsEmpty() const { return order.empty(); }
    int RecNo() const;
    void setRecNo(int recNo);
    int RecordCount() const { return int(order.size()); }
    // 0-based place of the row being inserted, -1 when not inserting.
    int InsertRow() const {
        return state == DataSetState::Insert ? std::clamp(insertPos, 0, int(order.size())) : -1;
    }

    void Insert();
    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Posts a changed pending row or drops an unchanged one.
    void CheckBrowseMode();
    // Reads the current row again from the database (another copy may have
    // changed or deleted it); a row no longer there leaves the snapshot.
    void RefreshRecord();

    bool Locate(const QString& fields, const QVariantList& values, int options = loNone);
    bool Locate(const QString& field, const QVariant& value, int options = loNone) {
        return Locate(field, QVariantList{value}, options);
    }

    Field FieldByName(const QString& name);
    int FindFieldIndex(const QString& name) const;  // -1 when absent
    int FieldCount() const { return int(fields.size()); }
    const FieldDef& fieldDef(int index) const { return fields[size_t(index)]; }
    Field fieldAt(int index) { return Field(this, index); }

    // Adds a lookup field; call while closed, before opening.
    void addLookupField(const QString& name, const QString& keyField, DataSet* lookupDataSet,
                        const QString& lookupKey, const QString& resultField, int size);

    // Row access for grids and exports without moving the current row;
    // row is 0-based in the dataset's order.
    QVariant value(int row, int field) const;
    // Current value of a field (edit buffer while changing).
    QVariant currentValue(int field) const;
    void setCurrentValue(int field, const QVariant& v);

    // Each change of the lookup's rows bumps this, so cached lookups renew.
    quint64 generation() const { return gen; }

    std::function<void(DataSet&)> BeforePost, AfterPost, BeforeDelete, AfterDelete, AfterScroll,
        BeforeEdit, BeforeInsert, AfterInsert, AfterCancel, AfterOpen;

    // What the message of a save refused because another copy changed the
    // row first tells the user to do to see the current data.
    QString ConflictAdvice =
        QStringLiteral("cancele y vuelva a abrir la pantalla para ver los datos actuales");

    void attach(DataSource* source);
    void detach(DataSource* source);

  protected:
    // The statement that reads the rows, in the engine's own dialect.
    virtual QString selectStatement() const = 0;
    // The table an insert or delete goes to; empty when the rows cannot be
    // inserted or deleted.
    virtual QString primaryTable() const = 0;
    void requireInactive(const char* what) const;

  private:
    friend class Field;

    // Column store: one cell a slot of 8 bytes plus a storage tag; texts live
    // in one arena so 100,000 rows cost a few megabytes.
    enum Tag : uint8_t { tNull, tInt, tFloat, tText };
    struct Column {
        std::vector<uint64_t> slot;
        std::vector<uint8_t> tag;
    };

    QString conflictMessage() const;
    void notify(DataEvent ev, int field = -1);
    void setState(DataSetState s);
    void scrolled();
    QVariant stored(uint32_t phys, int field) const;
    QVariant lookupValue(int field, const QVariant& key) const;
    void storeRow(uint32_t phys, const std::vector<QVariant>& values);
    uint32_t appendPhysicalRow();
    void putCell(uint32_t phys, int field, const QVariant& v);
    void readRows(const QString& sql, const std::vector<QVariant>& binds, bool append,
                  bool defineFields);
    QVariant normalise(int field, const QVariant& v) const;
    void writeInsert();
    void writeEdit();
    std::vector<QVariant> currentRowValues() const;
    struct Undo;
    Undo keepForUndo() const;
    void undo(const Undo& u);
    int keyFieldFor(const QString& table) const;

    Connection* conn = nullptr;
    DataSetState state = DataSetState::Inactive;
    std::vector<FieldDef> fields;
    std::vector<FieldDef> lookupDefs;  // kept across reopen
    std::vector<Column> columns;
    std::string arena;
    uint32_t physRows = 0;
    std::vector<uint32_t> order;  // logical row -> physical row
    int cur = -1;                 // logical current row, -1 when none
    bool eof = true, bof = true;
    std::vector<QVariant> buffer;
    std::vector<QVariant> original;
    std::vector<bool> changed;
    bool modified = false;
    int insertPos = -1;
    quint64 gen = 0;
    std::vector<DataSource*> sources;
    mutable QHash<QString, QPair<quint64, QHash<QString, QVariant>>> lookupCache;
};

// A whole table of the database.
class Table : public DataSet {
  public:
    explicit Table(Connection* connection = nullptr, const QString& table = QString());
    QString TableName() const { return name; }
    void setTableName(const QString& table);

  protected:
    QString selectStatement() const override;
    QString primaryTable() const override { return name; }

  private:
    QString name;
};

// A statement of the program's dialect; its rows may be edited when every
// changed column comes from a table whose ide is among the columns.
class Query : public DataSet {
  public:
    explicit Query(Connection* connection = nullptr);
    QString SQL() const { return text; }
    // Replacing the text closes the query.
    void setSQL(const QString& statement);
    int ExecSQL();

  protected:
    QString selectStatement() const override;
    QString primaryTable() const override { return QString(); }

  private:
    QString text;
};

// Binds controls and one screen hook to a dataset.
class DataSource {
  public:
    explicit DataSource(DataSet* ds = nullptr);
    ~DataSource();
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    void setDataSet(DataSet* ds);
    DataSet* dataSet() const { return set; }
    bool AutoEdit = true;
    std::function<void()> OnStateChange;

    using Listener = std::function<void(DataEvent, int)>;
    int addListener(Listener l);
    void removeListener(int id);
    void notify(DataEvent ev, int field);
    // Expires when the source is destroyed, so a control that outlives it
    // (members die before child widgets) knows not to reach back.
    std::weak_ptr<void> lifetime() const { return alive; }

  private:
    std::shared_ptr<int> alive = std::make_shared<int>(0);
    DataSet* set = nullptr;
    std::vector<std::pair<int, Listener>> listeners;
    int nextId = 1;
};

}  // namespace kastrel
