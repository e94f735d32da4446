#pragma once

#include <QDialog>

#include "DataSet.h"

// Emitir Documento
class TForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    kastrel::Table TAreas;
};

extern TForm1* Form1;
