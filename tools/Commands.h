#pragma once

#include <QStringList>

// Each command takes the arguments after its name and returns the exit
// code: 0 done, 2 bad usage or input (with a message on stderr), 1 failure.
int cmdInit(const QStringList& args);
int cmdCandidatos(const QStringList& args);
int cmdCedulas(const QStringList& args);
// 0 all imported, 3 rows rejected, 2 bad input, 1 write failed, 130 interrupted.
int cmdImportar(const QStringList& args);

// Prints text on stderr with a line end.
void errorLine(const QString& text);
