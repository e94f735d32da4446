#pragma once

#include <QDialog>

#include "DataSet.h"

class QDateEdit;
class QLabel;
class QPushButton;
namespace kastrel {
class DBGrid;
class DBRichEdit;
class DBText;
}  // namespace kastrel

// Bitácora de Acciones: the action log of one day, read-only.
class TFBitacora : public QDialog {
    Q_OBJECT
  public:
    explicit TFBitacora(QWidget* parent = nullptr);

    kastrel::Query QHistorial;
    kastrel::DataSource DSHistorial{&QHistorial};

    QLabel* Label1;
    QDateEdit* DateTimePicker1;
    QPushButton* BitBtn1;
    kastrel::DBGrid* JvDBUltimGrid1;
    QLabel* Label2;
    kastrel::DBRichEdit* DBRichEdit1;
    QLabel* Label3;
    kastrel::DBText* DBText1;
    QPushButton* BitBtn2;

    void BitBtn1Click();
    void BitBtn2Click();
    void FormClose();

    // Every way out passes here, so the next showing starts empty.
    void done(int r) override;

  protected:
    void showEvent(QShowEvent* e) override;
};

extern TFBitacora* FBitacora;
