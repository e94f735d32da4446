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
        consulta.Open();
        const DataSetSheet hoja(consulta, columnasCandidatos());
        ExportProgress avance;
        if (stderrIsTerminal())
            avance = [](int hechas, int total) {
                progressLine(QStringLiteral("Filas escritas: %1 de %2").arg(hechas).arg(total),
                             hechas == total);
                return true;
            };
        exportXlsx(xlsx, hoja, avance);
        QTextStream(stdout) << QStringLiteral("%1 %2 en %3")
                                   .arg(cuenta(hoja.rowCount(), QStringLiteral("candidato"),
                                               QStringLiteral("candidatos")),
                                        hoja.rowCount() == 1 ? QStringLiteral("escrito")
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
