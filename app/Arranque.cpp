/*
 * Sets what the program needs before any window: application name, Mexican Spanish default locale,
 * Qt's Spanish texts when found, and the Sky theme.
 */
#include "Arranque.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "Theme.h"

void prepararAplicacion(QApplication& app) {
    QApplication::setApplicationName(QStringLiteral("Kastrel"));
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Mexico));
    // Qt's own Spanish texts for "Sí", "No", "Aceptar" in message boxes.
    auto* qtSpanish = new QTranslator(&app);
    if (qtSpanish->load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(qtSpanish);
    aplicarTemaSky(app);
    // Closing the last window does not end the event loop, so the program ends only when quit is
    // called.
    app.setQuitOnLastWindowClosed(false);
}
