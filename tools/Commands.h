#pragma once

#include <QStringList>

// Each command takes the arguments after its name and returns the exit
// code: 0 done, 2 bad usage or input (with a message on stderr), 1 failure.
int cmdInit(const QStringList& args);
int cmdCandidatos(const QStringList& args);
int cmdCedulas(const QStringList& args);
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

// Prints text on stderr with a line end.
void errorLine(const QString& text);

// "1 cédula", "2 cédulas": the count with the word that goes with it.
QString cuenta(qint64 n, const QString& uno, const QString& varios);

// Whether standard error is a terminal, where progress may be shown.
bool stderrIsTerminal();
// Rewrites the terminal's current line with text; `last` ends the line.
void progressLine(const QString& text, bool last);
