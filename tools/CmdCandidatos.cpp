#include "Commands.h"

int cmdCandidatos(const QStringList&) {
    errorLine(QStringLiteral("Esta orden aún no está disponible."));
    return 2;
}
