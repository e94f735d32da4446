#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kastrel {

// What the report engine reads: a fixed list of records with named fields.
// The issue screen hands its candidate query over through this seam, so the
// engine never depends on the data layer.
class ReportDataset {
  public:
    virtual ~ReportDataset() = default;
    virtual int recordCount() const = 0;
    // record is 0-based, field names ignore letter case; a null value or an
    // unknown field gives an invalid QVariant.
    virtual QVariant value(int record, const QString& field) const = 0;
};

// Rows held in memory: for tests, the command-line tool and small lists.
class MemoryReportDataset : public ReportDataset {
  public:
    MemoryReportDataset() = default;
    explicit MemoryReportDataset(QStringList columns, QList<QVariantList> rows = {})
        : columns_(std::move(columns)), rows_(std::move(rows)) {}

    void setColumns(const QStringList& columns) { columns_ = columns; }
    void addRow(const QVariantList& row) { rows_.append(row); }
    const QStringList& columns() const { return columns_; }

    int recordCount() const override { return int(rows_.size()); }
    QVariant value(int record, const QString& field) const override {
        if (record < 0 || record >= rows_.size()) return {};
        for (int c = 0; c < columns_.size(); ++c)
            if (columns_[c].compare(field, Qt::CaseInsensitive) == 0)
                return c < rows_[record].size() ? rows_[record][c] : QVariant();
        return {};
    }

  private:
    QStringList columns_;
    QList<QVariantList> rows_;
};

}  // namespace kastrel
