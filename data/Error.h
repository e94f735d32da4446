#pragma once

#include <QString>
#include <stdexcept>

namespace kastrel {

// Every failure the user is told about: a Spanish text a person can read,
// shown as it is. The kinds below differ only in where they come from.
class Error : public std::runtime_error {
  public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), text(message) {}
    QString message() const { return text; }

  private:
    QString text;
};

}  // namespace kastrel
