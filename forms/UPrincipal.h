#pragma once

#include <QWidget>

class TFPrincipal : public QWidget {
    Q_OBJECT
public:
    explicit TFPrincipal(QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* e) override;
};

extern TFPrincipal* FPrincipal;
