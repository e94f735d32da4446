// kastrel-admin verificar, sello and actualizar: the sealed action log.

#include "Actualizacion.h"
#include "Commands.h"
#include "Connection.h"
#include "DatabaseError.h"
#include "OpcionesRegistro.h"
#include "Sellos.h"

using namespace kastrel;

namespace {

// Opens the register of the options; the exit code 2 and its message when
// the options or the file are wrong, else 0.
int abrir(const QStringList& args, const QStringList& conValor, OpcionesRegistro& o,
          Connection& conn) {
    QString error = leerOpcionesRegistro(args, conValor, 0, o);
    if (error.isEmpty()) error = abrirRegistro(o.db, conn);
    if (error.isEmpty()) return 0;
    errorLine(error);
    return 2;
}

// A seal kept outside the file is found in the chain: nothing up to it was
// rewritten. The message when it is not.
QString buscarSelloExterno(Connection& conn, const QString& escrito) {
    QString hex = escrito;
    hex.remove(u' ');
    hex = hex.toLower();
    qint64 fila = -1;
    conn.forEachRow(QStringLiteral("SELECT ide FROM \"%1\" WHERE \"Sello\" = ?")
                        .arg(cadenaHistorial().tablaSellos),
                    {hex}, [&](const std::vector<QVariant>& f) { fila = f[0].toLongLong(); });
    if (fila < 0)
        return QStringLiteral(
            "El sello dado no está en la bitácora: fue reescrita o recortada después de "
            "anotarlo.");
    outputLine(QStringLiteral("El sello dado es el de la fila %1: nada anterior a ella cambió.")
                   .arg(fila));
    return QString();
}

}  // namespace

int cmdVerificar(const QStringList& args) {
    OpcionesRegistro o;
    Connection conn;
    if (const int code = abrir(args, {QStringLiteral("--sello")}, o, conn)) return code;
    try {
        const Verificacion bitacora = verificar(conn, cadenaHistorial());
        if (!bitacora.actualizada) {
            outputLine(bitacora.descripcion(cadenaHistorial()));
            return 3;
        }
        bool rota = !bitacora.integra();
        outputLine(bitacora.descripcion(cadenaHistorial()));
        const Verificacion emisiones = verificar(conn, cadenaEmisiones());
        if (emisiones.actualizada) {
            outputLine(emisiones.descripcion(cadenaEmisiones()));
            rota = rota || !emisiones.integra();
        }
        if (!rota && o.valores.contains(QStringLiteral("--sello"))) {
            const QString fallo =
                buscarSelloExterno(conn, o.valores.value(QStringLiteral("--sello")));
            if (!fallo.isEmpty()) {
                outputLine(fallo);
                rota = true;
            }
        }
        return rota ? 4 : 0;
    } catch (const DatabaseError& e) {
        errorLine(e.message());
        return 1;
    }
}

int cmdSello(const QStringList& args) {
    OpcionesRegistro o;
    Connection conn;
    if (const int code = abrir(args, {}, o, conn)) return code;
    try {
        const Cadena& c = cadenaHistorial();
        if (!tieneSellos(conn, c)) {
            outputLine(Verificacion().descripcion(c));
            return 3;
        }
        qint64 filas = 0, ultima = -1;
        QString sello, fecha;
        conn.forEachRow(QStringLiteral("SELECT count(*) FROM %1").arg(c.tablaSellos), {},
                        [&](const std::vector<QVariant>& f) { filas = f[0].toLongLong(); });
        conn.forEachRow(QStringLiteral("SELECT s.ide, s.Sello, h.Fecha FROM %1 s LEFT JOIN %2 h "
                                       "ON h.ide = s.ide ORDER BY s.ide DESC LIMIT 1")
                            .arg(c.tablaSellos, c.tabla),
                        {}, [&](const std::vector<QVariant>& f) {
                            ultima = f[0].toLongLong();
                            sello = f[1].toString();
                            fecha = f[2].toString();
                        });
        if (filas == 0) {
            outputLine(QStringLiteral("La bitácora no tiene filas selladas todavía."));
            return 0;
        }
        outputLine(QStringLiteral("Bitácora: %1 filas selladas; la última, la %2, del %3.")
                       .arg(filas)
                       .arg(ultima)
                       .arg(fechaLegible(fecha)));
        outputLine(QStringLiteral("Sello: %1").arg(selloLegible(sello)));
        outputLine(QStringLiteral(
            "Guárdelo fuera de este archivo; «kastrel-admin verificar --sello SELLO» comprueba "
            "después que nada anterior se reescribió."));
        return 0;
    } catch (const DatabaseError& e) {
        errorLine(e.message());
        return 1;
    }
}

int cmdActualizar(const QStringList& args) {
    OpcionesRegistro o;
    Connection conn;
    if (const int code = abrir(args, {}, o, conn)) return code;
    try {
        const Actualizacion r = actualizarRegistro(conn);
        if (r.tablasNuevas.isEmpty())
            outputLine(QStringLiteral("La base de datos ya estaba actualizada."));
        else
            outputLine(QStringLiteral("Tablas añadidas: %1.").arg(r.tablasNuevas.join(", ")));
        if (r.filasSelladas >= 0)
            outputLine(QStringLiteral("Filas de la bitácora selladas: %1.").arg(r.filasSelladas));
        return 0;
    } catch (const DatabaseError& e) {
        errorLine(QStringLiteral("No se actualizó nada: %1").arg(e.message()));
        return 1;
    }
}
