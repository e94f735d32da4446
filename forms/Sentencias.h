#pragma once

#include <QDate>
#include <QString>

// Statements of the search and the action log, built without a window.

// Every employee with the full name, post and area.
QString sentenciaBaseBuscar();
// Employees whose full name holds texto anywhere; '%' and '_' typed in it
// stay wildcards, and quotes are searched for, never executed.
QString sentenciaBuscar(const QString& texto);
// The action log rows of one day, with the name of the user.
QString sentenciaBitacora(const QDate& dia);
