#include "UBitacora.h"

TFBitacora* FBitacora = nullptr;

TFBitacora::TFBitacora(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FBitacora"));
    setWindowTitle(QStringLiteral("Bitácora de Acciones"));
    resize(664, 425);
}
