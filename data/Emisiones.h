#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <vector>

namespace kastrel {

class Connection;

// One batch of evaluation forms issued: who, when, from which template, for
// which period (or month, for heads) and year, with which filters, and for
// which employees.
struct Emision {
    qint64 ide = -1;
    QDateTime fecha;
    QString usuario, plantilla, periodo, anio, filtros;
    int cedulas = 0;
    QList<qint64> empleados;
};

// Records the batch and seals it. Gives false, writing nothing, when the
// register has not been brought up to date (no record table).
bool registrarEmision(Connection& conn, const Emision& e);

// The batches issued between the two days (both included; a null day leaves
// that end open), oldest first.
std::vector<Emision> leerEmisiones(Connection& conn, const QDate& desde, const QDate& hasta);

// The operating-system user running the program ("desconocido" if none).
QString usuarioDelSistema();

}  // namespace kastrel
