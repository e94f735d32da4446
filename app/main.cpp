#include <QApplication>

#include "Arranque.h"
#include "Upass.h"
#include "Ventanas.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    prepararAplicacion(app);

    if (!crearVentanas()) {
        // The connection message has been shown; end in order.
        destruirVentanas();
        return 1;
    }
    PasswordDlg->show();
    const int rc = app.exec();
    destruirVentanas();
    return rc;
}
