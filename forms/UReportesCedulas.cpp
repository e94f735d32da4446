// Issue of the evaluation forms and the blank form.

#include "UReportes.h"

void TForm1::BitBtn1Click() {}

void TForm1::SpeedButton3Click() {}
