/*
 * Declares the login dialog with its controls, which crearControles sets, and its handlers.
 * closeEvent and reject are overridden so that closing the login, by any route, ends the program.
 */
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
namespace kastrel {
class DBLookupComboBox;
}

// The login: the program's main window. Creating it opens the database.
class TPasswordDlg : public QDialog {
    Q_OBJECT
  public:
    explicit TPasswordDlg(QWidget* parent = nullptr);
    ~TPasswordDlg() override;

    QLabel* Label2;
    kastrel::DBLookupComboBox* DBLookupComboBox1;
    QLabel* Label1;
    QLineEdit* Password;
    QPushButton* BitBtn1;
    QPushButton* CancelBtn;
    QLabel* Image1;

    void BitBtn1Click();
    void CancelBtnClick();
    void DBLookupComboBox1CloseUp();

  protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

  private:
    void crearControles();
    void colocarControles();
};

// Set by crearLogin, freed by destruirVentanas.
extern TPasswordDlg* PasswordDlg;
