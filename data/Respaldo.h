#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace kastrel {

class Connection;

// Rows of every table of a register, by table name.
using Conteo = std::vector<std::pair<QString, qint64>>;

struct Copia {
    QString archivo;
    Conteo filas;
};

// Writes a consistent copy of the register open on `conn` to `destino` (a
// file that must not exist) while other desks keep working: the engine's
// online backup, taken under one read lock together with the row counts.
// The copy is then checked (integrity, the counts) before it takes its
// name; a failed copy leaves no file. Throws DatabaseError.
Copia respaldar(Connection& conn, const QString& destino);

// Checks a copy on its own: that it opens, passes the engine's integrity
// check, and (when `esperado` is given) holds those row counts. Gives the
// copy's row counts; a copy that fails throws DatabaseError with the reason.
Conteo comprobarCopia(const QString& archivo, const Conteo* esperado = nullptr);

// Puts the copy `origen` in place of the register open on `conn`, after
// checking it; first keeps the register as it was in `guardada` beside it.
// Throws DatabaseError, leaving the register untouched, when the copy fails
// its check.
void restaurar(Connection& conn, const QString& origen, const QString& guardada);

// Whether the settings file asks for a copy before bulk changes (section
// [respaldo], key automatico=si); false without a file. Off by default.
bool respaldoAutomaticoPedido(const QString& settingsFile);

// A checked copy beside the register under a dated name
// (Kastrelia-auto-AAAAMMDD-HHMMSS.db); gives its name. A register on a
// database server is copied by the server's own tools: nothing, empty.
QString respaldoFechado(Connection& conn);

// A dated name beside `archivo`: Kastrelia.db -> Kastrelia-<etiqueta>-20260314-093000.db.
QString nombreFechado(const QString& archivo, const QString& etiqueta);

}  // namespace kastrel
