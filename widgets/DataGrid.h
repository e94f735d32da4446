#pragma once

#include <QAbstractTableModel>
#include <QTableView>

#include "DataSet.h"

namespace kastrel {

struct GridColumn {
    QString field;
    QString title;   // the field's name when empty
    int width = -1;  // pixels; -1 leaves the view's default
};

// Table model over a dataset: cells are read from the snapshot only when the
// view paints them, so a list of any length costs nothing to show.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit DataSetModel(QObject* parent = nullptr);
    ~DataSetModel() override;
    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return (src && !srcLife.expired()) ? src : nullptr; }
    // Empty list shows every field of the dataset.
    void setColumns(const QList<GridColumn>& columns);
    void setReadOnly(bool on) { readOnly = on; }
    // Read-only but for these fields (empty: every field as setReadOnly says).
    void setOnlyEditable(const QStringList& fieldNames) { onlyEditable = fieldNames; }
    int fieldOf(int column) const;
    // The dataset row a grid row shows (-1: the row being inserted), and the
    // grid row of the current or pending row (-1 when none).
    int dataRowOf(int gridRow) const;
    int currentGridRow() const;
    void moveToGridRow(int gridRow);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  signals:
    void currentRowChanged(int row);

  private:
    void event(DataEvent ev, int field);
    bool editable(int field) const;
    void markIndicator();
    DataSource* src = nullptr;
    std::weak_ptr<void> srcLife;
    int listener = 0;
    QList<GridColumn> cols;
    bool readOnly = false;
    QStringList onlyEditable;
    bool inserting = false;
};

// Grid bound to a data source; the selected row is the dataset's current row.
class DBGrid : public QTableView {
    Q_OBJECT
  public:
    explicit DBGrid(QWidget* parent = nullptr);
    void setDataSource(DataSource* source);
    void setColumns(const QList<GridColumn>& columns);
    void setReadOnly(bool on);
    // Every column read-only but these (a tick box stays clickable).
    void setOnlyEditable(const QStringList& fieldNames);
    DataSetModel* dataModel() const { return gridModel; }

  private:
    void moveTo(int gridRow);
    void followDataSet(int row);
    void applyWidths();
    DataSetModel* gridModel;
    QList<GridColumn> cols;
    bool moving = false;
};

}  // namespace kastrel
