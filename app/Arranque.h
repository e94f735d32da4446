#pragma once

class QApplication;

// What the program sets up before its first window: name, Spanish locale and
// Qt's own Spanish texts, the "Sky" look. Shared by the program and its
// start-up benchmark.
void prepararAplicacion(QApplication& app);
