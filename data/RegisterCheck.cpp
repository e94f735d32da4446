/*
 * Opens a register and judges whether it is usable: it must hold the five required tables and pass
 * the connection's integrity report. registerProblem reports the first problem found, checking in
 * this order: empty file, missing tables, damage. openRegister runs Open and then that check. It
 * turns a thrown DatabaseError into the same kind of text, and on any problem closes the
 * connection and throws with kErrorConexion on the first line.
 */
#include "RegisterCheck.h"

#include <QFileInfo>

#include "Connection.h"
#include "DatabaseError.h"

namespace kastrel {

const QStringList& registerTables() {
    // A function-local static, built once on first use; lookups against it ignore letter case.
    static const QStringList tables{QStringLiteral("Usuarios"), QStringLiteral("CatAreas"),
                                    QStringLiteral("CatPuestos"), QStringLiteral("Empleados"),
                                    QStringLiteral("Historial")};
    return tables;
}

QString registerProblem(Connection& conn) {
    const QStringList present = conn.tableNames();
    QStringList missing;
    for (const QString& t : registerTables())
        if (!present.contains(t, Qt::CaseInsensitive)) missing << t;
    // An empty file is reported only when every table is missing, the file has no tables at all
    // and its size is zero. So a new zero-byte file gets that message rather than a list of five
    // missing tables.
    if (missing.size() == registerTables().size() && present.isEmpty() &&
        QFileInfo(conn.path()).size() == 0)
        return QStringLiteral("El archivo «%1» está vacío: no es una base de datos de Kastrel.")
            .arg(conn.path());
    if (missing.size() == 1)
        return QStringLiteral("Falta la tabla %1 en la base de datos.").arg(missing.first());
    if (!missing.isEmpty())
        return QStringLiteral("Faltan las tablas %1 en la base de datos.")
            .arg(missing.join(QStringLiteral(", ")));
    // The integrity report runs only once all five tables are present.
    const QString damage = conn.integrityReport();
    if (!damage.isEmpty())
        return QStringLiteral("La base de datos está dañada.\nDetalle: %1").arg(damage);
    return QString();
}

void openRegister(Connection& conn, const QString& path) {
    QString problem;
    try {
        conn.Open(path);
        problem = registerProblem(conn);
    } catch (const DatabaseError& e) {
        problem = e.message();
    }
    if (problem.isEmpty()) return;
    // Closing before throwing means a failed open never leaves a half-checked register connected.
    conn.Close();
    throw DatabaseError(kErrorConexion + u'\n' + problem);
}

}  // namespace kastrel
