#pragma once

// The options of the commands that work on one register: --db RUTA (by
// default Kastrelia.db beside the tool, the program's own register), the
// command's own options with a value, and plain arguments.

#include <QMap>
#include <QStringList>

namespace kastrel {
class Connection;
}

struct OpcionesRegistro {
    QString db;
    QMap<QString, QString> valores;  // own option -> value
    QStringList argumentos;
};

// Reads args; `conValor` names the command's own options, `argumentos` how
// many plain arguments it needs. A wrong or missing one throws ErrorDeUso.
OpcionesRegistro leerOpcionesRegistro(QStringList args, const QStringList& conValor,
                                      int argumentos);

// Opens the register; one that is missing or cannot be opened throws
// ErrorDeUso.
void abrirRegistro(const QString& db, kastrel::Connection& conn);
