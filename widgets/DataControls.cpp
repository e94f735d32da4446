/*
 * Data-aware widgets that each keep a link to one field of a data source. The link calls the
 * widget's refresh whenever the value to show changes; a user's edit is written back through
 * link.write only when link.canEdit allows it, otherwise the widget puts the stored value back.
 * Handlers run inside guarded. DBLookupComboBox keeps a second link, listLink, to the source whose
 * rows fill its list: rebuild refills the model, then refresh selects the row whose key equals the
 * linked field, or, unbound, the row it had before.
 */
#include "DataControls.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>

#include "Messages.h"

namespace kastrel {

namespace {
QString shownText(const QVariant& v) {
    // Invalid and null values both show as empty text.
    return (!v.isValid() || v.isNull()) ? QString() : v.toString();
}
}  // namespace

// ---- DBEdit ----------------------------------------------------------------

QValidator::State UpperValidator::validate(QString& input, int&) const {
    // Uppercases in place and accepts every input, so no keystroke is refused.
    input = input.toUpper();
    return Acceptable;
}

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent), link([this] { refresh(); }) {
    // textEdited is emitted only for the user's typing, so the setText in refresh never writes the
    // value back.
    connect(this, &QLineEdit::textEdited, this,
            [this](const QString& t) { guarded([&] { typed(t); }); });
}

void DBEdit::setUpperCase(bool on) {
    upper = on;
    // Turning it off removes the validator; the one created is owned by this widget.
    setValidator(on ? new UpperValidator(this) : nullptr);
}

void DBEdit::refresh() {
    const FieldDef* d = link.def();
    // Text fields limit input to their size; any other field gets 32767, QLineEdit's default
    // maximum.
    setMaxLength(d && d->type == FieldType::Text && d->size > 0 ? d->size : 32767);
    const QString t = shownText(link.value());
    // Set only when it differs, so the echo of a value just typed does not move the cursor to the
    // end.
    if (t != text()) setText(t);
    // With no field definition the box is read-only.
    setReadOnly(d == nullptr);
}

void DBEdit::typed(const QString& t) {
    // A refused edit puts the stored value back.
    if (!link.canEdit()) {
        refresh();
        return;
    }
    link.write(t);
}

// ---- DBCheckBox --------------------------------------------------------------

DBCheckBox::DBCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent), link([this] { refresh(); }) {
    connect(this, &QCheckBox::clicked, this, [this](bool on) {
        guarded([&] {
            if (!link.canEdit()) {
                refresh();
                return;
            }
            link.write(on);
        });
    });
}

void DBCheckBox::refresh() {
    // Signals are blocked while the stored value is shown, so showing it is not taken as a click.
    const QSignalBlocker b(this);
    setChecked(link.value().toBool());
}

// ---- DBLookupComboBox ------------------------------------------------------

DBLookupComboBox::DBLookupComboBox(QWidget* parent)
    : QComboBox(parent), link([this] { refresh(); }), listLink([this] { rebuild(); }, true) {
    setModel(new QStandardItemModel(this));
    connect(this, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { guarded([&] { chosen(i); }); });
}

void DBLookupComboBox::setListSource(DataSource* source, const QString& keyField,
                                     const QStringList& listFields) {
    key = keyField;
    shown = listFields;
    // More than one shown field gets a tree view with one column per field; a single field keeps
    // the default list.
    if (shown.size() > 1) {
        auto* view = new QTreeView(this);
        view->setRootIsDecorated(false);
        view->setAllColumnsShowFocus(true);
        view->header()->setStretchLastSection(true);
        view->setHeaderHidden(true);
        setView(view);
    }
    // key and shown are set before binding because rebuild, called by listLink, reads them.
    listLink.bind(source, keyField);
}

