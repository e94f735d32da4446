/*
 * Reads the candidate-list options that candidatos and cedulas share into OpcionesCandidatos, then
 * opens the register and gives a query its statement from them. leerOpcionesCandidatos fills db,
 * filtro and the two flags; prepararCandidatos only reads them, so it must be called afterwards.
 * An option none of the shared branches knows is passed to the command's propia callback, which
 * takes its own values from the same list.
 */
#include "OpcionesCandidatos.h"

#include "Commands.h"
#include "Connection.h"
#include "DataSet.h"
#include "DatabaseError.h"
#include "RegisterCheck.h"

using namespace kastrel;

bool valorDeOpcion(QStringList& args, QString& destino) {
    // A following argument that starts with "--" counts as the next option, so a path or key given
    // this way cannot begin with "--".
    if (args.isEmpty() || args.first().startsWith(QLatin1String("--"))) return false;
    destino = args.takeFirst();
    return true;
}

void leerOpcionesCandidatos(QStringList args, OpcionesCandidatos& o, const OpcionPropia& propia) {
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--db")) {
            if (!valorDeOpcion(args, o.db))
                throw ErrorDeUso(QStringLiteral("--db necesita una ruta."));
        } else if (a == QLatin1String("--direccion")) {
            QString direccion;
            if (!valorDeOpcion(args, direccion))
                throw ErrorDeUso(QStringLiteral("--direccion necesita la clave de un área."));
            bool numero = false;
            // "12" gives 12 with numero true; "12a" or an empty text leaves numero false and is
            // refused.
            const qlonglong clave = direccion.toLongLong(&numero);
            if (!numero)
                throw ErrorDeUso(
                    QStringLiteral("--direccion espera la clave numérica de un área: %1")
                        .arg(direccion));
            o.filtro.porDireccion = true;
            o.filtro.direccion = clave;
            o.conFiltros = true;
        } else if (a == QLatin1String("--nombre") || a == QLatin1String("--apaterno") ||
                   a == QLatin1String("--amaterno")) {
            // The three name options share porNombre; repeating one replaces its earlier text.
            QString& destino = a == QLatin1String("--nombre")     ? o.filtro.nombre
                               : a == QLatin1String("--apaterno") ? o.filtro.apaterno
                                                                  : o.filtro.amaterno;
            // An empty text is a real filter: it leaves out rows with no value.
            if (args.isEmpty()) throw ErrorDeUso(QStringLiteral("%1 necesita un texto.").arg(a));
            // Unlike valorDeOpcion, this takes the next argument even when it starts with "--".
            destino = args.takeFirst();
            o.filtro.porNombre = true;
            o.conFiltros = true;
        } else if (a == QLatin1String("--tipo")) {
            if (args.isEmpty())
                throw ErrorDeUso(QStringLiteral("--tipo necesita un tipo de puesto."));
            // Taken as given, with the same rule as the name options; a repeated --tipo keeps the
            // last.
            o.filtro.tipoPuesto = args.takeFirst();
            o.conFiltros = true;
        } else if (a == QLatin1String("--jefes")) {
            o.filtro.soloJefes = true;
            o.conFiltros = true;
        } else if (a == QLatin1String("--elegidos")) {
            // --elegidos does not set conFiltros: on its own it narrows the initial statement
            // rather than a search.
            o.elegidos = true;
        } else if (!propia || !propia(a, args)) {
            throw ErrorDeUso(QStringLiteral("Opción no válida: %1").arg(a));
        }
    }
}

void prepararCandidatos(const OpcionesCandidatos& o, Connection& conn, Query& consulta) {
    try {
        openRegister(conn, o.db);
    } catch (const DatabaseError& e) {
        throw ErrorDeUso(e.message());  // the register named is the administrator's input
    }
    // --direccion always names an area, so the search is never incomplete.
    const QString sentencia =
        o.conFiltros ? sentenciaBusquedaCandidatos(o.filtro) : sentenciaInicialCandidatos();
    // sentenciaSoloElegidos wraps whichever statement was chosen, filtered or initial.
    consulta.setSQL(o.elegidos ? sentenciaSoloElegidos(sentencia) : sentencia);
}
