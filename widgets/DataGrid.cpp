/*
 * Presents a dataset through a Qt table model and keeps a table view's selection and the dataset's
 * current row in step, in both directions. DataSetModel registers a listener on its data source
 * and turns dataset events into model resets, row repaints and currentRowChanged signals. A row
 * being inserted appears as an extra grid row at its insert position, so grid rows and dataset
 * rows are mapped through dataRowOf and currentGridRow. DBGrid passes the user's row changes to
 * moveToGridRow and, through followDataSet, moves its selection to whatever row the dataset holds;
 * the moving flag keeps these two paths from setting each other off. Edits from the view go
 * through setData inside guarded, so a refused edit or post is reported rather than thrown into
 * Qt.
 */
#include "DataGrid.h"

#include <QHeaderView>

#include "Messages.h"

namespace kastrel {

DataSetModel::DataSetModel(QObject* parent) : QAbstractTableModel(parent) {}
// No reset on the way out: the view that would hear it is already half gone.
DataSetModel::~DataSetModel() {
    // dataSource() is null once the weak lifetime handle has expired, so a source that is already
    // destroyed is never asked to remove the listener.
    if (dataSource() && listener) src->removeListener(listener);
}

void DataSetModel::setDataSource(DataSource* source) {
    // The old listener is removed before src is replaced, so the removal goes to the source that
    // handed out that listener id.
    if (dataSource() && listener) src->removeListener(listener);
    src = source;
    srcLife = src ? src->lifetime() : std::weak_ptr<void>();
    // The listener captures this; the destructor and the next call here remove it again.
    listener = src ? src->addListener([this](DataEvent ev, int f) { event(ev, f); }) : 0;
    // The empty reset tells the view that every row and column may have changed with the new
    // source.
    beginResetModel();
    endResetModel();
}

void DataSetModel::setColumns(const QList<GridColumn>& columns) {
    beginResetModel();
    cols = columns;
    endResetModel();
}

int DataSetModel::fieldOf(int column) const {
    DataSet* ds = dataSource() ? src->dataSet() : nullptr;
    if (!ds || !ds->Active()) return -1;
    // Without configured columns, column n is field n; with them, the field is looked up by name,
    // and a column past the list gives -1, which data, flags and headerData treat as an empty,
    // non-editable cell.
    if (cols.isEmpty()) return column < ds->FieldCount() ? column : -1;
    return column < cols.size() ? ds->FindFieldIndex(cols[column].field) : -1;
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    DataSet* ds = dataSource() ? src->dataSet() : nullptr;
    if (parent.isValid() || !ds || !ds->Active()) return 0;
    // The pending insert row adds one grid row on top of RecordCount. For example, 10 records with
    // an insert pending at grid row 3 give 11 grid rows.
    return ds->RecordCount() + (ds->InsertRow() >= 0 ? 1 : 0);
}

// The row being inserted stands in the grid where it will be stored.
int DataSetModel::dataRowOf(int gridRow) const {
    DataSet* ds = dataSource() ? src->dataSet() : nullptr;
    const int ins = ds ? ds->InsertRow() : -1;
    // With an insert pending at grid row 3, grid rows 0 to 2 map to themselves, row 3 maps to -1
    // and row 5 maps to dataset row 4. With no insert pending, every row maps to itself.
    if (ins < 0 || gridRow < ins) return gridRow;
    return gridRow == ins ? -1 : gridRow - 1;
}

int DataSetModel::currentGridRow() const {
    DataSet* ds = dataSource() ? src->dataSet() : nullptr;
    if (!ds || !ds->Active()) return -1;
    const int ins = ds->InsertRow();
    // RecNo is one-based, hence the -1. While a row is being inserted, the current row is the
    // pending one at its insert position.
    return ins >= 0 ? ins : ds->RecNo() - 1;
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    // Configured columns fix the count even while the dataset is closed; fieldOf then gives -1, so
    // every cell stays empty.
    if (!cols.isEmpty()) return int(cols.size());
    DataSet* ds = dataSource() ? src->dataSet() : nullptr;
    return (ds && ds->Active()) ? ds->FieldCount() : 0;
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    const int f = fieldOf(index.column());
    if (f < 0) return QVariant();
    DataSet* ds = src->dataSet();
    const FieldDef& d = ds->fieldDef(f);
    // The row being changed shows what has been typed so far.
    const int r = dataRowOf(index.row());
    // Only the current row reads the unposted values while editing or inserting. For the insert
    // row, r is -1, and that row is read only through this path.
    const bool pending = ds->State() != DataSetState::Browse && index.row() == currentGridRow();
    auto cell = [&] { return pending ? ds->currentValue(f) : ds->value(r, f); };
    // Boolean fields answer only the check-state role and show no text, so the view draws a tick
    // box.
    if (d.type == FieldType::Boolean) {
        if (role == Qt::CheckStateRole) return cell().toBool() ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole) return QVariant();
    const QVariant v = cell();
    // Null or absent values are shown as an empty string.
    if (!v.isValid() || v.isNull()) return QString();
    if (d.type == FieldType::DateTime) {
        const QDateTime t = v.toDateTime();
        // A value whose time is exactly 00:00:00 shows as day/month/year alone; any other time
        // adds hours, minutes and seconds.
        return t.time() == QTime(0, 0) ? t.date().toString(QStringLiteral("dd/MM/yyyy"))
                                       : t.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    return v;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o == Qt::Vertical) {
        // The row indicator: the current row, and whether it is being
        // edited or inserted.
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
        if (role != Qt::DisplayRole || section != currentGridRow()) return QVariant();
        switch (src->dataSet()->State()) {
            case DataSetState::Insert:
                return QStringLiteral("*");
            case DataSetState::Edit:
                return QStringLiteral("I");
            default:
                return QStringLiteral("\u25B8");
        }
    }
    if (role != Qt::DisplayRole) return QVariant();
    // A configured column's empty title falls back to its field name. Without configured columns,
    // the dataset's own field name is used.
    if (!cols.isEmpty() && section < cols.size())
        return cols[section].title.isEmpty() ? cols[section].field : cols[section].title;
    const int f = fieldOf(section);
    return f < 0 ? QVariant() : src->dataSet()->fieldDef(f).name;
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int f = fieldOf(index.column());
    if (!editable(f)) return fl;
    const FieldDef& d = src->dataSet()->fieldDef(f);
    // Editable Boolean fields are made user-checkable instead of editable, so a click toggles them
    // without opening an editor.
    if (d.type == FieldType::Boolean) return fl | Qt::ItemIsUserCheckable;
    return fl | Qt::ItemIsEditable;
}

bool DataSetModel::editable(int field) const {
    if (readOnly || field < 0) return false;
    const FieldDef& d = src->dataSet()->fieldDef(field);
    // Lookup fields are never editable, even when they are named in onlyEditable.
    if (d.lookup) return false;
    // An empty onlyEditable list leaves every non-lookup field editable; otherwise, names match
    // regardless of case.
    return onlyEditable.isEmpty() || onlyEditable.contains(d.name, Qt::CaseInsensitive);
}

// Makes a grid row the dataset's current row; a pending row is posted or
// dropped first, which may refuse and leave the dataset where it was.
void DataSetModel::moveToGridRow(int gridRow) {
    DataSet* ds = dataSource() ? src->dataSet() : nullptr;
    if (!ds || !ds->Active() || gridRow == currentGridRow()) return;
    int target = dataRowOf(gridRow);
    const int ins = ds->InsertRow();
    if (ins >= 0) {
        const int before = ds->RecordCount();
        // CheckBrowseMode posts or drops the pending row. If it throws, the move does not happen,
        // and the exception reaches the caller's guard.
        ds->CheckBrowseMode();
        // A stored new row pushes the rows after it down by one.
        if (gridRow > ins && ds->RecordCount() > before) ++target;
    }
    ds->setRecNo(target + 1);
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const int f = fieldOf(index.column());
    if (!editable(f)) return false;
    DataSet* ds = src->dataSet();
    return guarded([&] {
        moveToGridRow(index.row());
        // If leaving the pending row was refused, the value is dropped rather than written into a
        // different row.
        if (index.row() != currentGridRow()) return;
        if (ds->State() == DataSetState::Browse) {
            // Without AutoEdit, a browsing dataset is not put into edit and the value is dropped;
            // guarded still returns true, because nothing was thrown.
            if (!src->AutoEdit) return;
            ds->Edit();
        }
        // A tick box sends Qt::Checked or Qt::Unchecked as an int, which is stored as a bool.
        if (role == Qt::CheckStateRole)
            ds->setCurrentValue(f, value.toInt() == Qt::Checked);
        else if (role == Qt::EditRole)
            ds->setCurrentValue(f, value);
    });
}

void DataSetModel::event(DataEvent ev, int field) {
    DataSet* ds = dataSource() ? src->dataSet() : nullptr;
    switch (ev) {
        case DataEvent::DataSetChange:
            beginResetModel();
            inserting = ds && ds->InsertRow() >= 0;
            endResetModel();
            if (ds && ds->Active()) emit currentRowChanged(currentGridRow());
            break;
        case DataEvent::StateChange:
            // A row being inserted comes into the grid and leaves it again.
            if (!ds || !ds->Active() || (ds->InsertRow() >= 0) != inserting) {
                beginResetModel();
                // inserting records whether the insert row is shown now, for comparison on the
                // next state change.
                inserting = ds && ds->InsertRow() >= 0;
                endResetModel();
                // Sent after the reset so that the grid re-selects the dataset's current row.
                if (ds && ds->Active()) emit currentRowChanged(currentGridRow());
            }
            markIndicator();
            break;
        case DataEvent::RecordChange:
        case DataEvent::FieldChange:
            if (const int r = currentGridRow(); r >= 0) {
                // Every column of the current row is repainted, whichever field changed.
                emit dataChanged(index(r, 0), index(r, columnCount() - 1));
                // Only a record move re-selects the row; a field change leaves the selection
                // alone.
                if (ev == DataEvent::RecordChange) emit currentRowChanged(r);
            }
            markIndicator();
            (void)field;
            break;
    }
}

void DataSetModel::markIndicator() {
    // Every row's header is refreshed, because the indicator may have left any row; an empty grid
    // refreshes none.
    if (const int n = rowCount(); n > 0) emit headerDataChanged(Qt::Vertical, 0, n - 1);
}

// The model is a child of the grid and is deleted with it.
DBGrid::DBGrid(QWidget* parent) : QTableView(parent), gridModel(new DataSetModel(this)) {
    setModel(gridModel);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The vertical header is a narrow fixed strip that holds only the row indicator.
    verticalHeader()->setFixedWidth(14);
    connect(gridModel, &DataSetModel::currentRowChanged, this, &DBGrid::followDataSet);
    // Widths are applied again after every reset, which rebuilds the columns.
    connect(gridModel, &QAbstractItemModel::modelReset, this, &DBGrid::applyWidths);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                // While followDataSet sets the selection itself, moving is true, so following the
                // dataset does not move it again.
                if (!moving && now.isValid()) moveTo(now.row());
            });
}

