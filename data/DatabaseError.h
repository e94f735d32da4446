#pragma once

#include "Error.h"

namespace kastrel {

// A failure of the database or of a statement.
class DatabaseError : public Error {
  public:
    using Error::Error;
};

// Texts shared by both engines, so a refusal reads the same wherever the
// register lives.
inline QString refusedByCheck(const QString& constraint) {
    return QStringLiteral("No se pudo guardar el registro: %1.").arg(constraint);
}
inline QString refusedByNotNull(const QString& column) {
    return QStringLiteral("No se pudo guardar el registro: el campo %1 no puede quedar vacío.")
        .arg(column);
}
inline QString busyMessage() {
    return QStringLiteral(
        "La base de datos está ocupada por otro usuario. Intente de nuevo en un momento.");
}
inline QString readOnlyMessage() {
    return QStringLiteral("La base de datos es de sólo lectura; no se guardó el cambio.");
}
inline QString diskFullMessage() {
    return QStringLiteral("El disco está lleno; no se guardó el cambio.");
}

// Thrown by a before-event to stop an operation silently; state and pending
// edits stay as they were and nothing is shown.
struct Abort {};

}  // namespace kastrel
