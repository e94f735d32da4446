#pragma once

namespace kastrel {
class Connection;
}

// A realistic register to try the program with: areas, posts, some sixty
// employees and the user admin (password admin).
void llenarDemo(kastrel::Connection& conn);
