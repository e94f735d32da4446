#pragma once

namespace kastrel {

// While a statement waits for another copy of the program to free the
// register: a busy cursor at once, after a moment a small box saying so, and
// the windows keep painting (no typing or clicks reach them meanwhile).
void mostrarEsperas();

}  // namespace kastrel
