#pragma once

#include <QString>

#include "Emision.h"
#include "Emisiones.h"

namespace kastrel {

class ReportDataset;

// The record of a batch issued through the issue screen's statements and
// templates: template, period or month, year, the conditions of the
// candidate statement and the employees' keys. `datos` is null for the
// blank form.
Emision emisionDe(const IssueRequest& pedido, const QString& sentencia, const ReportDataset* datos,
                  const QString& usuario);
Emision emisionEnBlanco(const QString& usuario);

// The conditions of a candidate statement, between "Where" and "Order by";
// empty when it has none (every employee).
QString condicionesDe(const QString& sentencia);

}  // namespace kastrel
