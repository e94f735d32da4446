#pragma once

#include <QWidget>

#include "BitacoraEmpleados.h"
#include "DataSet.h"

class QAbstractButton;
class QLabel;
class QPushButton;
class QToolButton;
namespace kastrel {
class DBCheckBox;
class DBEdit;
class DBLookupComboBox;
class NavBar;
}  // namespace kastrel

// Control de Datos de los Empleados: the staff register, one employee at a
// time, and the hub that opens every other screen after the login.
class TFPrincipal : public QWidget {
    Q_OBJECT
  public:
    explicit TFPrincipal(QWidget* parent = nullptr);

    kastrel::Table TEmpleados;
    kastrel::DataSource DSEmpleados{&TEmpleados};
    // The two catalogues in name order, for the lists and the lookup texts.
    kastrel::Query TAreas;
    kastrel::DataSource DSAreas{&TAreas};
    kastrel::Query TPuestos;
    kastrel::DataSource DSPuestos{&TPuestos};
    kastrel::Table THistorial;

    kastrel::NavBar* Panel1;
    QPushButton* BitBtn4;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    kastrel::DBEdit* DBEdit1;
    kastrel::DBEdit* DBEdit2;
    kastrel::DBEdit* DBEdit3;
    QLabel* Label4;
    QToolButton* SpeedButton1;
    kastrel::DBLookupComboBox* DBLookupComboBox1;
    QLabel* Label5;
    QToolButton* SpeedButton2;
    kastrel::DBLookupComboBox* DBLookupComboBox2;
    kastrel::DBCheckBox* DBCheckBox1;
    kastrel::DBCheckBox* DBCheckBox2;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    QToolButton* SpeedButton3;
    QPushButton* BitBtn1;

    void btnPrimeroClick(QAbstractButton* Sender);
    void DSEmpleadosStateChange();
    void BitBtn4Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void BitBtn1Click();

    void TEmpleadosBeforePost();
    void TEmpleadosAfterPost();
    void TEmpleadosBeforeDelete();
    void TEmpleadosAfterDelete();

    // The change-log snapshot (estado, Nombre, Direccion, Puesto, Esjefe).
    const BitacoraEmpleados& bitacora() const { return log; }

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    void FormCreate();
    void crearControles();
    void colocarControles();
    BitacoraEmpleados log;
};

extern TFPrincipal* FPrincipal;
