#pragma once

#include <QDialog>

// Catálogos
class TFCatalogos : public QDialog {
    Q_OBJECT
public:
    explicit TFCatalogos(QWidget* parent = nullptr);

    // Set the screen up for one catalogue before showing it.
    void prepararAreas();
    void prepararPuestos();
};

extern TFCatalogos* FCatalogos;
