// kastrel-admin verificar, sello and actualizar: the sealed action log.

#include "Actualizacion.h"
#include "Commands.h"
#include "Connection.h"
#include "DatabaseError.h"
#include "OpcionesRegistro.h"
#include "Sellos.h"

using namespace kastrel;

namespace {

// Opens the register of the options; wrong options or a file that is not a
// register throw ErrorDeUso.
OpcionesRegistro abrir(const QStringList& args, const QStringList& conValor, Connection& conn) {
    // Only the options listed in conValor take a value. abrirRegistro opens o.db on the caller's
    // connection, so conn is still open after this returns.
    OpcionesRegistro o = leerOpcionesRegistro(args, conValor, 0);
    abrirRegistro(o.db, conn);
    return o;
}

// A seal kept outside the file is found in the chain: nothing up to it was
// rewritten. Says which, and whether it was found.
bool buscarSelloExterno(Connection& conn, const QString& escrito) {
    // Spaces are stripped and letters lowered, so a seal copied in groups or in upper case still
    // matches the stored Sello, provided the stored one is in that form.
    QString hex = escrito;
    hex.remove(u' ');
    hex = hex.toLower();
    // Stays -1 when no row matches. If several rows matched, the callback would leave the last one
    // returned.
    qint64 fila = -1;
    conn.forEachRow(QStringLiteral("SELECT ide FROM \"%1\" WHERE \"Sello\" = ?")
                        .arg(cadenaHistorial().tablaSellos),
                    {hex}, [&](const std::vector<QVariant>& f) { fila = f[0].toLongLong(); });
    if (fila < 0) {
        lineaSalida(QStringLiteral(
            "El sello dado no está en la bitácora: fue reescrita o recortada después de "
            "anotarlo."));
        return false;
    }
    lineaSalida(QStringLiteral("El sello dado es el de la fila %1: nada anterior a ella cambió.")
                    .arg(fila));
    return true;
}

}  // namespace

int cmdVerificar(const QStringList& args) {
    Connection conn;
    // --sello is the only option of verificar that carries a value.
    const OpcionesRegistro o = abrir(args, {QStringLiteral("--sello")}, conn);
    try {
        const Verificacion bitacora = verificar(conn, cadenaHistorial());
        // A history chain that is not up to date ends the check at once with exit 3. The emission
        // chain and the external seal are not looked at.
        if (!bitacora.actualizada) {
            lineaSalida(bitacora.descripcion(cadenaHistorial()));
            return 3;
        }
        // rota collects any break in either chain. The exit code is decided only at the end, so
        // both descriptions are printed.
        bool rota = !bitacora.integra();
        lineaSalida(bitacora.descripcion(cadenaHistorial()));
        const Verificacion emisiones = verificar(conn, cadenaEmisiones());
        // A register without the emission chain is not counted as broken. That chain is simply
        // skipped.
        if (emisiones.actualizada) {
            lineaSalida(emisiones.descripcion(cadenaEmisiones()));
            rota = rota || !emisiones.integra();
        }
        // The external seal is compared only when both chains are intact. A seal that is not found
        // turns an intact result into exit 4.
        if (!rota && o.valores.contains(QStringLiteral("--sello")))
            rota = !buscarSelloExterno(conn, o.valores.value(QStringLiteral("--sello")));
        // Exit codes of verificar: 0 intact, 4 broken or seal not found, 3 not up to date, 1
        // database error.
        return rota ? 4 : 0;
    } catch (const DatabaseError& e) {
        lineaError(e.message());
        return 1;
    }
}

int cmdSello(const QStringList& args) {
    Connection conn;
    abrir(args, {}, conn);
    try {
        const Cadena& c = cadenaHistorial();
        // Without seals, the description of a default Verificacion reports the register as not up
        // to date, with the same exit 3 as verificar.
        if (!tieneSellos(conn, c)) {
            lineaSalida(Verificacion().descripcion(c));
            return 3;
        }
        qint64 filas = 0, ultima = -1;
        QString sello, fecha;
        conn.forEachRow(QStringLiteral("SELECT count(*) FROM %1").arg(c.tablaSellos), {},
                        [&](const std::vector<QVariant>& f) { filas = f[0].toLongLong(); });
        // The newest seal is the one with the highest ide. The LEFT JOIN still returns the seal
        // when its history row is missing, with an empty date.
        conn.forEachRow(QStringLiteral("SELECT s.ide, s.Sello, h.Fecha FROM %1 s LEFT JOIN %2 h "
                                       "ON h.ide = s.ide ORDER BY s.ide DESC LIMIT 1")
                            .arg(c.tablaSellos, c.tabla),
                        {}, [&](const std::vector<QVariant>& f) {
                            ultima = f[0].toLongLong();
                            sello = f[1].toString();
                            fecha = f[2].toString();
                        });
        // Checked after both queries. With no rows, the second query gives nothing and ultima
        // stays -1, so nothing else is printed.
        if (filas == 0) {
            lineaSalida(QStringLiteral("La bitácora no tiene filas selladas todavía."));
            return 0;
        }
        lineaSalida(QStringLiteral("Bitácora: %1 filas selladas; la última, la %2, del %3.")
                        .arg(filas)
                        .arg(ultima)
                        .arg(fechaLegible(fecha)));
        lineaSalida(QStringLiteral("Sello: %1").arg(selloLegible(sello)));
        lineaSalida(QStringLiteral(
            "Guárdelo fuera de este archivo; «kastrel-admin verificar --sello SELLO» comprueba "
            "después que nada anterior se reescribió."));
        return 0;
    } catch (const DatabaseError& e) {
        lineaError(e.message());
        return 1;
    }
}

int cmdActualizar(const QStringList& args) {
    Connection conn;
    abrir(args, {}, conn);
    try {
        const Actualizacion r = actualizarRegistro(conn);
        // An empty list of new tables is how actualizarRegistro says there was nothing to add.
        if (r.tablasNuevas.isEmpty())
            lineaSalida(QStringLiteral("La base de datos ya estaba actualizada."));
        else
            lineaSalida(QStringLiteral("Tablas añadidas: %1.").arg(r.tablasNuevas.join(", ")));
        // A negative filasSelladas means no log rows were sealed in this run, so no line is
        // printed.
        if (r.filasSelladas >= 0)
            lineaSalida(QStringLiteral("Filas de la bitácora selladas: %1.").arg(r.filasSelladas));
        return 0;
    } catch (const DatabaseError& e) {
        lineaError(QStringLiteral("No se actualizó nada: %1").arg(e.message()));
        return 1;
    }
}
