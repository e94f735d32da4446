/*
 * Each list is built on its first call and then returned by reference for the rest of the run. The
 * post-type lists share kTipoServicios, which templates are also matched against exactly.
 */
#include "Listas.h"

namespace kastrel {

const QStringList &meses() {
    static const QStringList lista{"ENERO",      "FEBRERO", "MARZO",     "ABRIL",
                                   "MAYO",       "JUNIO",   "JULIO",     "AGOSTO",
                                   "SEPTIEMBRE", "OCTUBRE", "NOVIEMBRE", "DICIEMBRE"};
    return lista;
}

// The order matters: a period's index times four is where its months start in meses().
const QStringList &periodos() {
    static const QStringList lista{"Primero", "Segundo", "Tercero"};
    return lista;
}

const QStringList &tiposPuesto() {
    static const QStringList lista{"ADMINISTRATIVO", kTipoServicios};
    return lista;
}

const QStringList &tiposPuestoFiltro() {
    static const QStringList lista{kTipoServicios, "ADMINISTRATIVO", "JEFE DE DEPARTAMENTO"};
    return lista;
}

}  // namespace kastrel