void DBGrid::moveTo(int gridRow) {
    guarded([&] { gridModel->moveToGridRow(gridRow); });
    // Reads back where the dataset really is; if that equals the requested row, the move
    // succeeded.
    const int held = gridModel->currentGridRow();
    if (held == gridRow) return;
    // Refused: the grid goes back to the row still being edited, also after
    // a mouse press, which sets its selection once this signal is handled.
    followDataSet(held);
    // The queued call runs after the current event has been handled.
    QMetaObject::invokeMethod(
        this, [this] { followDataSet(gridModel->currentGridRow()); }, Qt::QueuedConnection);
}

void DBGrid::setDataSource(DataSource* source) { gridModel->setDataSource(source); }

void DBGrid::setColumns(const QList<GridColumn>& columns) {
    cols = columns;
    gridModel->setColumns(columns);
}

void DBGrid::setOnlyEditable(const QStringList& fieldNames) {
    gridModel->setOnlyEditable(fieldNames);
    // After this, no trigger opens an editor, so only user-checkable tick boxes still take clicks.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void DBGrid::setReadOnly(bool on) {
    gridModel->setReadOnly(on);
    // Turning read-only off brings back double click, the edit key and any typed key as triggers,
    // which also replaces the setting made by setOnlyEditable.
    setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                       : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
}

void DBGrid::applyWidths() {
    // Widths are applied by column position, and only positive widths are applied.
    for (int c = 0; c < cols.size(); ++c)
        if (cols[c].width > 0) setColumnWidth(c, cols[c].width);
}

void DBGrid::followDataSet(int row) {
    moving = true;
    if (row < 0) {
        // -1 means there is no current row, so the current index is cleared.
        selectionModel()->clearCurrentIndex();
    } else {
        // Keeps the column the user was in, or column 0 when there is no current index.
        const QModelIndex i = gridModel->index(row, qMax(0, currentIndex().column()));
        selectionModel()->setCurrentIndex(
            i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(i);
    }
    moving = false;
}

}  // namespace kastrel
