/*
 * Builds the issue record for a batch. condicionesDe pulls the filter conditions out of the
 * candidate statement's text. emisionDe fills in the template, period, year and filters, then
 * copies each dataset record's "ide" key. emisionEnBlanco records one blank form with no
 * employees.
 */
#include "RegistroEmision.h"

#include <QRegularExpression>

#include "ReportDataset.h"

namespace kastrel {

QString condicionesDe(const QString& sentencia) {
    // The lazy capture stops at the first "order by" or at the end, so "select * from t where a=1
    // order by b" gives "a=1"; conditions may span lines.
    static const QRegularExpression donde(
        QStringLiteral("\\bwhere\\b(.*?)(\\border\\s+by\\b|$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = donde.match(sentencia);
    return m.hasMatch() ? m.captured(1).simplified() : QString();
}

Emision emisionDe(const IssueRequest& pedido, const QString& sentencia, const ReportDataset* datos,
                  const QString& usuario) {
    Emision e;
    e.fecha = QDateTime::currentDateTime();
    e.usuario = usuario;
    e.plantilla = templateFileName(pedido.soloJefes, pedido.tipoPuesto);
    // A chiefs-only batch records the chief's month in place of the period.
    e.periodo = pedido.soloJefes ? pedido.mesJefe : pedido.periodo;
    e.anio = pedido.anio;
    e.filtros = condicionesDe(sentencia);
    if (datos) {
        e.cedulas = datos->recordCount();
        for (int r = 0; r < e.cedulas; ++r)
            e.empleados << datos->value(r, QStringLiteral("ide")).toLongLong();
    }
    return e;
}

Emision emisionEnBlanco(const QString& usuario) {
    Emision e;
    e.fecha = QDateTime::currentDateTime();
    e.usuario = usuario;
    e.plantilla = kBlankTemplate;
    e.cedulas = 1;
    return e;
}

}  // namespace kastrel
