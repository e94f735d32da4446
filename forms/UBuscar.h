#pragma once

#include <QDialog>

#include "DataSet.h"

class QLabel;
class QLineEdit;
class QPushButton;
namespace kastrel {
class DBGrid;
}

// Buscar...: finds an employee by any part of the full name. Ends with 1
// (Aceptar or Enter), 8 (Cancelar) or 2 (close box); Escape does nothing.
// The chosen employee is the current row of QBuscar.
class TFBuscar : public QDialog {
    Q_OBJECT
  public:
    explicit TFBuscar(QWidget* parent = nullptr);

    kastrel::Query QBuscar;
    kastrel::DataSource DSBuscar{&QBuscar};

    QLabel* Label1;
    QLineEdit* txtNombre;
    kastrel::DBGrid* JvDBUltimGrid1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

    void txtNombreChange();
    void FormActivate();

    // The close box gives the toolkit's cancel result.
    void reject() override;

  protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
};

extern TFBuscar* FBuscar;
