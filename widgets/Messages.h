#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace kastrel {

// Error box: error icon, one OK button, centred on the screen.
void showError(const QString& text);
// Confirmation box: question icon, Yes and No, Yes the default. True on Yes.
bool confirm(const QString& text);

// The application-wide error handler: shows a failure of an action with its
// own text and lets the program go on. Tests may route the texts elsewhere.
void reportFailure(const QString& text);
using FailureReporter = std::function<void(const QString&)>;
void setFailureReporter(FailureReporter reporter);  // empty restores the box

// Runs one slot or event handler body so that no exception reaches a Qt
// frame: a silent abort shows nothing, anything else goes to reportFailure.
// Returns false when the body did not run to its end.
bool guarded(const std::function<void()>& body);

}  // namespace kastrel
