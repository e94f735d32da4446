/*
 * Upgrades a register in one Immediate transaction. It notes which audit tables are missing, runs
 * the engine's audit schema script, then seals the existing action log. Sealing also writes a row
 * in Sellados with the time, the log table, and the count.
 */
#include "Actualizacion.h"

#include <QDateTime>

#include "Connection.h"
#include "DatabaseError.h"
#include "Schema.h"
#include "Sellos.h"
#include "Transaction.h"

namespace kastrel {

const QStringList& tablasAuditoria() {
    static const QStringList t{QStringLiteral("HistorialSellos"), QStringLiteral("Emisiones"),
                               QStringLiteral("EmisionesSellos"), QStringLiteral("Sellados")};
    return t;
}

int sellarBitacoraExistente(Connection& conn, bool anotarVacia) {
    const Cadena& c = cadenaHistorial();
    // A log that already has seals is left alone and reported as -1.
    if (!tieneSellos(conn, c)) return -1;
    Transaction tx(conn, Transaction::Mode::Immediate);
    const int filas = sellarExistentes(conn, c);
    // A negative count is never recorded. An empty log is recorded only when asked.
    if (filas > 0 || (filas == 0 && anotarVacia))
        conn.execNative(
            QStringLiteral(
                "INSERT INTO \"Sellados\" (\"Fecha\", \"Tabla\", \"Filas\") VALUES (?, ?, ?)"),
            {QDateTime::currentDateTime(), c.tabla, filas});
    tx.commit();
    return filas;
}

Actualizacion actualizarRegistro(Connection& conn) {
    Actualizacion r;
    Transaction tx(conn, Transaction::Mode::Immediate);
    // Checked before the script runs, since every table exists afterwards.
    for (const QString& t : tablasAuditoria())
        if (!conn.hasTable(t)) r.tablasNuevas << t;
    conn.execScript(auditSchemaSql(conn.engine()));
    // Any new table means a fresh upgrade, so even an empty log gets its Sellados row.
    r.filasSelladas = sellarBitacoraExistente(conn, !r.tablasNuevas.isEmpty());
    tx.commit();
    return r;
}

}  // namespace kastrel
