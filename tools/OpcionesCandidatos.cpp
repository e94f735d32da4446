#include "OpcionesCandidatos.h"

#include "Connection.h"
#include "DataSet.h"
#include "DatabaseError.h"
#include "RegisterCheck.h"

using namespace kastrel;

bool valorDeOpcion(QStringList& args, QString& destino) {
    if (args.isEmpty() || args.first().startsWith(QLatin1String("--"))) return false;
    destino = args.takeFirst();
    return true;
}

QString leerOpcionesCandidatos(QStringList args, OpcionesCandidatos& o,
                               const OpcionPropia& propia) {
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--db")) {
            if (!valorDeOpcion(args, o.db)) return QStringLiteral("--db necesita una ruta.");
        } else if (a == QLatin1String("--direccion")) {
            QString direccion;
            if (!valorDeOpcion(args, direccion))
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
            QString error;
            const bool conocida = propia && propia(a, args, error);
            if (!error.isEmpty()) return error;
            if (!conocida) return QStringLiteral("Opción no válida: %1").arg(a);
        }
    }
    return QString();
}

QString prepararCandidatos(const OpcionesCandidatos& o, Connection& conn, Query& consulta) {
    try {
        openRegister(conn, o.db);
    } catch (const DatabaseError& e) {
        return e.message();
    }
    QString sentencia = sentenciaInicialCandidatos();
    if (o.conFiltros) {
        const std::optional<QString> busqueda = sentenciaBusquedaCandidatos(o.filtro);
        if (!busqueda) return QString::fromUtf8(kDebeElegirDireccion);
        sentencia = *busqueda;
    }
    consulta.setSQL(o.elegidos ? sentenciaSoloElegidos(sentencia) : sentencia);
    return QString();
}
