#pragma once

#include "Error.h"

namespace kastrel {

// A report template that cannot be read or used: missing, unreadable,
// damaged or of another format; or one that cannot be written.
class TemplateError : public Error {
  public:
    using Error::Error;
};

}  // namespace kastrel
