#pragma once

#include <QStringList>

#include "Error.h"

// Each command takes the arguments after its name and returns the exit
// code: 0 done, 2 bad usage or input (with a message on stderr), 1 failure.
// A command ends with exit code 2 by throwing ErrorDeUso; main() prints its
// message, the same as for any other Error a command leaves uncaught (which
// ends with 1).
int cmdInit(const QStringList& args);
int cmdCandidatos(const QStringList& args);
int cmdCedulas(const QStringList& args);
int cmdCopiar(const QStringList& args);
// copiar's work, also the last step of an import into a server register.
int copiarRegistro(const QString& origen, const QString& destino);
int cmdUsuario(const QStringList& args);
// 0 all imported, 3 rows rejected, 2 bad input, 1 write failed, 130 interrupted.
int cmdImportar(const QStringList& args);
// verificar: 0 whole, 4 broken, 3 not brought up to date, 2 bad option or file.
int cmdVerificar(const QStringList& args);
int cmdSello(const QStringList& args);
int cmdActualizar(const QStringList& args);
int cmdEmisiones(const QStringList& args);
int cmdRespaldo(const QStringList& args);
int cmdRestaurar(const QStringList& args);

// The administrator's slip: a wrong or missing option or argument, or a
// register or file named that is not there or cannot be opened.
class ErrorDeUso : public kastrel::Error {
  public:
    using Error::Error;
};

// Prints `texto` on stderr with a line end.
void lineaError(const QString& texto);
// Prints `texto` on stdout with a line end.
void lineaSalida(const QString& texto);

// "1 cédula", "2 cédulas": the count with the word that goes with it.
QString cuenta(qint64 n, const QString& uno, const QString& varios);

// Whether standard error is a terminal, where progress may be shown.
bool errorEsTerminal();
// Rewrites the terminal's current line with `texto`; `ultima` ends the line.
void lineaAvance(const QString& texto, bool ultima);
