#pragma once

#include <QDialog>

#include "DataSet.h"

// Buscar...
class TFBuscar : public QDialog {
    Q_OBJECT
public:
    explicit TFBuscar(QWidget* parent = nullptr);

    kastrel::Query QBuscar;
};

extern TFBuscar* FBuscar;
