#include "UBuscar.h"

#include "Udm.h"

TFBuscar* FBuscar = nullptr;

TFBuscar::TFBuscar(QWidget* parent) : QDialog(parent), QBuscar(&dm->Conector) {
    setObjectName(QStringLiteral("FBuscar"));
    setWindowTitle(QStringLiteral("Buscar..."));
    resize(661, 357);
}
