/*
 * Makes, checks and restores SQLite copies of the register, using per-table row counts (Conteo) as
 * evidence that a copy holds the same rows. respaldar counts and copies under one read transaction
 * into a ".parcial" file, reopens that file to check integrity and counts, and only then renames
 * it to the destination. restaurar checks the chosen copy and saves the current register through
 * respaldar. It then copies the chosen copy over the live database and compares the counts again.
 */
#include "Respaldo.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "Connection.h"
#include "DatabaseError.h"
#include "Transaction.h"

namespace kastrel {

namespace {

// Tables are sorted by name so two Conteo compare equal element by element. ESCAPE makes the
// underscore literal, since in LIKE it matches any character, so only names starting with
// "sqlite_" are excluded.
Conteo contar(Connection& conn) {
    QStringList tablas;
    conn.forEachRow(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                   "name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"),
                    {}, [&](const std::vector<QVariant>& f) { tablas << f[0].toString(); });
    Conteo out;
    for (const QString& t : tablas)
        conn.forEachRow(
            QStringLiteral("SELECT count(*) FROM \"%1\"").arg(t), {},
            [&](const std::vector<QVariant>& f) { out.emplace_back(t, f[0].toLongLong()); });
    return out;
}

// Copies the whole database `from` into `to` in one step, so the copy is
// the state of one moment.
void copiar(sqlite3* to, sqlite3* from) {
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    if (!b) throw DatabaseError(describeSqliteError(to, sqlite3_errcode(to)));
    // A step of -1 copies every page at once.
    const int paso = sqlite3_backup_step(b, -1);
    // finish runs even after a failed step, releasing the backup object; its own error is reported
    // only when the step succeeded.
    const int fin = sqlite3_backup_finish(b);
    if (paso != SQLITE_DONE)
        throw DatabaseError(QStringLiteral("No se pudo copiar la base de datos: %1")
                                .arg(describeSqliteError(to, paso)));
    if (fin != SQLITE_OK) throw DatabaseError(describeSqliteError(to, fin));
}

sqlite3* handleOf(Connection& conn) {
    // Copies work through the SQLite handle, so a connection without one is refused with a
    // message.
    if (!conn.handle())
        throw DatabaseError(QStringLiteral("No hay conexión con la base de datos."));
    return conn.handle();
}

}  // namespace

QString nombreFechado(const QString& archivo, const QString& etiqueta) {
    const QFileInfo fi(archivo);
    // The stamp has seconds precision. Example: /r/Kastrelia.db with etiqueta "auto" gives
    // /r/Kastrelia-auto-<stamp>.db, then /r/Kastrelia-auto-<stamp>-2.db if that name is taken.
    const QString sello = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString nombre = fi.dir().filePath(
        QStringLiteral("%1-%2-%3.%4").arg(fi.completeBaseName(), etiqueta, sello, fi.suffix()));
    // Two copies in one second get a counter rather than overwrite.
    for (int n = 2; QFileInfo::exists(nombre); ++n)
        nombre = fi.dir().filePath(QStringLiteral("%1-%2-%3-%4.%5")
                                       .arg(fi.completeBaseName(), etiqueta, sello)
                                       .arg(n)
                                       .arg(fi.suffix()));
    return nombre;
}

Conteo comprobarCopia(const QString& archivo, const Conteo* esperado) {
    QString resultado;
    Conteo tiene;
    try {
        Connection copia;
        copia.Open(archivo);
        // Only the first row is kept: "ok" for a sound file, otherwise the first problem listed.
        copia.forEachRow(QStringLiteral("PRAGMA integrity_check"), {},
                         [&](const std::vector<QVariant>& f) {
                             if (resultado.isEmpty()) resultado = f[0].toString();
                         });
        // Rows are counted only in a file that passed the check.
        if (resultado == QLatin1String("ok")) tiene = contar(copia);
    } catch (const DatabaseError& e) {
        throw DatabaseError(
            QStringLiteral("La copia %1 no se puede leer: %2").arg(archivo, e.message()));
    }
    if (resultado != QLatin1String("ok"))
        throw DatabaseError(QStringLiteral("La copia %1 está dañada: %2").arg(archivo, resultado));
    // With no expected counts, as in restaurar, nothing is compared and the counts found are
    // returned to the caller.
    if (esperado && tiene != *esperado)
        throw DatabaseError(
            QStringLiteral("La copia %1 no tiene las mismas filas que el registro.").arg(archivo));
    return tiene;
}

