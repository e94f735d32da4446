// Opening 100,000 employees through the dataset layer against a bare
// sqlite3_step loop over the same rendered statement, in one run.
//   bench_dataset            fills a database and runs every mode in a child
//   bench_dataset MODE DB    runs one mode (bare-table, table, bare-query, query)
#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchUtil.h"
#include "Candidatos.h"
#include "Connection.h"
#include "DataSet.h"
#include "JetSql.h"
#include "Schema.h"

using namespace kastrel;

namespace {

void fill(const QString& path, int n) {
    createDatabase(path);
    Connection c;
    c.Open(path);
    c.execNative(QStringLiteral("BEGIN"));
    // Eight areas and twelve posts, matching the ranges 1 + i % 8 and 1 + i % 12 used for
    // Direccion and Puesto below.
    for (int i = 1; i <= 8; ++i)
        c.execNative(
            QStringLiteral("INSERT INTO CatAreas (Area, Encargado, PuestoEnc) VALUES (?,?,?)"),
            {QStringLiteral("DIRECCIÓN NÚMERO %1").arg(i), QStringLiteral("ENCARGADO %1").arg(i),
             QStringLiteral("DIRECTOR")});
    for (int i = 1; i <= 12; ++i)
        c.execNative(QStringLiteral("INSERT INTO CatPuestos (Puesto, Tipo) VALUES (?,?)"),
                     {QStringLiteral("PUESTO %1").arg(i),
                      i % 3 ? QStringLiteral("ADMINISTRATIVO") : QStringLiteral("SERVICIOS")});
    const char* names[] = {"JOSÉ", "MARÍA", "ÑEMESIO", "ANA", "LUIS", "ROSA", "JUAN", "SOFÍA"};
    const char* sur[] = {"HERNÁNDEZ", "NÚÑEZ", "GARCÍA", "MUÑOZ",
                         "LÓPEZ",     "PÉREZ", "OCHOA",  "ZÚÑIGA"};
    for (int i = 0; i < n; ++i) {
        Statement st(c,
                     QStringLiteral("INSERT INTO Empleados (Nombre, Apaterno, AMaterno, "
                                    "Direccion, Puesto, jefe, firmadir) VALUES (?,?,?,?,?,?,?)"));
        // The first name cycles every row, the first surname every 8 rows, and the second surname
        // every 64 rows within a 512-row cycle. Worked example for i = 70: JUAN HERNÁNDEZ NÚÑEZ,
        // Direccion 7, Puesto 11, jefe false (70 % 17 = 2), firmadir true (70 % 5 = 0).
        st.bindAll({QString::fromUtf8(names[i % 8]), QString::fromUtf8(sur[(i / 8) % 8]),
                    QString::fromUtf8(sur[(i / 64) % 8]), 1 + i % 8, 1 + i % 12, i % 17 == 0,
                    i % 5 == 0});
        st.step();
    }
    c.execNative(QStringLiteral("COMMIT"));
}

// Reads every column of every row as the dataset layer does, and nothing more.
int bare(const QString& path, const QString& sql) {
    sqlite3* db = nullptr;
    sqliteCheck(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
                SQLITE_OK, "abrir");
    Connection c;  // only for the collation and like the rendered text names
    c.Open(path);
    sqlite3_stmt* s = nullptr;
    const QByteArray q = sql.toUtf8();
    sqliteCheck(sqlite3_prepare_v2(c.handle(), q.constData(), -1, &s, nullptr), SQLITE_OK,
                "preparar la consulta");
    int rows = 0;
    size_t bytes = 0;
    int rc;
    // Every column is touched according to its stored type. Text is materialised and its byte
    // length added. Anything else is read as int64, so the integer conversion is paid as well.
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(s); ++i) {
            if (sqlite3_column_type(s, i) == SQLITE_TEXT) {
                sqlite3_column_text(s, i);
                bytes += size_t(sqlite3_column_bytes(s, i));
            } else {
                bytes += size_t(sqlite3_column_int64(s, i) & 1);
            }
        }
        ++rows;
    }
    // Expecting SQLITE_DONE means an error partway through stops the run instead of being reported
    // as a short result.
    sqliteCheck(rc, SQLITE_DONE, "recorrer la consulta");
    sqlite3_finalize(s);
    sqlite3_close(db);
    // The byte tally adds zero here; only the row count is returned.
    return rows + int(bytes & 0);
}

int runMode(const QString& mode, const QString& path) {
    // The candidates statement with only the name filter on. The query mode hands it to the
    // dataset layer, while bare-query renders it to SQLite text itself.
    const QString candidatos = sentenciaBusquedaCandidatos([] {
        FiltroCandidatos f;
        f.porNombre = true;
        return f;
    }());
    QElapsedTimer t;
    int rows = 0;
    // Best of three, each from a cold dataset.
    qint64 best = -1;
    // Each round builds its Connection and dataset (or bare handle) inside the loop, so no round
    // reuses a warm statement or cache from the previous one.
    for (int round = 0; round < 3; ++round) {
        t.start();
        if (mode == QLatin1String("bare-table")) {
            rows = bare(path, QStringLiteral("SELECT * FROM \"Empleados\""));
        } else if (mode == QLatin1String("bare-query")) {
            rows = bare(path, renderJetToSqlite(candidatos));
        } else {
            Connection c;
            c.Open(path);
            if (mode == QLatin1String("table")) {
                Table tb(&c, QStringLiteral("Empleados"));
                tb.Open();
                rows = tb.RecordCount();
            } else {
                Query q(&c);
                q.setSQL(candidatos);
                q.Open();
                rows = q.RecordCount();
            }
        }
        // Nanoseconds divided by 1000 gives microseconds despite the variable's name. The printout
        // divides by 1000.0 again: 12,345,678 ns → 12345 → 12.3 ms.
        const qint64 ms = t.nsecsElapsed() / 1000;
        if (best < 0 || ms < best) best = ms;
    }
    // peakKb is this process's own peak, which is why the parent starts each mode in a separate
    // process.
    std::printf("%-11s rows %6d  best %7.1f ms  peak %6.1f MB\n", qPrintable(mode), rows,
                best / 1000.0, peakKb() / 1024.0);
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Exactly two arguments after the program name means child mode, running one mode on an
    // existing database.
    if (args.size() == 3) return runMode(args[1], args[2]);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    // An optional single argument sets the employee count; non-numeric text makes toInt return 0.
    const int n = args.size() > 1 ? args[1].toInt() : 100000;
    fill(path, n);
    std::printf("%d employees\n", n);
    // Flushed before the children start, so this line is printed ahead of their forwarded output.
    std::fflush(stdout);
    for (const char* mode : {"bare-table", "table", "bare-query", "query"}) {
        QProcess p;
        // ForwardedChannels sends the child's printf straight to this terminal; the parent reads
        // nothing back.
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(args[0], {QString::fromLatin1(mode), path});
        // A wait with no timeout runs the modes strictly one after another. The temporary
        // directory, and with it the database, outlives every child.
        p.waitForFinished(-1);
    }
    return 0;
}
