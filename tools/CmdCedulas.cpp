// kastrel-admin cedulas: the evaluation forms of a candidate list written to
// a PDF without the window, through the issue screen's statements, its
// templates and the preview's renderer.

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include "Commands.h"
#include "Connection.h"
#include "DataSetReport.h"
#include "DatabaseError.h"
#include "Emision.h"
#include "Listas.h"
#include "OpcionesCandidatos.h"
#include "OpcionesRegistro.h"
#include "RegistroEmision.h"
#include "ReportOutput.h"
#include "ReportRenderer.h"

using namespace kastrel;

namespace {

struct OpcionesCedulas {
    OpcionesCandidatos lista;
    QString pdf, periodo, anio, mes, plantillas;
    bool blanco = false;
};

// The item of `validos` that `texto` names, letter case aside; empty if none.
QString elegir(const QStringList& validos, const QString& texto) {
    for (const QString& v : validos)
        if (v.compare(texto, Qt::CaseInsensitive) == 0) return v;
    return QString();
}

bool propia(OpcionesCedulas& o, const QString& a, QStringList& args, QString& error) {
    auto valor = [&](QString& destino, const QString& falta) {
        if (!valorDeOpcion(args, destino)) error = falta;
        return true;
    };
    if (a == QLatin1String("--pdf"))
        return valor(o.pdf, QStringLiteral("--pdf necesita una ruta."));
    if (a == QLatin1String("--plantillas"))
        return valor(o.plantillas, QStringLiteral("--plantillas necesita una carpeta."));
    if (a == QLatin1String("--anio"))
        return valor(o.anio, QStringLiteral("--anio necesita un año."));
    if (a == QLatin1String("--blanco")) return o.blanco = true;
    if (a == QLatin1String("--periodo") || a == QLatin1String("--mes")) {
        const bool periodo = a == QLatin1String("--periodo");
        const QStringList& validos = periodo ? periodos() : meses();
        const QString lista = validos.join(QStringLiteral(", "));
        QString texto;
        if (!valorDeOpcion(args, texto)) {
            error = QStringLiteral("%1 necesita uno de: %2.").arg(a, lista);
            return true;
        }
        (periodo ? o.periodo : o.mes) = elegir(validos, texto);
        if ((periodo ? o.periodo : o.mes).isEmpty())
            error = QStringLiteral("%1 no admite «%2»; use uno de: %3.").arg(a, texto, lista);
        return true;
    }
    return false;
}

// Options that do not go together or are missing; empty when all is well.
QString revisar(const OpcionesCedulas& o) {
    if (o.pdf.isEmpty()) return QStringLiteral("Falta --pdf ARCHIVO (el PDF que se escribe).");
    if (o.blanco) {
        if (o.lista.conFiltros || o.lista.elegidos || !o.periodo.isEmpty() || !o.mes.isEmpty() ||
            !o.anio.isEmpty())
            return QStringLiteral(
                "--blanco es el formato sin datos: no admite filtros, "
                "período, mes ni año.");
        return QString();
    }
    if (o.lista.db.isEmpty()) return QStringLiteral("Falta --db RUTA (la base de datos).");
    const bool jefes = o.lista.filtro.soloJefes;
    if (jefes && !o.periodo.isEmpty())
        return QStringLiteral(
            "Con --jefes la cédula es de un mes: use --mes en lugar de --periodo.");
    if (!jefes && !o.mes.isEmpty())
        return QStringLiteral("--mes es para las cédulas de jefes: añada --jefes o use --periodo.");
    if (jefes && o.mes.isEmpty()) return QStringLiteral("Falta --mes MES (cédulas de jefes).");
    if (!jefes && o.periodo.isEmpty())
        return QStringLiteral("Falta --periodo Primero|Segundo|Tercero.");
    static const QRegularExpression anio(QStringLiteral("^[0-9]{4}$"));
    if (o.anio.isEmpty()) return QStringLiteral("Falta --anio AÑO.");
    if (!anio.match(o.anio).hasMatch())
        return QStringLiteral("--anio espera un año de cuatro cifras: %1").arg(o.anio);
    return QString();
}

// Progress on a terminal only: a log or a pipe gets the result line alone.
ReportProgress avance() {
    if (!stderrIsTerminal()) return {};
    return [ultimo = -1](int hechas, int total) mutable {
        const int ciento = int(qint64(hechas) * 100 / total);
        if (ciento != ultimo) {
            ultimo = ciento;
            progressLine(QStringLiteral("Páginas escritas: %1 de %2").arg(hechas).arg(total),
                         hechas == total);
        }
        return true;
    };
}

// Writes the PDF; the exit code.
int escribir(const Report& reporte, const ReportDataset* datos, const QString& pdf, int cedulas) {
    const ReportRenderer renderer(reporte, datos);
    if (renderer.pageCount() == 0) {
        errorLine(QStringLiteral("La lista de candidatos está vacía: no se escribió ningún PDF."));
        return 1;
    }
    QString error;
    if (!exportPdf(renderer, pdf, reporte.name, error, avance())) {
        errorLine(error);
        return 1;
    }
    QTextStream(stdout)
        << QStringLiteral("%1 (%2) %3 en %4")
               .arg(cuenta(cedulas, QStringLiteral("cédula"), QStringLiteral("cédulas")),
                    cuenta(renderer.pageCount(), QStringLiteral("página"),
                           QStringLiteral("páginas")),
                    cedulas == 1 ? QStringLiteral("escrita") : QStringLiteral("escritas"), pdf)
        << Qt::endl;
    return 0;
}

// Records the batch written; a register not yet brought up to date keeps no
// record. The exit code: the forms are written either way, so a failure
// to record is reported and counted as one.
int anotar(Connection& conn, const Emision& e) {
    try {
        registrarEmision(conn, e);
        return 0;
    } catch (const DatabaseError& fallo) {
        errorLine(
            QStringLiteral("Las cédulas se escribieron, pero no se pudo anotar la emisión: %1")
                .arg(fallo.message()));
        return 1;
    }
}

}  // namespace

