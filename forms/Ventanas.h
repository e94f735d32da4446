#pragma once

// Creates the data module and every window once, in the fixed order: the
// login first (it opens the database), then the screens whose tables open
// as they are created. False, with only the login made, when the database
// could not be opened: no screen can work without it.
bool crearVentanas();

// The two halves of crearVentanas, for a start-up that shows the login
// before the screens exist: the data module and the login (false when the
// database could not be opened), then the screens (once; later calls do
// nothing).
bool crearLogin();
void crearPantallas();

// Shows the login and builds the screens, in their order, right after its
// first paint.
void mostrarLogin();

// Frees what crearVentanas made, in the reverse order.
void destruirVentanas();
