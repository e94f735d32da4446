/*
 * Puts up the program's message boxes and turns exceptions into messages for the user. guarded
 * runs a body and passes the text of any Error, standard exception or unknown throw to
 * reportFailure. reportFailure calls the installed reporter or, when none is set, shows a modal
 * error box titled with the application name. Abort passes silently.
 */
#include "Messages.h"

#include <QApplication>
#include <QMessageBox>

#include "DatabaseError.h"

namespace kastrel {

namespace {
FailureReporter& reporter() {
    // As a function-local static, the reporter exists on first use, whatever order static objects
    // are initialised in.
    static FailureReporter r;
    return r;
}

// Boxes have no parent so that they centre on the screen, as the program's
// users know them; they are still modal for the whole application.
int box(QMessageBox::Icon icon, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton def) {
    QMessageBox m(icon, title, text, buttons);
    m.setDefaultButton(def);
    m.setWindowModality(Qt::ApplicationModal);
    m.setObjectName(QStringLiteral("MessageBox"));
    // The text is also set as the accessible name, so assistive tools read the message itself.
    m.setAccessibleName(text);
    return m.exec();
}
}  // namespace

void showError(const QString& text) {
    box(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok, QMessageBox::Ok);
}

bool confirm(const QString& text) {
    return box(QMessageBox::Question, QStringLiteral("Confirmación"), text,
               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

void setFailureReporter(FailureReporter r) { reporter() = std::move(r); }

void reportFailure(const QString& text) {
    // An empty std::function counts as no reporter, which is how setting an empty one brings back
    // the box.
    if (reporter()) {
        reporter()(text);
        return;
    }
    box(QMessageBox::Critical,
        QCoreApplication::applicationName().isEmpty() ? QStringLiteral("Error")
                                                      : QCoreApplication::applicationName(),
        text, QMessageBox::Ok, QMessageBox::Ok);
}

bool guarded(const std::function<void()>& body) {
    // The catches run from most to least specific; Abort is caught before Error and reports
    // nothing.
    try {
        body();
        return true;
    } catch (const Abort&) {
    } catch (const Error& e) {
        reportFailure(e.message());
    } catch (const std::exception& e) {
        // what() is read as local 8-bit text.
        reportFailure(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        reportFailure(QStringLiteral("Ocurrió un error inesperado."));
    }
    return false;
}

}  // namespace kastrel
