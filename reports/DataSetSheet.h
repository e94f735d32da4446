#pragma once

// The rows of a dataset as a sheet to export: the screen and kastrel-admin
// write the candidate list through the same adapter.

#include <QStringList>
#include <vector>

#include "DataSet.h"
#include "QueryCursor.h"
#include "XlsxExport.h"

namespace kastrel {

// Reads the snapshot directly, so exporting never moves the current row. The
// dataset must stay open and unchanged while the export runs.
class DataSetSheet : public SheetSource {
  public:
    // `fields` lists the columns in sheet order, each titled with its name;
    // empty means every field of the dataset in its own order. Throws
    // DatabaseError for a closed dataset or a field it does not have.
    explicit DataSetSheet(const DataSet &dataSet, const QStringList &fields = {});

    int columnCount() const override { return int(columns.size()); }
    QString title(int column) const override { return titles.at(column); }
    int rowCount() const override { return set.RecordCount(); }
    QVariant value(int row, int column) const override;

  private:
    const DataSet &set;
    std::vector<int> columns;  // field index per sheet column
    QStringList titles;
};

// The same columns read from the statement row by row, never held whole:
// the path of kastrel-admin, whose list can be the whole register.
class QuerySheetStream : public SheetStream {
  public:
    // Throws DatabaseError when the statement fails or lacks a field.
    QuerySheetStream(Connection &conn, const QString &statement, const QStringList &fields);

    int columnCount() const override { return int(columns.size()); }
    QString title(int column) const override { return titles.at(column); }
    bool next(QVariantList &row) override;
    int rowsRead() const { return rows; }

  private:
    QueryCursor cursor;
    std::vector<int> columns;
    QStringList titles;
    int rows = 0;
};

}  // namespace kastrel
