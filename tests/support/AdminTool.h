#pragma once

// kastrel-admin run as a user runs it, for the tests of its commands.
// Header-only.

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStringList>

#include "KastrelTestDb.h"

namespace admintool {

struct Run {
    int code = -1;
    QString err, out;
};

// Any program, with its exit code and both outputs; -1 when it crashed or
// did not end within two minutes.
inline Run run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(120000)) return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.err = QString::fromUtf8(p.readAllStandardError());
    r.out = QString::fromUtf8(p.readAllStandardOutput());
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
