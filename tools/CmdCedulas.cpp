#include "Commands.h"

int cmdCedulas(const QStringList&) {
    errorLine(QStringLiteral("Esta orden aún no está disponible."));
    return 2;
}
