#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <vector>

#include "ArchivoAccess.h"

namespace kastrel {

// The rows an import left out, whole, as a spreadsheet reads them: a
// heading line before each table's first row, then "Tabla", "Fila" and the
// row's cells in the file's column order. A null is an empty field, an empty
// text a pair of quotes. Throws DatabaseError when the file cannot be
// written.
class RechazadosCsv {
  public:
    explicit RechazadosCsv(const QString& ruta);
    void fila(const QString& tabla, const QStringList& columnas, qint64 numero,
              const std::vector<Celda>& celdas);
    void cerrar();

  private:
    void escribir(const QByteArray& linea);
    QFile archivo;
    QString ultimaTabla;
};

}  // namespace kastrel
