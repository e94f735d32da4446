#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "ImportarInicio.h"
#include "Theme.h"
#include "Upass.h"
#include "Ventanas.h"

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
    ofrecerImportacion();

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
