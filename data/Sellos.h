#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace kastrel {

class Connection;

// A table whose rows are sealed one after another: each seal is SHA-256 over
// the seal before it and the row's canonical form, so changing, removing,
// adding or reordering a row breaks the chain from that row on. The seals
// live in a table of their own keyed by the row's ide, so the sealed table
// keeps its columns and its readers.
struct Cadena {
    QString tabla;         // the sealed table; its key is ide
    QString tablaSellos;   // ide, Anterior (ide sealed before), Sello (hex)
    QStringList columnas;  // the sealed columns after ide, in order
    QString columnaFecha;  // tells a reordered row from a changed one
    QString nombre;        // for messages: "la bitácora"
    bool femenino = true;  // "íntegra" or "íntegro"
    // Made once from the above, so that sealing and verifying build no text
    // per row: the canonical form's fixed start and the chain's statements.
    QByteArray cabeza{};
    QString leerFila{}, guardarSello{}, recorrer{};
};
const Cadena& cadenaHistorial();
const Cadena& cadenaEmisiones();

// The bytes a row is sealed over: a version tag, the table's name, then the
// key and every column, each null as one byte and anything else as its
// UTF-8 text with a length in front (dates as the text stored).
QByteArray formaCanonica(const Cadena& cadena, const std::vector<QVariant>& fila);
// The raw 32-byte seal that follows `anterior` (empty for the first row).
QByteArray siguienteSello(const QByteArray& anterior, const QByteArray& canonica);

// Both tables of the chain exist: the register has been brought up to date.
bool tieneSellos(Connection& conn, const Cadena& cadena);

// Seals the already written row `ide`; it must come after every sealed row.
// Takes the write lock before reading the last seal, so two desks never
// seal from the same predecessor. Does nothing when the register has no
// seal tables.
void sellarFila(Connection& conn, const Cadena& cadena, qint64 ide);

// Writes one row of the chain's columns and its seal in one transaction;
// gives the new row's ide.
qint64 agregarSellado(Connection& conn, const Cadena& cadena, const std::vector<QVariant>& valores);

// Seals, in key order, the rows already in a table whose chain has no seal
// yet, and records the date and the count in Sellados. A chain that holds
// seals is left alone (sealing later rows would hide rows added outside the
// program). Gives the number of rows sealed, -1 when the chain had seals.
int sellarExistentes(Connection& conn, const Cadena& cadena);

enum class Rotura { Ninguna, Cambiada, Eliminada, Insertada, FueraDeOrden };

struct Verificacion {
    bool actualizada = false;  // the register has the chain's tables
    Rotura rotura = Rotura::Ninguna;
    qint64 filaRota = -1;  // ide of the first row that breaks the chain
    qint64 filas = 0;
    QString primeraFecha, ultimaFecha;
    qint64 ultimaFila = -1;
    QString ultimoSello;  // hex
    bool integra() const { return actualizada && rotura == Rotura::Ninguna; }
    // One or two Spanish sentences for the auditor.
    QString descripcion(const Cadena& cadena) const;

  private:
    QString frase(const Cadena& cadena) const;
};

// Recomputes the whole chain and names the first row that breaks it.
Verificacion verificar(Connection& conn, const Cadena& cadena);

// The seal as a person writes it down: eight groups of eight characters.
QString selloLegible(const QString& hex);
// A stored date as day/month/year (with the time when it is not midnight).
QString fechaLegible(const QString& almacenada);

}  // namespace kastrel
