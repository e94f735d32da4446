#pragma once

#include "Error.h"

namespace kastrel {

// A failed export, to a workbook, a PDF file or a printer.
class ExportError : public Error {
  public:
    using Error::Error;
};

}  // namespace kastrel
