#pragma once

#include <QDialog>

// FElegir
class TFElegir : public QDialog {
    Q_OBJECT
public:
    explicit TFElegir(QWidget* parent = nullptr);
};

extern TFElegir* FElegir;
