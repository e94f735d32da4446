#pragma once

#include "Error.h"

namespace kastrel {

// A failure of the database or of a statement.
class DatabaseError : public Error {
  public:
    using Error::Error;
};

// Thrown by a before-event to stop an operation silently; state and pending
// edits stay as they were and nothing is shown.
struct Abort {};

}  // namespace kastrel
