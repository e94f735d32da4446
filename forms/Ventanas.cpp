#include "Ventanas.h"

#include "Espera.h"
#include "UAcerca.h"
#include "UBitacora.h"
#include "UBoard.h"
#include "UBuscar.h"
#include "UCatalogos.h"
#include "UElegir.h"
#include "UPrincipal.h"
#include "UReportes.h"
#include "Udm.h"
#include "Upass.h"
#include "Uusuarios.h"

bool crearVentanas() {
    kastrel::mostrarEsperas();
    dm = new Tdm;
    PasswordDlg = new TPasswordDlg;
    if (!dm->Conector.Connected()) return false;
    FPrincipal = new TFPrincipal;
    Form1 = new TForm1;
    FCatalogos = new TFCatalogos;
    FUsuarios = new TFUsuarios;
    FBitacora = new TFBitacora;
    FElegir = new TFElegir;
    Acerca = new TAcerca;
    FBuscar = new TFBuscar;
    GameBoard = new TGameBoard;
    return true;
}

namespace {
template <class T>
void soltar(T*& window) {
    delete window;
    window = nullptr;
}
}  // namespace

void destruirVentanas() {
    soltar(GameBoard);
    soltar(FBuscar);
    soltar(Acerca);
    soltar(FElegir);
    soltar(FBitacora);
    soltar(FUsuarios);
    soltar(FCatalogos);
    soltar(Form1);
    soltar(FPrincipal);
    soltar(PasswordDlg);
    soltar(dm);
}
