#pragma once

#include <QDialog>

#include "DataSet.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
namespace kastrel {
class DBEdit;
class DBGrid;
class NavBar;
}  // namespace kastrel

// Control de Usuarios del Sistema. Its own user table: the data module's,
// whose current row is the logged-in user, is never moved from here.
class TFUsuarios : public QDialog {
    Q_OBJECT
  public:
    explicit TFUsuarios(QWidget* parent = nullptr);

    kastrel::Table TUsuarios;
    kastrel::DataSource DSUsuarios{&TUsuarios};

    kastrel::NavBar* Panel1;
    QLabel* Label1;
    kastrel::DBEdit* DBEdit2;
    QLabel* Label2;
    kastrel::DBEdit* DBEdit1;
    QLabel* Label3;
    QLineEdit* Edit1;
    kastrel::DBGrid* DBGrid1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

    void FormCreate();
    void TUsuariosAfterScroll(kastrel::DataSet& DataSet);
    void TUsuariosBeforePost(kastrel::DataSet& DataSet);
    void btnPrimeroClick(QToolButton* Sender);
    void DSUsuariosStateChange();
    void BitBtn1Click();
    void BitBtn2Click();
};

extern TFUsuarios* FUsuarios;
