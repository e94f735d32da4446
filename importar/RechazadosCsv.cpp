/*
 * Writes the rows an import left out as a UTF-8 CSV file. The constructor creates the file, fila
 * adds a heading whenever the table changes and then one line per row, and cerrar flushes. Each
 * write failure throws DatabaseError.
 */
#include "RechazadosCsv.h"

#include "DatabaseError.h"

namespace kastrel {

namespace {
// Doubles each quote inside and wraps the text in quotes: a"b becomes "a""b".
QByteArray entreComillas(const QByteArray& t) {
    QByteArray r = t;
    r.replace('"', "\"\"");
    return '"' + r + '"';
}
}  // namespace

RechazadosCsv::RechazadosCsv(const QString& ruta) : archivo(ruta) {
    // NewOnly makes the open fail when the file already exists.
    if (!archivo.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw DatabaseError(QStringLiteral("No se puede crear el archivo %1.").arg(ruta));
    // The byte order mark lets a spreadsheet read the accents as UTF-8.
    escribir("\xEF\xBB\xBF");
}

void RechazadosCsv::escribir(const QByteArray& linea) {
    if (archivo.write(linea) != linea.size())
        throw DatabaseError(
            QStringLiteral("No se pudo escribir el archivo %1.").arg(archivo.fileName()));
}

void RechazadosCsv::fila(const QString& tabla, const QStringList& columnas, qint64 numero,
                         const std::vector<Celda>& celdas) {
    // One heading per table as long as each table's rows arrive together.
    if (tabla != ultimaTabla) {
        QByteArrayList cabecera{"\"Tabla\"", "\"Fila\""};
        for (const QString& c : columnas) cabecera << entreComillas(c.toUtf8());
        escribir(cabecera.join(',') + "\r\n");
        ultimaTabla = tabla;
    }
    QByteArrayList campos{entreComillas(tabla.toUtf8()), QByteArray::number(numero)};
    for (const Celda& c : celdas) {
        switch (c.tipo) {
            case Celda::Tipo::Nulo:
                campos << QByteArray();
                break;
            case Celda::Tipo::Entero:
                campos << QByteArray::number(c.entero);
                break;
            case Celda::Tipo::Real:
                // 17 significant digits let the text read back as the same double.
                campos << QByteArray::number(c.real, 'g', 17);
                break;
            case Celda::Tipo::Fecha:
                campos << entreComillas(textoFecha(c.real).toUtf8());
                break;
            case Celda::Tipo::Texto:
                campos << entreComillas(c.texto);
                break;
        }
    }
    escribir(campos.join(',') + "\r\n");
}

void RechazadosCsv::cerrar() {
    if (!archivo.flush())
        throw DatabaseError(
            QStringLiteral("No se pudo escribir el archivo %1.").arg(archivo.fileName()));
    archivo.close();
}

}  // namespace kastrel
