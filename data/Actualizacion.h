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

// The audit tables, in the order the script makes them.
const QStringList& tablasAuditoria();

}  // namespace kastrel
