#pragma once

#include <QString>
#include <functional>

#include "DataSet.h"

namespace kastrel {

// The binding of one data-aware control to a field of a data source: keeps
// the control in step with the current row and turns the user's change into
// a field write, putting a browsing dataset into edit first.
class FieldLink {
  public:
    // A link that only follows the rows (a list's source) ignores moves and
    // field changes.
    explicit FieldLink(std::function<void()> refresh, bool rowsOnly = false)
        : refresh(std::move(refresh)), rowsOnly(rowsOnly) {}
    ~FieldLink();
    FieldLink(const FieldLink&) = delete;
    FieldLink& operator=(const FieldLink&) = delete;

    void bind(DataSource* source, const QString& fieldName);
    DataSource* source() const { return live() ? src : nullptr; }
    QString fieldName() const { return name; }
    DataSet* dataSet() const { return live() ? src->dataSet() : nullptr; }
    // The bound field when the dataset is open and has it; -1 otherwise.
    int fieldIndex() const;
    QVariant value() const;
    const FieldDef* def() const;

    // Puts a browsing dataset into edit (when the source allows it) and
    // writes the value; throws what the dataset throws.
    void write(const QVariant& v);
    bool writing() const { return busy; }
    bool canEdit() const;

  private:
    bool live() const { return src && !srcLife.expired(); }
    std::function<void()> refresh;
    DataSource* src = nullptr;
    std::weak_ptr<void> srcLife;
    QString name;
    int listener = 0;
    bool busy = false;
    bool rowsOnly = false;
};

}  // namespace kastrel
