// kastrel-admin usuario: adds a user, or sets the password of an existing
// one, so that a register whose last user was deleted can be entered again.
// The password is never an argument (it would show in the process list and
// the shell's history): asked twice on the terminal without echo, or read as
// one line from standard input when that is not a terminal.

#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

#ifdef Q_OS_UNIX
#include <termios.h>
#include <unistd.h>
#endif

#include "Commands.h"
#include "Connection.h"
#include "DatabaseError.h"
#include "RegisterCheck.h"
#include "Transaction.h"

using namespace kastrel;

namespace {

constexpr int kMaxLength = 255;  // the register's size for names and passwords

#ifdef Q_OS_UNIX
termios savedTerminal;
volatile sig_atomic_t echoOff = 0;

// Ctrl+C while echo is off must not leave the terminal blind.
void restoreAndQuit(int sig) {
    if (echoOff) tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    signal(sig, SIG_DFL);
    raise(sig);
}
#endif

bool stdinIsTerminal() {
#ifdef Q_OS_UNIX
    return isatty(STDIN_FILENO);
#else
    return false;
#endif
}

// One line of standard input without its line end; false at end of input.
bool readLine(QString& out) {
    std::string line;
    if (!std::getline(std::cin, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out = QString::fromStdString(line);
    return true;
}

bool askHidden(const QString& prompt, QString& out) {
#ifdef Q_OS_UNIX
    termios quiet;
    tcgetattr(STDIN_FILENO, &savedTerminal);
    quiet = savedTerminal;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    signal(SIGINT, restoreAndQuit);
    signal(SIGTERM, restoreAndQuit);
    echoOff = 1;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
#endif
    // Asked only once echo is off, so nothing typed after it is shown.
    QTextStream(stderr) << prompt << Qt::flush;
    const bool got = readLine(out);
#ifdef Q_OS_UNIX
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    echoOff = 0;
#endif
    fputs("\n", stderr);
    return got;
}

// The new password, or an error message in `error`.
bool readPassword(const QString& user, QString& password, QString& error) {
    if (!stdinIsTerminal()) {
        if (!readLine(password)) error = QStringLiteral("No se recibió ninguna contraseña.");
        return error.isEmpty();
    }
    QString again;
    if (!askHidden(QStringLiteral("Contraseña para %1: ").arg(user), password) ||
        !askHidden(QStringLiteral("Repita la contraseña: "), again)) {
        error = QStringLiteral("No se recibió ninguna contraseña.");
        return false;
    }
    if (password != again) {
        error = QStringLiteral("Las contraseñas no son iguales; no se cambió nada.");
        return false;
    }
    return true;
}

}  // namespace

int cmdUsuario(const QStringList& argsIn) {
    QStringList args = argsIn;
    QString db, name;
    bool hasName = false;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--db") && !args.isEmpty() && db.isEmpty()) {
            db = args.takeFirst();
        } else if (!a.startsWith(QLatin1String("--")) && !hasName) {
            name = a;
            hasName = true;
        } else {
            errorLine(QStringLiteral("Opción no válida: %1 (la contraseña se pide, no se pasa "
                                     "como argumento)")
                          .arg(a));
            return 2;
        }
    }
    if (db.isEmpty()) {
        errorLine(QStringLiteral("Falta --db RUTA (la base de datos)."));
        return 2;
    }
    if (name.trimmed().isEmpty() || name.size() > kMaxLength) {
        errorLine(QStringLiteral("El nombre de usuario debe tener de 1 a %1 caracteres.")
                      .arg(kMaxLength));
        return 2;
    }
    Connection conn;
    try {
        openRegister(conn, db);
    } catch (const DatabaseError& e) {
        errorLine(e.message());
        return 2;
    }
    QString password, error;
    if (!readPassword(name, password, error)) {
        errorLine(error);
        return 2;
    }
    if (password.isEmpty() || password.size() > kMaxLength) {
        errorLine(QStringLiteral("La contraseña debe tener de 1 a %1 caracteres; no se cambió "
                                 "nada.")
                      .arg(kMaxLength));
        return 2;
    }
    try {
        Transaction t(conn);
        // Names are not unique in the register: every row of the name gets
        // the password, so the name logs in whichever row the login finds.
        const int changed = conn.execNative(
            QStringLiteral("UPDATE Usuarios SET pass = ? WHERE Usuario = ?"), {password, name});
        if (changed == 0)
            conn.execNative(QStringLiteral("INSERT INTO Usuarios (Usuario, pass) VALUES (?, ?)"),
                            {name, password});
        t.commit();
        QTextStream(stdout) << (changed == 0
                                    ? QStringLiteral("Usuario «%1» añadido.").arg(name)
                                    : QStringLiteral("Contraseña de «%1» cambiada.").arg(name))
                            << Qt::endl;
    } catch (const DatabaseError& e) {
        errorLine(e.message());
        return 1;
    }
    return 0;
}
