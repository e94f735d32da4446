/*
 * Defines the global dm and returns the logged-in user's ide, or 0 when Tusuarios has no current
 * row.
 */
#include "Udm.h"

Tdm* dm = nullptr;

Tdm::Tdm(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("dm")); }

qint64 Tdm::usuarioActual() {
    if (!Tusuarios.Active() || Tusuarios.RecNo() < 1) return 0;
    return Tusuarios.FieldByName(QStringLiteral("ide")).AsInteger();
}
