#include "Actualizacion.h"

#include <QDateTime>

#include "Connection.h"
#include "Schema.h"
#include "Sellos.h"
#include "Transaction.h"

namespace kastrel {

const QStringList& tablasAuditoria() {
    static const QStringList t{QStringLiteral("HistorialSellos"), QStringLiteral("Emisiones"),
                               QStringLiteral("EmisionesSellos"), QStringLiteral("Sellados")};
    return t;
}

Actualizacion actualizarRegistro(Connection& conn) {
    Actualizacion r;
    Transaction tx(conn, Transaction::Mode::Immediate);
    for (const QString& t : tablasAuditoria())
        if (!conn.hasTable(t)) r.tablasNuevas << t;
    for (const QString& statement : scriptStatements(auditSchemaSql())) conn.execNative(statement);
    if (conn.hasTable(QStringLiteral("Historial")))
        r.filasSelladas = sellarExistentes(conn, cadenaHistorial());
    // The record says when the rows found in the register were sealed; a
    // register made sealed from the start has nothing to record.
    if (r.filasSelladas > 0 || (r.filasSelladas == 0 && !r.tablasNuevas.isEmpty()))
        conn.execNative(
            QStringLiteral("INSERT INTO Sellados (Fecha, Tabla, Filas) VALUES (?, ?, ?)"),
            {QDateTime::currentDateTime(), QStringLiteral("Historial"), r.filasSelladas});
    tx.commit();
    return r;
}

}  // namespace kastrel
