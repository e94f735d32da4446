#pragma once

#include <QDialog>

#include "DataSet.h"

class QLabel;
class QLineEdit;
class QPushButton;
namespace kastrel {
class DBGrid;
}

// FElegir: marks a batch among the issue screen's candidates and narrows the
// candidate list to it.
class TFElegir : public QDialog {
    Q_OBJECT
  public:
    explicit TFElegir(QWidget* parent = nullptr);

    // Holds the copy of the candidate statement the issue screen hands over.
    kastrel::Query QElegir;
    kastrel::DataSource DSElegir{&QElegir};

    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* BitBtn3;
    QPushButton* BitBtn4;
    kastrel::DBGrid* JvDBUltimGrid1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

    void Edit1Change();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn1Click();
    void BitBtn2Click();

    // A tick still pending when the screen closes is stored too.
    void done(int r) override;

  private:
    void marcarTodos(bool elegido);
};

extern TFElegir* FElegir;
