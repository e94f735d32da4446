#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kastrel {

// What the issue screen's controls say when "Emitir Cédulas" is pressed.
struct SolicitudEmision {
    bool soloJefes = false;  // "Sólo jefes:"
    QString tipoPuesto;      // post-type combo text
    QString periodo;         // period combo text
    QString mesJefe;         // month combo text (heads)
    QString anio;            // year combo text, used as typed
};

// Months and date of a period; none for any text but the three exact ones.
struct TextosPeriodo {
    QStringList meses;  // Mes1..Mes4
    QString fecha;
};
std::optional<TextosPeriodo> textosPeriodo(const QString& periodo, const QString& anio);

// "cedula4.fr3" for exactly "SERVICIOS", "ceduadmin.fr3" for any other post
// type, "jefes.fr3" for heads whatever the post type.
QString plantillaEmision(bool soloJefes, const QString& tipoPuesto);
inline const QString kPlantillaBlanco = QStringLiteral("blanco.fr3");

}  // namespace kastrel
