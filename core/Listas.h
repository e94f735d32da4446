#pragma once

// The fixed lists the screens offer and the command-line tool accepts; each
// exists here only.

#include <QStringList>

namespace kastrel {

// "ENERO" .. "DICIEMBRE", as the forms print them.
const QStringList &meses();
// "Primero", "Segundo", "Tercero": the four-month periods of the year.
const QStringList &periodos();
// The post types a post may have, as the catalogue offers them.
const QStringList &tiposPuesto();
// The post types the issue screen filters by: the catalogue's, service
// first, plus heads of department.
const QStringList &tiposPuestoFiltro();

inline constexpr const char *kTipoServicios = "SERVICIOS";

}  // namespace kastrel
