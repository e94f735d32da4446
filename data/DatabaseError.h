#pragma once

#include <QString>
#include <stdexcept>

namespace kastrel {

// A failure of the database or of a statement, with a text a person can read.
class DatabaseError : public std::runtime_error {
  public:
    explicit DatabaseError(const QString& message)
        : std::runtime_error(message.toStdString()), text(message) {}
    QString message() const { return text; }

  private:
    QString text;
};

// Thrown by a before-event to stop an operation silently; state and pending
// edits stay as they were and nothing is shown.
struct Abort {};

}  // namespace kastrel
