#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QValidator>

#include "FieldLink.h"

namespace kastrel {

// Turns every typed letter into its capital as it is typed; also for plain
// edit boxes.
class UpperValidator : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// Edit box bound to a field: length limit from the field's size, optional
// capitals, optional password character.
class DBEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit DBEdit(QWidget* parent = nullptr);
    void setDataSource(DataSource* source, const QString& field) { link.bind(source, field); }
    void setUpperCase(bool on);
    bool upperCase() const { return upper; }
    FieldLink& fieldLink() { return link; }

  private:
    void refresh();
    void typed(const QString& text);
    FieldLink link;
    bool upper = false;
};

class DBCheckBox : public QCheckBox {
    Q_OBJECT
  public:
    explicit DBCheckBox(const QString& text, QWidget* parent = nullptr);
    void setDataSource(DataSource* source, const QString& field) { link.bind(source, field); }

  private:
    void refresh();
    FieldLink link;
};

// Drop-down list of the rows of a list source, keyed by keyField and showing
// one or more list fields. Bound to a data field it writes the chosen key
// there; unbound, choosing a row makes it the current row of the list.
class DBLookupComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit DBLookupComboBox(QWidget* parent = nullptr);
    void setDataSource(DataSource* source, const QString& field) { link.bind(source, field); }
    void setListSource(DataSource* source, const QString& keyField, const QStringList& listFields);
    QVariant keyValue() const;
    // Runs when the list closes, whether or not a row was chosen.
    std::function<void()> OnCloseUp;
    void hidePopup() override;
    void showPopup() override;

  private:
    void rebuild();
    void refresh();
    void chosen(int index);
    FieldLink link;
    FieldLink listLink;
    QString key;
    QStringList shown;
    bool filling = false;
    QVariant unboundKey;  // the choice while the list is closed
};

// Editable combo whose text is the field's value; any typed text is taken.
class DBComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit DBComboBox(QWidget* parent = nullptr);
    void setDataSource(DataSource* source, const QString& field) { link.bind(source, field); }
    void setUpperCase(bool on) { upper = on; }

  private:
    void refresh();
    void typed(const QString& text);
    FieldLink link;
    bool upper = false;
    bool filling = false;
};

// Read-only long text of a field.
class DBRichEdit : public QTextEdit {
    Q_OBJECT
  public:
    explicit DBRichEdit(QWidget* parent = nullptr);
    void setDataSource(DataSource* source, const QString& field) { link.bind(source, field); }

  private:
    FieldLink link;
};

// Text display of a field.
class DBText : public QLabel {
    Q_OBJECT
  public:
    explicit DBText(QWidget* parent = nullptr);
    void setDataSource(DataSource* source, const QString& field) { link.bind(source, field); }

  private:
    FieldLink link;
};

}  // namespace kastrel