Copia respaldar(Connection& conn, const QString& destino) {
    sqlite3* origen = handleOf(conn);
    // An existing destination is refused before anything is written.
    if (QFileInfo::exists(destino))
        throw DatabaseError(
            QStringLiteral("El archivo ya existe y no se sobrescribe: %1").arg(destino));
    const QString parcial = destino + QStringLiteral(".parcial");
    // A partial file left by an earlier attempt is removed first.
    QFile::remove(parcial);
    Copia c;
    c.archivo = destino;
    {
        // The counts and the copy under one read lock: no desk can commit
        // between them.
        Transaction lectura(conn, Transaction::Mode::Deferred);
        c.filas = contar(conn);
        sqlite3* copia = nullptr;
        int rc = sqlite3_open_v2(parcial.toUtf8().constData(), &copia,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        try {
            if (rc != SQLITE_OK)
                throw DatabaseError(QStringLiteral("No se puede escribir %1: %2")
                                        .arg(destino, describeSqliteError(copia, rc)));
            // On any failure the partial file is closed and removed, so no half copy stays behind.
            copiar(copia, origen);
        } catch (...) {
            sqlite3_close(copia);
            QFile::remove(parcial);
            throw;
        }
        sqlite3_close(copia);
        lectura.commit();
    }
    try {
        // The check runs after the lock is released, against the counts taken inside it.
        comprobarCopia(parcial, &c.filas);
    } catch (const DatabaseError&) {
        QFile::remove(parcial);
        throw;
    }
    // Renaming only after the check means the destination name only ever appears on a verified
    // copy.
    if (!QFile::rename(parcial, destino)) {
        QFile::remove(parcial);
        throw DatabaseError(QStringLiteral("No se pudo dar nombre a la copia: %1").arg(destino));
    }
    return c;
}

// Reads the [respaldo] key automatico; "si" or "sí" in any letter case turns automatic copies on.
// A missing settings file means off.
bool respaldoAutomaticoPedido(const QString& settingsFile) {
    if (settingsFile.isEmpty() || !QFileInfo(settingsFile).isFile()) return false;
    const QSettings s(settingsFile, QSettings::IniFormat);
    const QString valor = s.value(QStringLiteral("respaldo/automatico")).toString().trimmed();
    return valor.compare(QLatin1String("si"), Qt::CaseInsensitive) == 0 ||
           valor.compare(QStringLiteral("sí"), Qt::CaseInsensitive) == 0;
}

QString respaldoFechado(Connection& conn) {
    // A connection that is open but has no SQLite handle gets no copy and an empty name.
    if (conn.Connected() && !conn.handle()) return QString();
    return respaldar(conn, nombreFechado(conn.path(), QStringLiteral("auto"))).archivo;
}

void restaurar(Connection& conn, const QString& origen, const QString& guardada) {
    sqlite3* registro = handleOf(conn);
    Conteo esperado;
    try {
        // The chosen copy is checked before anything is touched, and its message says nothing was
        // restored.
        esperado = comprobarCopia(origen);
    } catch (const DatabaseError& e) {
        throw DatabaseError(e.message() + QStringLiteral(" No se restauró nada."));
    }
    // The current register is saved to guardada before being overwritten; if guardada already
    // exists this throws and nothing changes.
    respaldar(conn, guardada);
    sqlite3* copia = nullptr;
    const int rc =
        sqlite3_open_v2(origen.toUtf8().constData(), &copia, SQLITE_OPEN_READONLY, nullptr);
    try {
        if (rc != SQLITE_OK) throw DatabaseError(describeSqliteError(copia, rc));
        // The copy is written into the live register's own handle, replacing its main database.
        copiar(registro, copia);
    } catch (...) {
        sqlite3_close(copia);
        throw;
    }
    sqlite3_close(copia);
    // A mismatch with the counts from the check is reported with guardada, which holds the state
    // from before the restore.
    if (contar(conn) != esperado)
        throw DatabaseError(
            QStringLiteral(
                "El registro restaurado no coincide con la copia; el anterior quedó en %1.")
                .arg(guardada));
}

}  // namespace kastrel
