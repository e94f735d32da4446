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

// How a routine says it failed, everywhere in the program: it throws an
// Error (DatabaseError, ExportError, ...) carrying the text the user reads.
// A before-event that stops an operation on purpose throws Abort, which
// shows nothing. A cancel by the user is no failure: the routine returns
// false. Nothing else: no error texts handed back beside a bool, no empty
// text or empty optional for a failure, no swallowed failures.
//
// A screen that tells a slip of the user in its own error box (showError)
// catches that one kind of Error itself, around the one call that throws it;
// every other failure reaches the guard.
//
// Every slot and event handler body runs in guarded(), the one place that
// turns a failure into a message (reportFailure), so that no exception
// reaches a Qt frame. Returns false when the body did not run to its end.
bool guarded(const std::function<void()>& body);

}  // namespace kastrel
