#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace kastrel {

// A table of the old file and the columns brought across from it.
struct DefTabla {
    QString nombre;
    QStringList columnas;
};
// The five tables, in the order they are imported.
const std::vector<DefTabla>& tablasDelRegistro();

// What happened to one table of the old file.
struct CuentaTabla {
    QString tabla;
    qint64 leidas = 0, importadas = 0, rechazadas = 0;
};

// A row the register cannot hold, with the reason.
struct Rechazo {
    QString tabla;
    qint64 fila = 0;  // 1-based, in the file's order
    QString clave;    // the row's ide, empty for the log
    QString columna;
    int largo = 0, limite = 0;  // for a text longer than its column
    QString causa;              // any other refusal of the database
};

struct Informe {
    QString origen, destino;
    std::vector<CuentaTabla> tablas;
    std::vector<Rechazo> rechazos;
    // References that point to no row; imported as they are.
    qint64 sinArea = 0, sinPuesto = 0, sinUsuario = 0;
    QString csvRechazados;  // written only when rejected rows were left out
    // Error: a bad source or destination (nothing read or written);
    // FalloEscritura: the register could not be written.
    enum class Final { Completa, ConRechazos, Rechazada, Interrumpida, Error, FalloEscritura };
    Final final = Final::Error;
    QString error;  // the cause when final is Error or FalloEscritura

    // The report in the words the command and the program both show.
    QString texto() const;
    // 0 every row imported, 3 rows rejected, 2 bad source or destination,
    // 1 a write failed, 130 interrupted.
    int codigoSalida() const;
    bool escrito() const { return final == Final::Completa || final == Final::ConRechazos; }
};

struct OpcionesImportacion {
    // Import the other rows and write the rejected ones to a CSV file;
    // otherwise any rejected row refuses the whole import.
    bool omitirRechazados = false;
    // Called every few hundred rows and at each table's end; returning
    // false stops the import and leaves nothing written.
    std::function<bool(const QString& tabla, qint64 filas, qint64 total)> avance;
    // The schema the register is made with; empty for the program's own.
    QString esquema;
};

// Reads the five tables of an old Access file into a new register at
// destino. The register is written in one transaction into a temporary file
// beside destino and renamed into place only when complete: whatever goes
// wrong, destino does not exist afterwards unless the import succeeded.
Informe importarAccess(const QString& origen, const QString& destino,
                       const OpcionesImportacion& opciones = {});

// Where the rejected rows of an import into destino are written.
QString rutaRechazados(const QString& destino);

}  // namespace kastrel
