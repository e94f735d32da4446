#pragma once

#include <QDateEdit>

namespace kastrel {

// Date box that edits as the desktop's date picker does: a click selects the
// whole day, month or year, so typed digits replace it, and the year is shown
// whole (a two-digit year reads as 19xx while it is typed).
class CajaFecha : public QDateEdit {
    Q_OBJECT
  public:
    explicit CajaFecha(const QDate& date, QWidget* parent = nullptr);

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
};

}  // namespace kastrel
