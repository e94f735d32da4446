#include "UReportes.h"

#include "Udm.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent) : QDialog(parent), TAreas(&dm->Conector, QStringLiteral("CatAreas")) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Emitir Documento"));
    resize(758, 424);
}
