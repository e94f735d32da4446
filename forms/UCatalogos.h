#pragma once

#include <QDialog>

// Catálogos
class TFCatalogos : public QDialog {
    Q_OBJECT
public:
    explicit TFCatalogos(QWidget* parent = nullptr);
};

extern TFCatalogos* FCatalogos;
