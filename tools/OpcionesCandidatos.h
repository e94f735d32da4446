#pragma once

// The candidate-list options that kastrel-admin candidatos and cedulas share:
// the database, the issue screen's filters and the marked batch.

#include <QStringList>
#include <functional>

#include "Candidatos.h"

namespace kastrel {
class Connection;
class Query;
}  // namespace kastrel

struct OpcionesCandidatos {
    QString db;
    kastrel::FiltroCandidatos filtro;
    bool conFiltros = false;  // any search option: otherwise the initial statement
    bool elegidos = false;
};

// Takes the value that follows an option; false when there is none (the end
// of the list or another option).
bool valorDeOpcion(QStringList& args, QString& destino);

// A command's own option: called with an option the shared ones do not know
// and the arguments after it. Answers false when it does not know it either;
// a wrong value throws ErrorDeUso.
using OpcionPropia = std::function<bool(const QString& opcion, QStringList& args)>;

// Reads every argument into o (and the command's own options through
// `propia`); a wrong or unknown one throws ErrorDeUso. --db is not checked
// here: some commands do without it.
void leerOpcionesCandidatos(QStringList args, OpcionesCandidatos& o,
                            const OpcionPropia& propia = {});

// Opens the database named by --db on conn and gives consulta the statement
// the options ask for, as the issue screen would build it (the caller opens
// it). A register that cannot be opened throws ErrorDeUso.
void prepararCandidatos(const OpcionesCandidatos& o, kastrel::Connection& conn,
                        kastrel::Query& consulta);
