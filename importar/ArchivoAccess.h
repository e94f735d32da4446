#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "Error.h"

namespace kastrel {

// A source file that cannot be read; the text names the file and the cause.
class ErrorOrigen : public Error {
  public:
    using Error::Error;
    QString mensaje() const { return message(); }
};

// One cell as the old file stores it. Texts are UTF-8; a null and an empty
// text are different cells.
struct Celda {
    enum class Tipo { Nulo, Entero, Real, Fecha, Texto };
    Tipo tipo = Tipo::Nulo;
    qint64 entero = 0;
    double real = 0;  // also the date: days since 1899-12-30 plus the fraction
    QByteArray texto;
};

// The date text the register stores for an Access date value, built from
// the number itself (never from a month-first or day-first text).
QString textoFecha(double diasDesde1899);

// Characters of a UTF-8 text, counted as the database counts them.
int caracteresUtf8(const QByteArray& texto);

class ArchivoAccess;

// The rows of one table, read one at a time in the file's order.
class TablaAccess {
  public:
    ~TablaAccess();
    TablaAccess(const TablaAccess&) = delete;
    TablaAccess& operator=(const TablaAccess&) = delete;

    // Rows the table's definition announces.
    qint64 filasDeclaradas() const;
    // Fills fila with the cells of the columns asked for, in that order;
    // false after the last row. Throws ErrorOrigen when the file ends early.
    bool siguiente(std::vector<Celda>& fila);

  private:
    friend class ArchivoAccess;
    struct Datos;
    explicit TablaAccess(std::unique_ptr<Datos> d);
    std::unique_ptr<Datos> d;
};

// An Access file (.mdb, .accdb) opened read-only through libmdb.
class ArchivoAccess {
  public:
    // Throws ErrorOrigen when the file is missing, unreadable, not an
    // Access file, or cut off.
    explicit ArchivoAccess(const QString& ruta);
    ~ArchivoAccess();
    ArchivoAccess(const ArchivoAccess&) = delete;
    ArchivoAccess& operator=(const ArchivoAccess&) = delete;

    QString ruta() const { return camino; }
    bool tieneTabla(const QString& nombre) const;
    // The table with the named columns (letter case ignored); throws
    // ErrorOrigen when the table or a column is missing.
    std::unique_ptr<TablaAccess> abrir(const QString& tabla, const QStringList& columnas);

  private:
    struct Datos;
    std::unique_ptr<Datos> d;
    QString camino;
};

}  // namespace kastrel
