#include "UCatalogos.h"

TFCatalogos* FCatalogos = nullptr;

TFCatalogos::TFCatalogos(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FCatalogos"));
    setWindowTitle(QStringLiteral("Catálogos"));
    resize(704, 351);
}

void TFCatalogos::prepararAreas() {}

void TFCatalogos::prepararPuestos() {}
