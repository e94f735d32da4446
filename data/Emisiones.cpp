/*
 * Records issued batches of evaluation forms in the Emisiones chain and reads them back, and names
 * the operating-system user. registrarEmision flattens an Emision into one row, with the employee
 * keys joined by commas, and hands it to agregarSellado. leerEmisiones selects the same columns
 * and rebuilds each Emision, splitting the keys again.
 */
#include "Emisiones.h"

#include <QStringList>
#include <QtGlobal>

#include "Connection.h"
#include "Sellos.h"

namespace kastrel {

bool registrarEmision(Connection& conn, const Emision& e) {
    const Cadena& c = cadenaEmisiones();
    if (!tieneSellos(conn, c)) return false;
    QStringList claves;
    for (qint64 k : e.empleados) claves << QString::number(k);
    // A null text becomes a null value, while an empty but non-null text is stored as an empty
    // string.
    auto texto = [](const QString& t) { return t.isNull() ? QVariant() : QVariant(t); };
    // An invalid fecha is replaced by the current time. The values follow the order of the columns
    // leerEmisiones selects.
    agregarSellado(
        conn, c,
        {e.fecha.isValid() ? e.fecha : QDateTime::currentDateTime(), texto(e.usuario), e.plantilla,
         texto(e.periodo), texto(e.anio), texto(e.filtros), e.cedulas, claves.join(u',')});
    return true;
}

std::vector<Emision> leerEmisiones(Connection& conn, const QDate& desde, const QDate& hasta) {
    QStringList condiciones;
    std::vector<QVariant> valores;
    if (desde.isValid()) {
        condiciones << QStringLiteral("\"Fecha\" >= ?");
        valores.push_back(QDateTime(desde, QTime(0, 0)));
    }
    if (hasta.isValid()) {
        condiciones << QStringLiteral("\"Fecha\" < ?");
        // The bound is the next midnight with a strict comparison, so all of the hasta day is
        // included: for hasta on day D, 23:59:59 of D passes but 00:00 of D+1 does not.
        valores.push_back(QDateTime(hasta.addDays(1), QTime(0, 0)));
    }
    const QString donde = condiciones.isEmpty() ? QString()
                                                : QStringLiteral(" WHERE ") +
                                                      condiciones.join(QStringLiteral(" AND "));
    std::vector<Emision> out;
    conn.forEachRow(
        QStringLiteral("SELECT ide, \"Fecha\", \"Usuario\", \"Plantilla\", \"Periodo\", "
                       "\"Anio\", \"Filtros\", \"Cedulas\", \"Empleados\" FROM \"Emisiones\"%1 "
                       "ORDER BY \"Fecha\", ide")
            .arg(donde),
        valores, [&](const std::vector<QVariant>& f) {
            Emision e;
            e.ide = f[0].toLongLong();
            // Fecha may come back as a date-time or as text in storedDateFormat().
            e.fecha =
                f[1].typeId() == QMetaType::QDateTime
                    ? f[1].toDateTime()
                    : QDateTime::fromString(f[1].toString(), QLatin1String(storedDateFormat()));
            e.usuario = f[2].toString();
            e.plantilla = f[3].toString();
            e.periodo = f[4].toString();
            e.anio = f[5].toString();
            e.filtros = f[6].toString();
            e.cedulas = f[7].toInt();
            // SkipEmptyParts makes an empty Empleados text an empty list rather than one zero key.
            for (const QString& k : f[8].toString().split(u',', Qt::SkipEmptyParts))
                e.empleados << k.toLongLong();
            out.push_back(e);
        });
    return out;
}

QString usuarioDelSistema() {
    // The first non-empty of USER, LOGNAME and USERNAME is taken, covering both Unix and Windows
    // environments.
    for (const char* var : {"USER", "LOGNAME", "USERNAME"}) {
        const QString u = qEnvironmentVariable(var);
        if (!u.isEmpty()) return u;
    }
    return QStringLiteral("desconocido");
}

}  // namespace kastrel
