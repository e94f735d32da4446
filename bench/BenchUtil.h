#pragma once

#include <QFile>
#include <cstdio>
#include <cstdlib>

// Peak resident memory of this process so far, in kilobytes (VmHWM).
inline long peakKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// Ends the benchmark when SQLite did not answer `expected`: a failed seed or
// statement would otherwise be measured as a quick one over fewer rows.
inline int sqliteCheck(int rc, int expected, const char* what) {
    if (rc != expected) {
        std::fprintf(stderr, "SQLite falló (%d) en: %s\n", rc, what);
        std::exit(3);
    }
    return rc;
}
