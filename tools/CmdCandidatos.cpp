// kastrel-admin candidatos: the issue screen's candidate list written to an
// .xlsx without the window, with the same statements and the same writer.

#include "Commands.h"
#include "Connection.h"
#include "DataSetSheet.h"
#include "DatabaseError.h"
#include "OpcionesCandidatos.h"
#include "XlsxExport.h"

using namespace kastrel;

int cmdCandidatos(const QStringList& args) {
    OpcionesCandidatos o;
    QString xlsx;
    leerOpcionesCandidatos(args, o, [&](const QString& a, QStringList& resto) {
        if (a != QLatin1String("--xlsx")) return false;
        if (!valorDeOpcion(resto, xlsx))
            throw ErrorDeUso(QStringLiteral("--xlsx necesita una ruta."));
        return true;
    });
    if (o.db.isEmpty()) throw ErrorDeUso(QStringLiteral("Falta --db RUTA (la base de datos)."));
    if (xlsx.isEmpty())
        throw ErrorDeUso(QStringLiteral("Falta --xlsx ARCHIVO (la hoja que se escribe)."));
    Connection conn;
    Query consulta(&conn);
    prepararCandidatos(o, conn, consulta);
    try {
        // Rows go from the statement to the writer one at a time: the whole
        // register is never held in memory.
        QuerySheetStream hoja(conn, consulta.SQL(), columnasCandidatos());
        ExportProgress avance;
        if (errorEsTerminal())
            avance = [](int hechas, int) {
                lineaAvance(QStringLiteral("Filas escritas: %1").arg(hechas), false);
                return true;
            };
        exportXlsx(xlsx, hoja, avance);
        if (errorEsTerminal())
            lineaAvance(QStringLiteral("Filas escritas: %1").arg(hoja.rowsRead()), true);
        lineaSalida(
            QStringLiteral("%1 %2 en %3")
                .arg(cuenta(hoja.rowsRead(), QStringLiteral("candidato"),
                            QStringLiteral("candidatos")),
                     hoja.rowsRead() == 1 ? QStringLiteral("escrito") : QStringLiteral("escritos"),
                     xlsx));
    } catch (const DatabaseError& e) {
        throw ErrorDeUso(e.message());
    }
    return 0;  // a failed write (ExportError) ends with exit code 1
}
