// kastrel-admin cedulas: the evaluation forms of a candidate list written to
// a PDF without the window, through the issue screen's statements, its
// templates and the preview's renderer.

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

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

bool propia(OpcionesCedulas& o, const QString& a, QStringList& args) {
    auto valor = [&](QString& destino, const QString& falta) {
        if (!valorDeOpcion(args, destino)) throw ErrorDeUso(falta);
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
        if (!valorDeOpcion(args, texto))
            throw ErrorDeUso(QStringLiteral("%1 necesita uno de: %2.").arg(a, lista));
        (periodo ? o.periodo : o.mes) = elegir(validos, texto);
        if ((periodo ? o.periodo : o.mes).isEmpty())
            throw ErrorDeUso(
                QStringLiteral("%1 no admite «%2»; use uno de: %3.").arg(a, texto, lista));
        return true;
    }
    return false;
}

// Throws ErrorDeUso for options that do not go together or are missing.
void revisar(const OpcionesCedulas& o) {
    auto falla = [](const QString& texto) { throw ErrorDeUso(texto); };
    if (o.pdf.isEmpty()) falla(QStringLiteral("Falta --pdf ARCHIVO (el PDF que se escribe)."));
    if (o.blanco) {
        if (o.lista.conFiltros || o.lista.elegidos || !o.periodo.isEmpty() || !o.mes.isEmpty() ||
            !o.anio.isEmpty())
            falla(
                QStringLiteral("--blanco es el formato sin datos: no admite filtros, "
                               "período, mes ni año."));
        return;
    }
    if (o.lista.db.isEmpty()) falla(QStringLiteral("Falta --db RUTA (la base de datos)."));
    const bool jefes = o.lista.filtro.soloJefes;
    if (jefes && !o.periodo.isEmpty())
        falla(
            QStringLiteral("Con --jefes la cédula es de un mes: use --mes en lugar de --periodo."));
    if (!jefes && !o.mes.isEmpty())
        falla(QStringLiteral("--mes es para las cédulas de jefes: añada --jefes o use --periodo."));
    if (jefes && o.mes.isEmpty()) falla(QStringLiteral("Falta --mes MES (cédulas de jefes)."));
    if (!jefes && o.periodo.isEmpty())
        falla(QStringLiteral("Falta --periodo Primero|Segundo|Tercero."));
    static const QRegularExpression anio(QStringLiteral("^[0-9]{4}$"));
    if (o.anio.isEmpty()) falla(QStringLiteral("Falta --anio AÑO."));
    if (!anio.match(o.anio).hasMatch())
        falla(QStringLiteral("--anio espera un año de cuatro cifras: %1").arg(o.anio));
}

// Progress on a terminal only: a log or a pipe gets the result line alone.
ReportProgress avance() {
    if (!errorEsTerminal()) return {};
    return [ultimo = -1](int hechas, int total) mutable {
        const int ciento = int(qint64(hechas) * 100 / total);
        if (ciento != ultimo) {
            ultimo = ciento;
            lineaAvance(QStringLiteral("Páginas escritas: %1 de %2").arg(hechas).arg(total),
                        hechas == total);
        }
        return true;
    };
}

// Writes the PDF; the exit codigo.
int escribir(const Report& reporte, const ReportDataset* datos, const QString& pdf, int cedulas) {
    const ReportRenderer renderer(reporte, datos);
    if (renderer.pageCount() == 0) {
        lineaError(QStringLiteral("La lista de candidatos está vacía: no se escribió ningún PDF."));
        return 1;
    }
    exportPdf(renderer, pdf, reporte.name, avance());  // a failure ends with exit codigo 1
    lineaSalida(
        QStringLiteral("%1 (%2) %3 en %4")
            .arg(cuenta(cedulas, QStringLiteral("cédula"), QStringLiteral("cédulas")),
                 cuenta(renderer.pageCount(), QStringLiteral("página"), QStringLiteral("páginas")),
                 cedulas == 1 ? QStringLiteral("escrita") : QStringLiteral("escritas"), pdf));
    return 0;
}

// Records the batch written; a register not yet brought up to date keeps no
// record. The exit codigo: the forms are written either way, so a failure
// to record is reported and counted as one.
int anotar(Connection& conn, const Emision& e) {
    try {
        registrarEmision(conn, e);
        return 0;
    } catch (const DatabaseError& fallo) {
        lineaError(
            QStringLiteral("Las cédulas se escribieron, pero no se pudo anotar la emisión: %1")
                .arg(fallo.message()));
        return 1;
    }
}

// The forms of the candidate list; a template, register or statement that
// fails throws.
int emitir(const OpcionesCedulas& o) {
    const SolicitudEmision pedido{o.lista.filtro.soloJefes, o.lista.filtro.tipoPuesto, o.periodo,
                                  o.mes, o.anio};
    const Report reporte = prepareIssue(pedido);
    Connection conn;
    Query consulta(&conn);
    prepararCandidatos(o.lista, conn, consulta);
    consulta.Open();
    const DataSetReport datos(consulta);
    const int codigo = escribir(reporte, &datos, o.pdf, datos.recordCount());
    if (codigo != 0) return codigo;
    return anotar(conn, emisionDe(pedido, consulta.SQL(), &datos, usuarioDelSistema()));
}

// The blank form, recorded in the register when one is named.
int emitirEnBlanco(const OpcionesCedulas& o) {
    const Report reporte = prepareBlank();
    Connection conn;
    if (!o.lista.db.isEmpty()) abrirRegistro(o.lista.db, conn);
    const int codigo = escribir(reporte, nullptr, o.pdf, 1);
    if (codigo != 0 || !conn.Connected()) return codigo;
    return anotar(conn, emisionEnBlanco(usuarioDelSistema()));
}

}  // namespace

int cmdCedulas(const QStringList& args) {
    OpcionesCedulas o;
    leerOpcionesCandidatos(
        args, o.lista, [&](const QString& a, QStringList& resto) { return propia(o, a, resto); });
    revisar(o);
    if (!o.plantillas.isEmpty()) {
        if (!QFileInfo(o.plantillas).isDir())
            throw ErrorDeUso(
                QStringLiteral("No existe la carpeta de plantillas: %1").arg(o.plantillas));
        setTemplateFolder(QDir(o.plantillas).absolutePath() + u'/');
    }
    try {
        return o.blanco ? emitirEnBlanco(o) : emitir(o);
    } catch (const TemplateError& e) {
        throw ErrorDeUso(e.message());
    } catch (const DatabaseError& e) {
        throw ErrorDeUso(e.message());
    }
}
