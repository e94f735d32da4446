#include "DataGrid.h"

#include <QHeaderView>

#include "Messages.h"

namespace kastrel {

DataSetModel::DataSetModel(QObject* parent) : QAbstractTableModel(parent) {}
// No reset on the way out: the view that would hear it is already half gone.
DataSetModel::~DataSetModel() {
    if (dataSource() && listener) src->removeListener(listener);
}

void DataSetModel::setDataSource(DataSource* source) {
    if (dataSource() && listener) src->removeListener(listener);
    src = source;
    srcLife = src ? src->lifetime() : std::weak_ptr<void>();
    listener = src ? src->addListener([this](DataEvent ev, int f) { event(ev, f); }) : 0;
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
    if (cols.isEmpty()) return column < ds->FieldCount() ? column : -1;
    return column < cols.size() ? ds->FindFieldIndex(cols[column].field) : -1;
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    DataSet* ds = dataSource() ? src->dataSet() : nullptr;
    return (parent.isValid() || !ds || !ds->Active()) ? 0 : ds->RecordCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    if (!cols.isEmpty()) return int(cols.size());
    DataSet* ds = dataSource() ? src->dataSet() : nullptr;
    return (ds && ds->Active()) ? ds->FieldCount() : 0;
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    const int f = fieldOf(index.column());
    if (f < 0) return QVariant();
    DataSet* ds = src->dataSet();
    const FieldDef& d = ds->fieldDef(f);
    if (d.type == FieldType::Boolean) {
        if (role == Qt::CheckStateRole)
            return ds->value(index.row(), f).toBool() ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole) return QVariant();
    const QVariant v = ds->value(index.row(), f);
    if (!v.isValid() || v.isNull()) return QString();
    if (d.type == FieldType::DateTime) {
        const QDateTime t = v.toDateTime();
        return t.time() == QTime(0, 0) ? t.date().toString(QStringLiteral("dd/MM/yyyy"))
                                       : t.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    return v;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
    if (!cols.isEmpty() && section < cols.size())
        return cols[section].title.isEmpty() ? cols[section].field : cols[section].title;
    const int f = fieldOf(section);
    return f < 0 ? QVariant() : src->dataSet()->fieldDef(f).name;
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int f = fieldOf(index.column());
    if (readOnly || f < 0) return fl;
    const FieldDef& d = src->dataSet()->fieldDef(f);
    if (d.lookup) return fl;
    if (d.type == FieldType::Boolean) return fl | Qt::ItemIsUserCheckable;
    return fl | Qt::ItemIsEditable;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const int f = fieldOf(index.column());
    if (readOnly || f < 0) return false;
    DataSet* ds = src->dataSet();
    return guarded([&] {
        if (ds->RecNo() != index.row() + 1) ds->setRecNo(index.row() + 1);
        if (ds->State() == DataSetState::Browse) {
            if (!src->AutoEdit) return;
            ds->Edit();
        }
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
            endResetModel();
            if (ds && ds->Active()) emit currentRowChanged(ds->RecNo() - 1);
            break;
        case DataEvent::StateChange:
            if (ds && !ds->Active()) {
                beginResetModel();
                endResetModel();
            }
            break;
        case DataEvent::RecordChange:
        case DataEvent::FieldChange:
            if (ds && ds->Active() && ds->RecNo() > 0) {
                const int r = ds->RecNo() - 1;
                emit dataChanged(index(r, 0), index(r, columnCount() - 1));
                if (ev == DataEvent::RecordChange) emit currentRowChanged(r);
            }
            (void)field;
            break;
    }
}

DBGrid::DBGrid(QWidget* parent) : QTableView(parent), gridModel(new DataSetModel(this)) {
    setModel(gridModel);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setFixedWidth(14);
    connect(gridModel, &DataSetModel::currentRowChanged, this, &DBGrid::followDataSet);
    connect(gridModel, &QAbstractItemModel::modelReset, this, &DBGrid::applyWidths);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                if (moving || !now.isValid()) return;
                DataSource* s = gridModel->dataSource();
                DataSet* ds = s ? s->dataSet() : nullptr;
                if (!ds || !ds->Active() || ds->RecNo() == now.row() + 1) return;
                guarded([&] { ds->setRecNo(now.row() + 1); });
                if (ds->RecNo() != now.row() + 1) followDataSet(ds->RecNo() - 1);
            });
}

void DBGrid::setDataSource(DataSource* source) { gridModel->setDataSource(source); }

void DBGrid::setColumns(const QList<GridColumn>& columns) {
    cols = columns;
    gridModel->setColumns(columns);
}

void DBGrid::setReadOnly(bool on) {
    gridModel->setReadOnly(on);
    setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                       : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
}

void DBGrid::applyWidths() {
    for (int c = 0; c < cols.size(); ++c)
        if (cols[c].width > 0) setColumnWidth(c, cols[c].width);
}

void DBGrid::followDataSet(int row) {
    moving = true;
    if (row < 0) {
        selectionModel()->clearCurrentIndex();
    } else {
        const QModelIndex i = gridModel->index(row, qMax(0, currentIndex().column()));
        selectionModel()->setCurrentIndex(
            i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(i);
    }
    moving = false;
}

}  // namespace kastrel
