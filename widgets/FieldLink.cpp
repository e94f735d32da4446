/*
 * Binds a control to one field of a data source. bind registers a listener that runs the control's
 * refresh callback on source events, and write sends the control's value into the dataset. The
 * weak lifetime handle lets each access check that the source still exists. The busy flag stops a
 * write from refreshing the control with the value it is replacing.
 */
#include "FieldLink.h"

namespace kastrel {

// Unbinding removes the listener, whose lambda holds this.
FieldLink::~FieldLink() { bind(nullptr, QString()); }

void FieldLink::bind(DataSource* source, const QString& fieldName) {
    if (live() && listener) src->removeListener(listener);
    src = source;
    srcLife = src ? src->lifetime() : std::weak_ptr<void>();
    name = fieldName;
    listener = 0;
    if (src)
        listener = src->addListener([this](DataEvent ev, int field) {
            // A rows-only link reacts only to a whole-dataset change; other links skip field
            // changes to any field but their own.
            if (rowsOnly && ev != DataEvent::DataSetChange) return;
            if (ev == DataEvent::FieldChange && field != fieldIndex()) return;
            if (busy) return;
            refresh();
        });
    // Refreshes at once, so the control shows the new binding before any event arrives.
    refresh();
}

int FieldLink::fieldIndex() const {
    DataSet* ds = dataSet();
    if (!ds || !ds->Active() || name.isEmpty()) return -1;
    return ds->FindFieldIndex(name);
}

const FieldDef* FieldLink::def() const {
    const int i = fieldIndex();
    return i < 0 ? nullptr : &dataSet()->fieldDef(i);
}

QVariant FieldLink::value() const {
    const int i = fieldIndex();
    return i < 0 ? QVariant() : dataSet()->currentValue(i);
}

bool FieldLink::canEdit() const {
    DataSet* ds = dataSet();
    if (!ds || !ds->Active() || fieldIndex() < 0) return false;
    return ds->State() != DataSetState::Browse || src->AutoEdit;
}

void FieldLink::write(const QVariant& v) {
    DataSet* ds = dataSet();
    const int i = fieldIndex();
    if (!ds || i < 0) return;
    if (ds->State() == DataSetState::Browse && !src->AutoEdit) return;
    // Busy before the edit starts too: the state change must not put the
    // stored value back into the control over what the user just typed.
    busy = true;
    try {
        if (ds->State() == DataSetState::Browse) ds->Edit();
        ds->setCurrentValue(i, v);
    } catch (...) {
        // On a failed edit or write, the control shows the stored value again before the exception
        // goes on to the caller.
        busy = false;
        refresh();
        throw;
    }
    busy = false;
}

}  // namespace kastrel
