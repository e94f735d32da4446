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

constexpr int kLargoMaximo = 255;  // the register's size for names and passwords

#ifdef Q_OS_UNIX
termios terminalGuardada;
volatile sig_atomic_t ecoApagado = 0;

// Ctrl+C while echo is off must not leave the terminal blind.
void restaurarYSalir(int senal) {
    if (ecoApagado) tcsetattr(STDIN_FILENO, TCSANOW, &terminalGuardada);
    signal(senal, SIG_DFL);
    raise(senal);
}
#endif

bool entradaEsTerminal() {
#ifdef Q_OS_UNIX
    return isatty(STDIN_FILENO);
#else
    return false;
#endif
}

// One line of standard input without its line end; false at end of input.
bool leerLinea(QString& destino) {
    std::string linea;
    if (!std::getline(std::cin, linea)) return false;
    if (!linea.empty() && linea.back() == '\r') linea.pop_back();
    destino = QString::fromStdString(linea);
    return true;
}

bool preguntarOculto(const QString& pregunta, QString& destino) {
#ifdef Q_OS_UNIX
    termios callado;
    tcgetattr(STDIN_FILENO, &terminalGuardada);
    callado = terminalGuardada;
    callado.c_lflag &= ~tcflag_t(ECHO);
    signal(SIGINT, restaurarYSalir);
    signal(SIGTERM, restaurarYSalir);
    ecoApagado = 1;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &callado);
#endif
    // Asked only once echo is off, so nothing typed after it is shown.
    QTextStream(stderr) << pregunta << Qt::flush;
    const bool recibida = leerLinea(destino);
#ifdef Q_OS_UNIX
    tcsetattr(STDIN_FILENO, TCSANOW, &terminalGuardada);
    ecoApagado = 0;
#endif
    fputs("\n", stderr);
    return recibida;
}

// The new password, asked for `usuario`; none given, or two that differ,
// throw ErrorDeUso.
QString leerContrasena(const QString& usuario) {
    QString contrasena;
    if (!entradaEsTerminal()) {
        if (!leerLinea(contrasena))
            throw ErrorDeUso(QStringLiteral("No se recibió ninguna contraseña."));
        return contrasena;
    }
    QString otraVez;
    if (!preguntarOculto(QStringLiteral("Contraseña para %1: ").arg(usuario), contrasena) ||
        !preguntarOculto(QStringLiteral("Repita la contraseña: "), otraVez))
        throw ErrorDeUso(QStringLiteral("No se recibió ninguna contraseña."));
    if (contrasena != otraVez)
        throw ErrorDeUso(QStringLiteral("Las contraseñas no son iguales; no se cambió nada."));
    return contrasena;
}

}  // namespace

int cmdUsuario(const QStringList& argsIn) {
    QStringList args = argsIn;
    QString db, usuario;
    bool conUsuario = false;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--db") && !args.isEmpty() && db.isEmpty()) {
            db = args.takeFirst();
        } else if (!a.startsWith(QLatin1String("--")) && !conUsuario) {
            usuario = a;
            conUsuario = true;
        } else {
            throw ErrorDeUso(QStringLiteral("Opción no válida: %1 (la contraseña se pide, no se "
                                            "pasa como argumento)")
                                 .arg(a));
        }
    }
    if (db.isEmpty()) throw ErrorDeUso(QStringLiteral("Falta --db RUTA (la base de datos)."));
    if (usuario.trimmed().isEmpty() || usuario.size() > kLargoMaximo)
        throw ErrorDeUso(QStringLiteral("El nombre de usuario debe tener de 1 a %1 caracteres.")
                             .arg(kLargoMaximo));
    Connection conn;
    try {
        openRegister(conn, db);
    } catch (const DatabaseError& e) {
        throw ErrorDeUso(e.message());
    }
    const QString contrasena = leerContrasena(usuario);
    if (contrasena.isEmpty() || contrasena.size() > kLargoMaximo)
        throw ErrorDeUso(QStringLiteral("La contraseña debe tener de 1 a %1 caracteres; no se "
                                        "cambió nada.")
                             .arg(kLargoMaximo));
    try {
        Transaction t(conn);
        // Names are not unique in the register: every row of the name gets
        // the password, so the name logs in whichever row the login finds.
        const int cambiadas = conn.execNative(
            QStringLiteral("UPDATE \"Usuarios\" SET pass = ? WHERE \"Usuario\" = ?"),
            {contrasena, usuario});
        if (cambiadas == 0)
            conn.execNative(
                QStringLiteral("INSERT INTO \"Usuarios\" (\"Usuario\", pass) VALUES (?, ?)"),
                {usuario, contrasena});
        t.commit();
        lineaSalida(cambiadas == 0 ? QStringLiteral("Usuario «%1» añadido.").arg(usuario)
                                   : QStringLiteral("Contraseña de «%1» cambiada.").arg(usuario));
    } catch (const DatabaseError& e) {
        lineaError(e.message());
        return 1;
    }
    return 0;
}
