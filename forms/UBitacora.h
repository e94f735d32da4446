#pragma once

#include <QDialog>

// Bitácora de Acciones
class TFBitacora : public QDialog {
    Q_OBJECT
public:
    explicit TFBitacora(QWidget* parent = nullptr);
};

extern TFBitacora* FBitacora;
