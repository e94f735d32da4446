#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

// "Acerca de...": who made the program. A key pressed with Shift, Ctrl and Alt held
// arms it for the rest of the run; then a click on the emblem opens the game.
class TAcerca : public QDialog {
    Q_OBJECT

  public:
    explicit TAcerca(QWidget* parent = nullptr);

    // 0 while locked, 1 once armed; never goes back.
    int Tag() const { return tag; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    void FormKeyDown(const QKeyEvent* e);
    void Image2Click();

    QLabel* Image1;
    QFrame* Panel1;
    QLabel* Image2;
    QLabel* Label1;
    QLabel* Label2;
    QPushButton* OKButton;
    int tag = 0;
};

extern TAcerca* Acerca;
