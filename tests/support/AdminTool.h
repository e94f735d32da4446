#pragma once

// kastrel-admin run as a user runs it, for the tests of its commands.
// Header-only.

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStringList>
#include <vector>

#include "KastrelTestDb.h"

namespace admintool {

struct Run {
    int code = -1;
    QString err, out;
};

// Any program, with its exit code and both outputs; -1 when it crashed or
// did not end within two minutes.
inline Run run(const QString& program, const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(program, args);
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    Run r;
    if (!p.waitForFinished(120000)) return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.err = QString::fromUtf8(p.readAllStandardError());
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    return r;
}

// A program with a terminal of its own for all three streams, as when an
// administrator runs it by hand: what the terminal showed, and the exit code.
// Starts program on a new terminal; gives its pid and the terminal in fd.
inline pid_t startOnTerminal(const QString& program, const QStringList& args, int& fd) {
    QList<QByteArray> argv{program.toUtf8()};
    for (const QString& a : args) argv << a.toUtf8();
    const pid_t pid = forkpty(&fd, nullptr, nullptr, nullptr);
    if (pid == 0) {
        std::vector<char*> raw;
        for (QByteArray& a : argv) raw.push_back(a.data());
        raw.push_back(nullptr);
        execv(raw[0], raw.data());
        _exit(127);
    }
    return pid;
}

inline Run runOnTerminal(const QString& program, const QStringList& args) {
    int fd = -1;
    const pid_t pid = startOnTerminal(program, args, fd);
    QByteArray shown;
    char buf[4096];
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 120000) <= 0) break;
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;  // the program ended and closed the terminal
        shown.append(buf, n);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(fd);
    Run r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = QString::fromUtf8(shown);
    return r;
}

// The built tool, beside the program in bin/.
inline QString path() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../../../bin/kastrel-admin");
}

// The candidate fixture as Kastrelia.db in folder (or in the test server when
// the test runs on it), employees 4 and 6 marked; gives the register.
inline QString candidateDatabase(const QDir& folder) {
    return testdb::create(folder.filePath(QStringLiteral("Kastrelia.db")),
                          testdb::fixture(QStringLiteral("candidatos.sql")) +
                              QStringLiteral(";UPDATE \"Empleados\" SET \"Elegido\" = 1 WHERE "
                                             "ide IN (4, 6)"));
}

// Bad-input tables write "@db" for the test database, "@name" for a file in
// the test folder, and a bare output name (ending in outputSuffix) that also
// belongs in the test folder.
inline void placeArguments(QStringList& args, const QString& db, const QDir& folder,
                           const QString& outputSuffix) {
    for (QString& a : args) {
        if (a == QLatin1String("@db"))
            a = db;
        else if (a.startsWith(u'@'))
            a = folder.filePath(a.mid(1));
        else if (a.endsWith(outputSuffix))
            a = folder.filePath(a);
    }
}

}  // namespace admintool