void DBLookupComboBox::rebuild() {
    auto* m = static_cast<QStandardItemModel*>(model());
    // Unbound, the choice is the box's own state: closing and reopening the
    // list keeps it.
    if (!link.source() && count() > 0) unboundKey = keyValue();
    // While filling, refresh returns at once, so clearing and refilling the model does not select
    // rows on the way.
    filling = true;
    m->clear();
    m->setColumnCount(qMax(1, int(shown.size())));
    DataSet* ds = listLink.dataSet();
    if (ds && ds->Active()) {
        // A missing key field leaves each item's key invalid; a missing shown field shows an empty
        // text.
        const int k = ds->FindFieldIndex(key);
        std::vector<int> cols;
        for (const QString& f : shown) cols.push_back(ds->FindFieldIndex(f));
        for (int r = 0; r < ds->RecordCount(); ++r) {
            QList<QStandardItem*> row;
            for (size_t c = 0; c < cols.size(); ++c) {
                auto* item =
                    new QStandardItem(cols[c] < 0 ? QString() : shownText(ds->value(r, cols[c])));
                // The key is stored under Qt::UserRole on the first column, which is the one
                // itemData reads.
                if (c == 0) item->setData(k < 0 ? QVariant() : ds->value(r, k), Qt::UserRole);
                row << item;
            }
            m->appendRow(row);
        }
    }
    filling = false;
    if (link.source()) {
        refresh();
    } else {
        int found = -1;
        // unboundKey is matched by QVariant equality; no match leaves index -1, no selection.
        for (int i = 0; unboundKey.isValid() && i < count() && found < 0; ++i)
            if (itemData(i, Qt::UserRole) == unboundKey) found = i;
        setCurrentIndex(found);
    }
    if (auto* tree = qobject_cast<QTreeView*>(view()))
        for (int c = 0; c < m->columnCount(); ++c) tree->resizeColumnToContents(c);
}

void DBLookupComboBox::refresh() {
    if (filling) return;
    const QVariant v = link.value();
    int found = -1;
    // Keys are compared as text, so a list key 5 matches a field holding 5 or "5"; a null field
    // selects nothing.
    if (v.isValid() && !v.isNull())
        for (int i = 0; i < count(); ++i)
            if (itemData(i, Qt::UserRole).toString() == v.toString()) {
                found = i;
                break;
            }
    const QSignalBlocker b(this);
    setCurrentIndex(found);
    setEnabled(true);
}

QVariant DBLookupComboBox::keyValue() const {
    return currentIndex() < 0 ? QVariant() : itemData(currentIndex(), Qt::UserRole);
}

void DBLookupComboBox::chosen(int index) {
    // An index of -1 writes an invalid QVariant as the key.
    const QVariant k = index < 0 ? QVariant() : itemData(index, Qt::UserRole);
    if (link.source()) {
        if (!link.canEdit()) {
            refresh();
            return;
        }
        link.write(k);
    } else if (DataSet* ds = listLink.dataSet(); ds && ds->Active() && k.isValid()) {
        ds->Locate(key, k);
    }
}

void DBLookupComboBox::showPopup() {
    if (auto* tree = qobject_cast<QTreeView*>(view())) {
        int w = 0;
        // Each column gets 8 extra pixels; the popup is never narrower than the box.
        for (int c = 0; c < model()->columnCount(); ++c) w += tree->columnWidth(c) + 8;
        view()->setMinimumWidth(qMax(width(), w));
    }
    QComboBox::showPopup();
}

void DBLookupComboBox::hidePopup() {
    QComboBox::hidePopup();
    // OnCloseUp runs after the list has closed.
    if (OnCloseUp) guarded(OnCloseUp);
}

// ---- DBComboBox ----------------------------------------------------------------

DBComboBox::DBComboBox(QWidget* parent) : QComboBox(parent), link([this] { refresh(); }) {
    setEditable(true);
    // NoInsert: typed text never becomes a list item.
    setInsertPolicy(QComboBox::NoInsert);
    connect(lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& t) { guarded([&] { typed(t); }); });
    // Choosing from the list is written the same way as typing its text.
    connect(this, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { guarded([&] { typed(itemText(i)); }); });
}

void DBComboBox::refresh() {
    // Skipped while typed rewrites the line in upper case.
    if (filling) return;
    const QString t = shownText(link.value());
    if (t != currentText()) {
        const QSignalBlocker b(this);
        setEditText(t);
    }
}

void DBComboBox::typed(const QString& text) {
    QString t = text;
    // With upper on, "ana" with the cursor at 3 is rewritten as "ANA" with the cursor back at 3.
    if (upper && t != t.toUpper()) {
        t = t.toUpper();
        const int pos = lineEdit()->cursorPosition();
        filling = true;
        lineEdit()->setText(t);
        lineEdit()->setCursorPosition(pos);
        filling = false;
    }
    if (!link.canEdit()) {
        refresh();
        return;
    }
    link.write(t);
}

// ---- DBRichEdit / DBText ---------------------------------------------------------

DBRichEdit::DBRichEdit(QWidget* parent)
    : QTextEdit(parent), link([this] { setPlainText(shownText(link.value())); }) {
    // Display only: the link just shows the value, and nothing written here goes back to the
    // field.
    setReadOnly(true);
}

DBText::DBText(QWidget* parent)
    : QLabel(parent), link([this] { setText(shownText(link.value())); }) {}

}  // namespace kastrel
