#pragma once

#include <QDialog>

// Control de Usuarios del Sistema
class TFUsuarios : public QDialog {
    Q_OBJECT
public:
    explicit TFUsuarios(QWidget* parent = nullptr);
};

extern TFUsuarios* FUsuarios;
