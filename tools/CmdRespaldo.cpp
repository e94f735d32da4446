// kastrel-admin respaldo and restaurar: consistent copies of the register.

#include <QDir>
#include <QFileInfo>

#include "Commands.h"
#include "Connection.h"
#include "DatabaseError.h"
#include "OpcionesRegistro.h"
#include "Respaldo.h"
#include "Sellos.h"

using namespace kastrel;

namespace {

// Gives each table's row count as "tabla n", joined with ", " in the order Conteo iterates; an
// empty Conteo gives an empty string.
QString resumen(const Conteo& filas) {
    QStringList partes;
    for (const auto& [tabla, n] : filas) partes << QStringLiteral("%1 %2").arg(tabla).arg(n);
    return partes.join(QStringLiteral(", "));
}

// The seal chains of a copy: 0 whole or not sealed, 4 broken; prints each.
int cadenasDe(const QString& archivo) {
    // The copy is opened on a connection of its own, so the chains checked are those of the file
    // written, not of the live register.
    Connection copia;
    copia.Open(archivo);
    int codigo = 0;
    for (const Cadena* c : {&cadenaHistorial(), &cadenaEmisiones()}) {
        const Verificacion v = verificar(copia, *c);
        // The history chain is always printed; the emissions chain is printed only when verificar
        // reports it brought up to date. Code 4 needs a chain that is up to date and not whole, so
        // a history chain that is not up to date is printed but leaves 0.
        if (!v.actualizada && c != &cadenaHistorial()) continue;
        lineaSalida(v.descripcion(*c));
        if (v.actualizada && !v.integra()) codigo = 4;
    }
    return codigo;
}

// The register file of the options, opened; anything else throws ErrorDeUso.
OpcionesRegistro leer(const QStringList& args, Connection& conn) {
    // No own options with a value and exactly one plain argument, so o.argumentos.first() below
    // always exists.
    OpcionesRegistro o = leerOpcionesRegistro(args, {}, 1);
    // A server keeps its own backups; these copy a register file.
    if (Connection::namesServer(o.db))
        throw ErrorDeUso(QStringLiteral(
            "El respaldo y la restauración son solo para un registro en archivo; "
            "un registro en un servidor se respalda con las herramientas del servidor."));
    // Opened only after the server check, so a server connection text never reaches abrirRegistro
    // here.
    abrirRegistro(o.db, conn);
    return o;
}

}  // namespace

int cmdRespaldo(const QStringList& args) {
    Connection conn;
    const OpcionesRegistro o = leer(args, conn);
    QString destino = o.argumentos.first();
    // A directory destination gets a name built by nombreFechado from the register's file name
    // inside it; for example "copias" with a register "Kastrelia.db" starts from
    // "copias/Kastrelia.db".
    if (QFileInfo(destino).isDir())
        destino = nombreFechado(QDir(destino).filePath(QFileInfo(o.db).fileName()),
                                QStringLiteral("respaldo"));
    // Checked after the directory case is resolved, so neither a named file nor a generated one is
    // overwritten.
    if (QFileInfo::exists(destino)) {
        throw ErrorDeUso(
            QStringLiteral("El archivo ya existe y no se sobrescribe: %1").arg(destino));
    }
    try {
        // Only DatabaseError from the copy becomes exit 1 here; ErrorDeUso from the earlier steps
        // reaches main and ends with 2.
        const Copia c = respaldar(conn, destino);
        lineaSalida(
            QStringLiteral("Respaldo escrito en %1").arg(QFileInfo(c.archivo).absoluteFilePath()));
        lineaSalida(
            QStringLiteral("Comprobado: íntegro y con las mismas filas que el registro (%1).")
                .arg(resumen(c.filas)));
        // The exit code is the copy's seal check: 0, or 4 when a chain is broken.
        return cadenasDe(c.archivo);
    } catch (const DatabaseError& e) {
        lineaError(QStringLiteral("No se escribió el respaldo: %1").arg(e.message()));
        return 1;
    }
}

int cmdRestaurar(const QStringList& args) {
    Connection conn;
    const OpcionesRegistro o = leer(args, conn);
    const QString origen = o.argumentos.first();
    // The copy must be an existing regular file; a directory is refused.
    if (!QFileInfo(origen).isFile()) {
        throw ErrorDeUso(QStringLiteral("No existe la copia: %1").arg(origen));
    }
    // canonicalFilePath resolves relative paths and links, so "./Kastrelia.db" and its absolute
    // path compare equal and a register is never restored onto itself.
    if (QFileInfo(origen).canonicalFilePath() == QFileInfo(o.db).canonicalFilePath()) {
        throw ErrorDeUso(QStringLiteral("La copia es el propio registro: %1").arg(origen));
    }
    Conteo filas;
    try {
        // A copy that fails the check is the administrator's input, hence ErrorDeUso and exit 2;
        // its row counts are kept for the final message.
        filas = comprobarCopia(origen);
    } catch (const DatabaseError& e) {
        throw ErrorDeUso(e.message() + QStringLiteral(" No se restauró nada."));
    }
    try {
        // The chains are checked before anything is replaced, so a broken copy returns 4 with the
        // register untouched.
        if (cadenasDe(origen) != 0) {
            lineaError(QStringLiteral("La copia tiene la bitácora alterada: no se restauró nada."));
            return 4;
        }
        // The register being replaced is kept under a dated "reemplazada" name derived from o.db,
        // which restaurar is given and the last message reports.
        const QString guardada = nombreFechado(o.db, QStringLiteral("reemplazada"));
        restaurar(conn, origen, guardada);
        lineaSalida(QStringLiteral("Registro %1 restaurado desde %2 (%3).")
                        .arg(o.db, origen, resumen(filas)));
        lineaSalida(QStringLiteral("El registro reemplazado quedó en %1").arg(guardada));
        return 0;
    } catch (const DatabaseError& e) {
        lineaError(e.message());
        return 1;
    }
}