int cmdCedulas(const QStringList& args) {
    OpcionesCedulas o;
    QString error = leerOpcionesCandidatos(
        args, o.lista, [&](const QString& a, QStringList& resto, QString& fallo) {
            return propia(o, a, resto, fallo);
        });
    if (error.isEmpty()) error = revisar(o);
    if (!error.isEmpty()) {
        errorLine(error);
        return 2;
    }
    if (!o.plantillas.isEmpty()) {
        if (!QFileInfo(o.plantillas).isDir()) {
            errorLine(QStringLiteral("No existe la carpeta de plantillas: %1").arg(o.plantillas));
            return 2;
        }
        setTemplateFolder(QDir(o.plantillas).absolutePath() + u'/');
    }

    Report reporte;
    if (o.blanco) {
        if (!prepareBlank(reporte, error)) {
            errorLine(error);
            return 2;
        }
        Connection conn;
        if (!o.lista.db.isEmpty()) {
            if (const QString fallo = abrirRegistro(o.lista.db, conn); !fallo.isEmpty()) {
                errorLine(fallo);
                return 2;
            }
        }
        const int code = escribir(reporte, nullptr, o.pdf, 1);
        if (code != 0 || !conn.Connected()) return code;
        return anotar(conn, emisionEnBlanco(usuarioDelSistema()));
    }
    const IssueRequest pedido{o.lista.filtro.soloJefes, o.lista.filtro.tipoPuesto, o.periodo, o.mes,
                              o.anio};
    if (!prepareIssue(pedido, reporte, error)) {
        errorLine(error);
        return 2;
    }
    Connection conn;
    Query consulta(&conn);
    if (const QString fallo = prepararCandidatos(o.lista, conn, consulta); !fallo.isEmpty()) {
        errorLine(fallo);
        return 2;
    }
    try {
        consulta.Open();
        const DataSetReport datos(consulta);
        const int code = escribir(reporte, &datos, o.pdf, datos.recordCount());
        if (code != 0) return code;
        return anotar(conn, emisionDe(pedido, consulta.SQL(), &datos, usuarioDelSistema()));
    } catch (const DatabaseError& e) {
        errorLine(e.message());
        return 2;
    }
}
