#pragma once

// Writes a table to an .xlsx workbook of one sheet: row 1 the titles, then
// every row. Knows nothing of datasets; the caller adapts its rows.

#include <QString>
#include <QVariant>
#include <functional>
#include <stdexcept>

namespace kastrel {

// The rows to write. A value's type picks the cell: a number becomes a
// number, a bool the spreadsheet's TRUE/FALSE, a null an empty cell and
// anything else text.
struct SheetSource {
    virtual ~SheetSource() = default;
    virtual int columnCount() const = 0;
    virtual QString title(int column) const = 0;
    virtual int rowCount() const = 0;
    virtual QVariant value(int row, int column) const = 0;
};

// The rows to write, handed over one at a time and never held whole: for a
// result read straight from the database.
struct SheetStream {
    virtual ~SheetStream() = default;
    virtual int columnCount() const = 0;
    virtual QString title(int column) const = 0;
    // The next row's values in `row`; false when there are no more.
    virtual bool next(QVariantList &row) = 0;
};

// Called now and then with the rows written so far; returning false cancels.
// The total is -1 while a stream's length is not known.
using ExportProgress = std::function<bool(int done, int total)>;

// A failed export, with a Spanish text for the user.
class ExportError : public std::runtime_error {
  public:
    explicit ExportError(const QString &message)
        : std::runtime_error(message.toStdString()), text(message) {}
    QString message() const { return text; }

  private:
    QString text;
};

// Writes the workbook to `path`, replacing a file already there only once the
// new one is complete: on failure or cancel whatever was at `path` is left as
// it was. Returns false when cancelled; throws ExportError on failure.
// Exceptions thrown by the source pass through after the same clean-up.
bool exportXlsx(const QString &path, const SheetSource &source,
                const ExportProgress &progress = {});
bool exportXlsx(const QString &path, SheetStream &rows, const ExportProgress &progress = {});

}  // namespace kastrel
