#include <QApplication>
#include <cstdio>

#include "Arranque.h"
#include "ImportarInicio.h"
#include "Upass.h"
#include "Ventanas.h"

int main(int argc, char* argv[]) {
    // Answered before the window system is needed, so it works on a console.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--version") == 0) {
            std::printf("Kastrel %s\n", KASTREL_VERSION);
            return 0;
        }
    }
    QApplication app(argc, argv);
    prepararAplicacion(app);
    ofrecerImportacion();

    if (!crearLogin()) {
        // The connection message has been shown; end in order.
        destruirVentanas();
        return 1;
    }
    mostrarLogin();
    const int rc = app.exec();
    destruirVentanas();
    return rc;
}
