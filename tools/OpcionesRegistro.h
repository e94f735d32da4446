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
// many plain arguments it needs. Empty on success, else the message.
QString leerOpcionesRegistro(QStringList args, const QStringList& conValor, int argumentos,
                             OpcionesRegistro& o);

// Opens the register; empty on success, else the message.
QString abrirRegistro(const QString& db, kastrel::Connection& conn);

// Prints text on stdout with a line end.
void outputLine(const QString& text);
