#include "Uusuarios.h"

TFUsuarios* FUsuarios = nullptr;

TFUsuarios::TFUsuarios(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FUsuarios"));
    setWindowTitle(QStringLiteral("Control de Usuarios del Sistema"));
    resize(759, 438);
}
