#pragma once

#include <QString>

// When the register is missing beside the executable but the old program's
// file of the same name (.mdb) is there, as in an office that copied the new
// program into the old folder, asks whether to bring it across, imports it
// with a progress window and shows the report. Declining or a refused import
// leaves no register, and start-up goes on to its connection message.
// True when the register was made.
bool ofrecerImportacion(const QString& baseName = QStringLiteral("Kastrelia"));
