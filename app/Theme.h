#pragma once

class QApplication;

// The program's look, "Sky": applied once to the whole application.
void aplicarTemaSky(QApplication& app);
