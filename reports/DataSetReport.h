#pragma once

#include "DataSet.h"
#include "ReportDataset.h"

namespace kastrel {

// The report engine's view of an open dataset: every field under its own
// name, read from the snapshot without moving the current row.
class DataSetReport : public ReportDataset {
  public:
    explicit DataSetReport(const DataSet& ds) : ds(ds) {}
    int recordCount() const override { return ds.Active() ? ds.RecordCount() : 0; }
    QVariant value(int record, const QString& field) const override {
        const int f = ds.FindFieldIndex(field);
        return f < 0 ? QVariant() : ds.value(record, f);
    }

  private:
    const DataSet& ds;
};

}  // namespace kastrel
