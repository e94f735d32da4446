#pragma once

#include <QDialog>

// Buscar...
class TFBuscar : public QDialog {
    Q_OBJECT
public:
    explicit TFBuscar(QWidget* parent = nullptr);
};

extern TFBuscar* FBuscar;
