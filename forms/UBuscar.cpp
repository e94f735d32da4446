#include "UBuscar.h"

TFBuscar* FBuscar = nullptr;

TFBuscar::TFBuscar(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FBuscar"));
    setWindowTitle(QStringLiteral("Buscar..."));
    resize(661, 357);
}
