#pragma once

// Creates the data module and every window once, in the fixed order: the
// login first (it opens the database), then the screens whose tables open
// as they are created. False, with only the login made, when the database
// could not be opened: no screen can work without it.
bool crearVentanas();

// Frees what crearVentanas made, in the reverse order.
void destruirVentanas();
