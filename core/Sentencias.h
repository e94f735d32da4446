#pragma once

#include <QDate>
#include <QString>

// Statements of the screens that are no reports, built without a window.

// Every employee with the full name, post and area.
QString sentenciaBaseBuscar();
// Employees whose full name holds texto anywhere; '%' and '_' typed in it
// stay wildcards, and quotes are searched for, never executed.
QString sentenciaBuscar(const QString& texto);
// The action log rows of one day, with the name of the user.
QString sentenciaBitacora(const QDate& dia);
// The employee screen's lookups: areas by name and person in charge, posts
// by name.
QString sentenciaAreas();
QString sentenciaPuestos();
// The action log screen's query before the first search: every row.
QString sentenciaHistorial();
