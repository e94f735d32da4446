#pragma once

#include <QDialog>

#include "DataSet.h"

class QLabel;
class QPushButton;
class QToolButton;
namespace kastrel {
class DBComboBox;
class DBEdit;
class DBGrid;
class NavBar;
}  // namespace kastrel

// Catálogos: one screen and one table for both catalogues; the employee
// screen chooses the catalogue just before showing it.
class TFCatalogos : public QDialog {
    Q_OBJECT
  public:
    explicit TFCatalogos(QWidget* parent = nullptr);

    // Set the screen up for one catalogue before showing it.
    void prepararAreas();
    void prepararPuestos();

    kastrel::Table Tcomodin;
    kastrel::DataSource DSComodin{&Tcomodin};

    kastrel::NavBar* Panel1;
    QLabel* Label1;
    kastrel::DBEdit* DBEdit1;
    QLabel* Label2;
    kastrel::DBEdit* DBEdit2;
    kastrel::DBComboBox* DBComboBox1;
    QLabel* Label3;
    kastrel::DBEdit* DBEdit3;
    kastrel::DBGrid* DBGrid1;
    QPushButton* BitBtn1;

    void btnPrimeroClick(QToolButton* Sender);
    void DSComodinStateChange();
    void BitBtn1Click();

  private:
    void rotular(QLabel* label, const QString& caption);
    void ajustarColumnas();
};

extern TFCatalogos* FCatalogos;
