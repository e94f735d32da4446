#pragma once

// Statements of the candidate list (the issue screen's query, which every
// report template reads as "frxDBDataset1"), in the Jet dialect. Pure text
// building: the screen, the selection screen and kastrel-admin share it.

#include <QString>
#include <QStringList>
#include <QVariant>

#include "Error.h"
#include "Listas.h"

namespace kastrel {

// The issue screen's filter controls, one member per control.
struct FiltroCandidatos {
    bool porDireccion = false;  // CBDireccion "Por Dirección:"
    QVariant direccion;         // LCBDireccion's value (area ide), null if none
    bool porNombre = false;     // CBNombre "Por Nombre:"
    QString nombre;             // ENombre
    QString apaterno;           // EAPaterno
    QString amaterno;           // EAMaterno
    QString tipoPuesto = QString::fromLatin1(kTipoServicios);  // CBTipoPuesto
    bool soloJefes = false;                                    // CBJefes "Sólo jefes:"
};

// Shown when "Por Dirección:" is ticked and no area is chosen.
inline constexpr const char *kDebeElegirDireccion = "Debe elegir una dirección";

// A search the filter controls cannot make: "Por Dirección:" ticked without
// a usable area. Its message is kDebeElegirDireccion.
class FiltroIncompleto : public Error {
  public:
    FiltroIncompleto() : Error(QString::fromUtf8(kDebeElegirDireccion)) {}
};

// The statement the candidate query holds until the first search: every
// employee, no conditions, no order. Two lines joined by '\n'.
QString sentenciaInicialCandidatos();

// The search base: the select list and the joins, one line, no conditions.
QString baseBusquedaCandidatos();

// The search statement of "Buscar". Throws FiltroIncompleto when "Por
// Dirección:" is ticked without a usable area.
QString sentenciaBusquedaCandidatos(const FiltroCandidatos &filtro);

// Run on every closing of the issue screen: clears every batch mark.
QString sentenciaBorrarElegidos();

// The selection screen's "Filtrar": the given candidate statement restricted
// to the marked employees, keeping its order. Restricting an already
// restricted statement returns it unchanged.
QString sentenciaSoloElegidos(const QString &sentencia);

// The twelve columns of the candidate list, in query order; the grid and the
// spreadsheet title each column with its name.
const QStringList &columnasCandidatos();

// Text typed by the user as a Jet literal body: single quotes doubled.
QString textoLiteral(const QString &texto);

}  // namespace kastrel
