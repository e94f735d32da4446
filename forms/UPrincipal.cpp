#include "UPrincipal.h"

#include <QApplication>
#include <QCloseEvent>

#include "Udm.h"

TFPrincipal* FPrincipal = nullptr;

TFPrincipal::TFPrincipal(QWidget* parent)
    : QWidget(parent), TEmpleados(&dm->Conector, QStringLiteral("Empleados")) {
    setObjectName(QStringLiteral("FPrincipal"));
    setWindowTitle(QStringLiteral("Control de Datos de los Empleados"));
    resize(774, 408);
}

// After the login the hidden login dialog is still the main window, so this
// screen ends the program itself.
void TFPrincipal::closeEvent(QCloseEvent* e) {
    e->accept();
    QCoreApplication::quit();
}
