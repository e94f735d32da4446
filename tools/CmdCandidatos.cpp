// kastrel-admin candidatos: the issue screen's candidate list written to an
// .xlsx without the window, with the same statements and the same writer.

#include <QFileInfo>
#include <QTextStream>

#include "Candidatos.h"
#include "Commands.h"
#include "Connection.h"
#include "DataSetSheet.h"
#include "DatabaseError.h"
#include "XlsxExport.h"

using namespace kastrel;

namespace {

struct Opciones {
    QString db, xlsx;
    FiltroCandidatos filtro;
    bool conFiltros = false;  // any search option: otherwise the initial statement
    bool elegidos = false;
};

// Fills o from args; an empty result means success, else the message.
QString leerOpciones(QStringList args, Opciones& o) {
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        auto valor = [&](QString& destino) -> bool {
            if (args.isEmpty() || args.first().startsWith(QLatin1String("--"))) return false;
            destino = args.takeFirst();
            return true;
        };
        QString direccion;
        bool ok = true;
        if (a == QLatin1String("--db")) {
            ok = valor(o.db);
        } else if (a == QLatin1String("--xlsx")) {
            ok = valor(o.xlsx);
        } else if (a == QLatin1String("--direccion")) {
            if (!valor(direccion))
                return QStringLiteral("--direccion necesita la clave de un área.");
            bool numero = false;
            const qlonglong clave = direccion.toLongLong(&numero);
            if (!numero)
                return QStringLiteral("--direccion espera la clave numérica de un área: %1")
                    .arg(direccion);
            o.filtro.porDireccion = true;
            o.filtro.direccion = clave;
            o.conFiltros = true;
        } else if (a == QLatin1String("--nombre") || a == QLatin1String("--apaterno") ||
                   a == QLatin1String("--amaterno")) {
            QString& destino = a == QLatin1String("--nombre")     ? o.filtro.nombre
                               : a == QLatin1String("--apaterno") ? o.filtro.apaterno
                                                                  : o.filtro.amaterno;
            // An empty text is a real filter: it leaves out rows with no value.
            if (args.isEmpty()) return QStringLiteral("%1 necesita un texto.").arg(a);
            destino = args.takeFirst();
            o.filtro.porNombre = true;
            o.conFiltros = true;
        } else if (a == QLatin1String("--tipo")) {
            if (args.isEmpty()) return QStringLiteral("--tipo necesita un tipo de puesto.");
            o.filtro.tipoPuesto = args.takeFirst();
            o.conFiltros = true;
        } else if (a == QLatin1String("--jefes")) {
            o.filtro.soloJefes = true;
            o.conFiltros = true;
        } else if (a == QLatin1String("--elegidos")) {
            o.elegidos = true;
        } else {
            return QStringLiteral("Opción no válida: %1").arg(a);
        }
        if (!ok) return QStringLiteral("%1 necesita una ruta.").arg(a);
    }
    if (o.db.isEmpty()) return QStringLiteral("Falta --db RUTA (la base de datos).");
    if (o.xlsx.isEmpty()) return QStringLiteral("Falta --xlsx ARCHIVO (la hoja que se escribe).");
    return QString();
}

}  // namespace

int cmdCandidatos(const QStringList& args) {
    Opciones o;
    if (const QString error = leerOpciones(args, o); !error.isEmpty()) {
        errorLine(error);
        return 2;
    }
    Connection conn;
    try {
        if (!QFileInfo(o.db).isFile())
            throw DatabaseError(QStringLiteral("No existe la base de datos: %1").arg(o.db));
        conn.Open(o.db);
    } catch (const DatabaseError& e) {
        errorLine(e.message());
        return 2;
    }
    QString sentencia = sentenciaInicialCandidatos();
    if (o.conFiltros) {
        const std::optional<QString> busqueda = sentenciaBusquedaCandidatos(o.filtro);
        if (!busqueda) {
            errorLine(QString::fromUtf8(kDebeElegirDireccion));
            return 2;
        }
        sentencia = *busqueda;
    }
    if (o.elegidos) sentencia = sentenciaSoloElegidos(sentencia);
    try {
        Query consulta(&conn);
        consulta.setSQL(sentencia);
        consulta.Open();
        const DataSetSheet hoja(consulta, columnasCandidatos());
        exportXlsx(o.xlsx, hoja);
        QTextStream(stdout)
            << QStringLiteral("%1 candidatos escritos en %2").arg(hoja.rowCount()).arg(o.xlsx)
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
