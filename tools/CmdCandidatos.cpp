// kastrel-admin candidatos: the issue screen's candidate list written to an
// .xlsx without the window, with the same statements and the same writer.

#include <QTextStream>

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
    QString error =
        leerOpcionesCandidatos(args, o, [&](const QString& a, QStringList& resto, QString& fallo) {
            if (a != QLatin1String("--xlsx")) return false;
            if (!valorDeOpcion(resto, xlsx)) fallo = QStringLiteral("--xlsx necesita una ruta.");
            return true;
        });
    if (error.isEmpty() && o.db.isEmpty())
        error = QStringLiteral("Falta --db RUTA (la base de datos).");
    if (error.isEmpty() && xlsx.isEmpty())
        error = QStringLiteral("Falta --xlsx ARCHIVO (la hoja que se escribe).");
    if (!error.isEmpty()) {
        errorLine(error);
        return 2;
    }
    Connection conn;
    Query consulta(&conn);
    if (const QString fallo = prepararCandidatos(o, conn, consulta); !fallo.isEmpty()) {
        errorLine(fallo);
        return 2;
    }
    try {
        // Rows go from the statement to the writer one at a time: the whole
        // register is never held in memory.
        QuerySheetStream hoja(conn, consulta.SQL(), columnasCandidatos());
        ExportProgress avance;
        if (stderrIsTerminal())
            avance = [](int hechas, int) {
                progressLine(QStringLiteral("Filas escritas: %1").arg(hechas), false);
                return true;
            };
        exportXlsx(xlsx, hoja, avance);
        if (stderrIsTerminal())
            progressLine(QStringLiteral("Filas escritas: %1").arg(hoja.rowsRead()), true);
        QTextStream(stdout) << QStringLiteral("%1 %2 en %3")
                                   .arg(cuenta(hoja.rowsRead(), QStringLiteral("candidato"),
                                               QStringLiteral("candidatos")),
                                        hoja.rowsRead() == 1 ? QStringLiteral("escrito")
                                                             : QStringLiteral("escritos"),
                                        xlsx)
                            << Qt::endl;
    } catch (const DatabaseError& e) {
        errorLine(e.message());
        return 2;
    } catch (const ExportError& e) {
        errorLine(e.message());
        return 1;
    }
    return 0;
}
