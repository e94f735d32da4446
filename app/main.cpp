#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "Messages.h"
#include "Theme.h"
#include "UAcerca.h"
#include "UBoard.h"
#include "UBitacora.h"
#include "UBuscar.h"
#include "UCatalogos.h"
#include "UElegir.h"
#include "UPrincipal.h"
#include "UReportes.h"
#include "Udm.h"
#include "Upass.h"
#include "Uusuarios.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kastrel"));
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Mexico));
    // Qt's own Spanish texts for "Sí", "No", "Aceptar" in message boxes.
    QTranslator qtSpanish;
    if (qtSpanish.load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtSpanish);
    aplicarTemaSky(app);
    app.setQuitOnLastWindowClosed(false);

    dm = new Tdm(&app);
    PasswordDlg = new TPasswordDlg;
    if (!dm->Conector.Connected()) {
        // No screen can work without the database: end in order.
        delete PasswordDlg;
        return 1;
    }
    FPrincipal = new TFPrincipal;
    Form1 = new TForm1;
    FCatalogos = new TFCatalogos;
    FUsuarios = new TFUsuarios;
    FBitacora = new TFBitacora;
    FElegir = new TFElegir;
    Acerca = new TAcerca;
    FBuscar = new TFBuscar;
    GameBoard = new TGameBoard;

    PasswordDlg->show();
    const int rc = app.exec();
    delete GameBoard;
    delete FBuscar;
    delete Acerca;
    delete FElegir;
    delete FBitacora;
    delete FUsuarios;
    delete FCatalogos;
    delete Form1;
    delete FPrincipal;
    delete PasswordDlg;
    return rc;
}
