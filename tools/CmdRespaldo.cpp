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

QString resumen(const Conteo& filas) {
    QStringList partes;
    for (const auto& [tabla, n] : filas) partes << QStringLiteral("%1 %2").arg(tabla).arg(n);
    return partes.join(QStringLiteral(", "));
}

// The seal chains of a copy: 0 whole or not sealed, 4 broken; prints each.
int cadenasDe(const QString& archivo) {
    Connection copia;
    copia.Open(archivo);
    int code = 0;
    for (const Cadena* c : {&cadenaHistorial(), &cadenaEmisiones()}) {
        const Verificacion v = verificar(copia, *c);
        if (!v.actualizada && c != &cadenaHistorial()) continue;
        outputLine(v.descripcion(*c));
        if (v.actualizada && !v.integra()) code = 4;
    }
    return code;
}

int leer(const QStringList& args, OpcionesRegistro& o, Connection& conn) {
    QString error = leerOpcionesRegistro(args, {}, 1, o);
    // A server keeps its own backups; these copy a register file.
    if (error.isEmpty() && Connection::namesServer(o.db))
        error = QStringLiteral(
            "El respaldo y la restauración son solo para un registro en archivo; "
            "un registro en un servidor se respalda con las herramientas del servidor.");
    if (error.isEmpty()) error = abrirRegistro(o.db, conn);
    if (error.isEmpty()) return 0;
    errorLine(error);
    return 2;
}

}  // namespace

int cmdRespaldo(const QStringList& args) {
    OpcionesRegistro o;
    Connection conn;
    if (const int code = leer(args, o, conn)) return code;
    QString destino = o.argumentos.first();
    if (QFileInfo(destino).isDir())
        destino = nombreFechado(QDir(destino).filePath(QFileInfo(o.db).fileName()),
                                QStringLiteral("respaldo"));
    if (QFileInfo::exists(destino)) {
        errorLine(QStringLiteral("El archivo ya existe y no se sobrescribe: %1").arg(destino));
        return 2;
    }
    try {
        const Copia c = respaldar(conn, destino);
        outputLine(
            QStringLiteral("Respaldo escrito en %1").arg(QFileInfo(c.archivo).absoluteFilePath()));
        outputLine(
            QStringLiteral("Comprobado: íntegro y con las mismas filas que el registro (%1).")
                .arg(resumen(c.filas)));
        return cadenasDe(c.archivo);
    } catch (const DatabaseError& e) {
        errorLine(QStringLiteral("No se escribió el respaldo: %1").arg(e.message()));
        return 1;
    }
}

int cmdRestaurar(const QStringList& args) {
    OpcionesRegistro o;
    Connection conn;
    if (const int code = leer(args, o, conn)) return code;
    const QString origen = o.argumentos.first();
    if (!QFileInfo(origen).isFile()) {
        errorLine(QStringLiteral("No existe la copia: %1").arg(origen));
        return 2;
    }
    if (QFileInfo(origen).canonicalFilePath() == QFileInfo(o.db).canonicalFilePath()) {
        errorLine(QStringLiteral("La copia es el propio registro: %1").arg(origen));
        return 2;
    }
    Conteo filas;
    if (const QString fallo = comprobarCopia(origen, nullptr, &filas); !fallo.isEmpty()) {
        errorLine(fallo + QStringLiteral(" No se restauró nada."));
        return 2;
    }
    try {
        if (cadenasDe(origen) != 0) {
            errorLine(QStringLiteral("La copia tiene la bitácora alterada: no se restauró nada."));
            return 4;
        }
        const QString guardada = nombreFechado(o.db, QStringLiteral("reemplazada"));
        restaurar(conn, origen, guardada);
        outputLine(QStringLiteral("Registro %1 restaurado desde %2 (%3).")
                       .arg(o.db, origen, resumen(filas)));
        outputLine(QStringLiteral("El registro reemplazado quedó en %1").arg(guardada));
        return 0;
    } catch (const DatabaseError& e) {
        errorLine(e.message());
        return 1;
    }
}
