#include "UElegir.h"

TFElegir* FElegir = nullptr;

TFElegir::TFElegir(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FElegir"));
    setWindowTitle(QStringLiteral("FElegir"));
    resize(808, 446);
}
