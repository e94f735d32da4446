#pragma once

#include <QWidget>

#include "DataSet.h"

class TFPrincipal : public QWidget {
    Q_OBJECT
public:
    explicit TFPrincipal(QWidget* parent = nullptr);

    kastrel::Table TEmpleados;

protected:
    void closeEvent(QCloseEvent* e) override;
};

extern TFPrincipal* FPrincipal;
