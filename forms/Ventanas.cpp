/*
 * Creates, shows and frees the program's global windows. crearLogin makes the data module and the
 * login, whose construction opens the database. crearPantallas then makes the other screens, only
 * once. mostrarLogin delays that until the login has been painted, and destruirVentanas frees
 * everything in reverse order of creation.
 */
#include "Ventanas.h"

#include <QEvent>
#include <QTimer>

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

bool crearLogin() {
    kastrel::mostrarEsperas();
    // The data module comes first because the login's constructor connects through dm->Conector.
    dm = new Tdm;
    PasswordDlg = new TPasswordDlg;
    return dm->Conector.Connected();
}

void crearPantallas() {
    // FPrincipal is made first, so once it is set the whole set exists. Both the deferred build
    // and a quick login can call this, and only the first call builds.
    if (FPrincipal) return;
    FPrincipal = new TFPrincipal;
    Form1 = new TForm1;
    FCatalogos = new TFCatalogos;
    FUsuarios = new TFUsuarios;
    FBitacora = new TFBitacora;
    FElegir = new TFElegir;
    Acerca = new TAcerca;
    FBuscar = new TFBuscar;
    GameBoard = new TGameBoard;
}

bool crearVentanas() {
    if (!crearLogin()) return false;
    crearPantallas();
    return true;
}

namespace {
// Builds the screens once the login has been painted, so that the user sees
// it without waiting for windows that no one can open before logging in.
class TrasPintar : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            // The filter removes itself so that only the first paint triggers the build.
            o->removeEventFilter(this);
            // A zero-delay timer runs the build after control returns to the event loop, once the
            // paint has finished.
            QTimer::singleShot(0, [] { crearPantallas(); });
            // deleteLater, not delete, because the filter's own method is still running. Returning
            // false lets the paint proceed normally.
            deleteLater();
        }
        return false;
    }
};
}  // namespace

void mostrarLogin() {
    // The filter is parented to the login, so it is freed with it even if no paint ever arrives.
    PasswordDlg->installEventFilter(new TrasPintar(PasswordDlg));
    PasswordDlg->show();
}

namespace {
template <class T>
void soltar(T*& window) {
    delete window;
    // Nulling the pointer makes later checks, such as crearPantallas's FPrincipal test, see the
    // window as gone.
    window = nullptr;
}
}  // namespace
void destruirVentanas() {
    // Screens go before the login and dm last, since their tables use dm->Conector.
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
