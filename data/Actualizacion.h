#pragma once

#include <QStringList>

namespace kastrel {

class Connection;

struct Actualizacion {
    QStringList tablasNuevas;  // the audit tables the register lacked
    int filasSelladas = -1;    // log rows sealed now; -1 when already sealed
};

// Brings a register up to date: adds the audit tables it lacks (nothing
// else) and seals its existing action log once, in key order. All in one
// transaction: a failure leaves the register as it was.
Actualizacion actualizarRegistro(Connection& conn);

// Seals, once and in key order, the action-log rows a register holds from
// before sealing (an older register, an import) and records the date and
// the count in Sellados (an empty log too when `anotarVacia`). Gives the
// rows sealed; -1 when the register has no seal tables or its log already
// has seals.
int sellarBitacoraExistente(Connection& conn, bool anotarVacia = false);

// The audit tables, in the order the script makes them.
const QStringList& tablasAuditoria();

}  // namespace kastrel
