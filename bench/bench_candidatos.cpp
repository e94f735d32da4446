// Candidate list of 100,000 employees, from the database to an .xlsx as
// kastrel-admin writes it (streamed) and as the issue screen writes its open
// dataset, against the bare floor: the same statement
// stepped with SQLite's C API straight into a constant-memory libxlsxwriter
// loop. Each mode runs in a child process of its own so that the peak memory
// figures stay apart.
//
//   bench_candidatos              runs both and compares them
//   bench_candidatos bare|tool|screen DB runs one mode and prints its figures

#include <sqlite3.h>
#include <xlsxwriter.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

#include "BenchUtil.h"
#include "Candidatos.h"
#include "Connection.h"
#include "DataSetSheet.h"
#include "JetSql.h"
#include "Schema.h"
#include "XlsxExport.h"

using namespace kastrel;

namespace {

// Every mode checks it wrote or read exactly this many rows, so a short export fails the run
// instead of timing faster.
constexpr int kRows = 100000;

// Builds a fresh register; each table is filled by one INSERT…SELECT over a recursive counter.
void makeDatabase(const QString& path) {
    createDatabase(path);
    Connection c;
    c.Open(path);
    c.execNative(QStringLiteral(
        "INSERT INTO CatAreas (Area, Encargado, PuestoEnc) WITH RECURSIVE n(i) AS "
        "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) SELECT "
        "'DIRECCIÓN DE PLANEACIÓN ' || i, 'LIC. ANA PÉREZ ' || i, 'DIRECTORA DE ÁREA' FROM n"));
    c.execNative(
        QStringLiteral("INSERT INTO CatPuestos (Puesto, Tipo) WITH RECURSIVE n(i) AS "
                       "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) SELECT "
                       "'AUXILIAR ADMINISTRATIVO ' || i, CASE WHEN i % 2 THEN 'SERVICIOS' ELSE "
                       "'ADMINISTRATIVO' END FROM n"));
    // Direccion 1 + i % 40 and Puesto 1 + i % 60 cycle through 1..40 and 1..60, matching the
    // counts of areas and posts inserted above; for example, i = 41 gives area 2 and post 42. jefe
    // marks every 17th row, firmadir alternates, and Elegido marks every third.
    c.execNative(
        QStringLiteral(
            "INSERT INTO Empleados (Nombre, Apaterno, AMaterno, Direccion, Puesto, jefe, firmadir, "
            "Elegido) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "SELECT 'JOSÉ MARÍA ' || (i % 400), 'GARCÍA ' || (i % 300), 'NÚÑEZ ' || (i % 301), "
            "1 + i % 40, 1 + i % 60, i % 17 = 0, i % 2, i % 3 = 0 FROM n")
            .arg(kRows));
}

// The floor: the same statement stepped straight into the writer, one row
// in memory at a time, every return code checked.
bool writeBare(const QString& path, Connection& c) {
    sqlite3_stmt* st = nullptr;
    // The candidates query is rendered to SQLite; the other modes take the same statement through
    // the library's own path.
    const QByteArray sql = renderJetToSqlite(sentenciaInicialCandidatos()).toUtf8();
    if (sqlite3_prepare_v2(c.handle(), sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        return false;
    lxw_workbook_options options{};
    // In constant-memory mode libxlsxwriter flushes each row once a later row is started, so rows
    // must be written in increasing order, as the loop below does.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet* ws = wb ? workbook_add_worksheet(wb, nullptr) : nullptr;
    // ok chains every step: once it is false, the title and row loops stop, but the statement is
    // still finalized and the workbook still closed.
    bool ok = ws != nullptr;
    if (ok) worksheet_set_portrait(ws);
    const QStringList& titles = columnasCandidatos();
    for (int col = 0; ok && col < titles.size(); ++col)
        ok = worksheet_write_string(ws, 0, lxw_col_t(col), titles.at(col).toUtf8().constData(),
                                    nullptr) == LXW_NO_ERROR;
    int rc = SQLITE_ROW;
    lxw_row_t row = 0;
    while (ok && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        // Row 0 holds the titles, so data starts at row 1, and after the loop row equals the
        // number of data rows written.
        ++row;
        for (int col = 0; ok && col < titles.size(); ++col) {
            const lxw_col_t x = lxw_col_t(col);
            // NULL leaves the cell empty. Integers become booleans when the declared type starts
            // with BOOL, in any case, and numbers otherwise. Every other storage type is written
            // as text.
            switch (sqlite3_column_type(st, col)) {
                case SQLITE_NULL:
                    break;
                case SQLITE_INTEGER: {
                    // decltype is null for computed columns, and those are written as numbers.
                    const char* decl = sqlite3_column_decltype(st, col);
                    if (decl && qstrnicmp(decl, "BOOL", 4) == 0)
                        ok = worksheet_write_boolean(ws, row, x, sqlite3_column_int(st, col),
                                                     nullptr) == LXW_NO_ERROR;
                    else
                        ok = worksheet_write_number(ws, row, x, sqlite3_column_double(st, col),
                                                    nullptr) == LXW_NO_ERROR;
                    break;
                }
                default:
                    ok =
                        worksheet_write_string(
                            ws, row, x, reinterpret_cast<const char*>(sqlite3_column_text(st, col)),
                            nullptr) == LXW_NO_ERROR;
            }
        }
    }
    sqlite3_finalize(st);
    // A loop that ended on an error code, or was stopped by a writer failure while rc was still
    // SQLITE_ROW, fails the run.
    if (rc != SQLITE_DONE) ok = false;
    if (wb && workbook_close(wb) != LXW_NO_ERROR) ok = false;
    // Requires exactly kRows data rows, for example 100000, as well as every return code being
    // good.
    return ok && row == lxw_row_t(kRows);
}

// Seconds, as a double, elapsed on the steady clock since t.
double since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// Times the whole road, query and sheet, as a user waits for it.
int runMode(const QString& mode, const QString& db) {
    // The folder and the .xlsx inside it are removed when runMode returns; the file's size is read
    // before that.
    QTemporaryDir dir;
    Connection c;
    c.Open(db);
    const QString path = dir.filePath(mode + QStringLiteral(".xlsx"));
    // Timing starts after the connection is open, so opening the database is not counted.
    const auto start = std::chrono::steady_clock::now();
    bool ok = false;
    if (mode == QLatin1String("bare")) {
        ok = writeBare(path, c);
    } else if (mode == QLatin1String("tool")) {
        // tool streams query rows to the exporter, and its rowsRead must reach kRows.
        QuerySheetStream rows(c, sentenciaInicialCandidatos(), columnasCandidatos());
        int calls = 0;
        // The progress callback always returns true, so the export is never cancelled.
        ok = exportXlsx(path, rows, [&](int, int) { return ++calls > 0; }) &&
             rows.rowsRead() == kRows;
    } else {
        // screen opens the whole result in a Query first and exports through a DataSetSheet over
        // it, so its peak includes the open dataset.
        Query q(&c);
        q.setSQL(sentenciaInicialCandidatos());
        q.Open();
        const DataSetSheet sheet(q, columnasCandidatos());
        int calls = 0;
        ok = exportXlsx(path, sheet, [&](int, int) { return ++calls > 0; }) &&
             q.RecordCount() == kRows;
    }
    const double seconds = since(start);
    // A failed mode prints nothing and exits with 1, which the parent reports.
    if (!ok) return 1;
    // Prints seconds, peak MB and file bytes, the three figures the parent parses. peakKb's -1
    // where /proc is unreadable prints as -0.0.
    std::printf("%.3f %.1f %lld\n", seconds, peakKb() / 1024.0, QFile(path).size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Given a mode and a database path, the process is a child that runs only that mode.
    if (args.size() > 2) return runMode(args.at(1), args.at(2));

    // The parent seeds one database in a temporary folder and runs every mode on it in turn.
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("Kastrelia.db"));
    makeDatabase(db);
    std::printf("%d empleados, lista inicial, modo de memoria constante\n", kRows);
    double seconds[3] = {};
    double peak[3] = {};
    const char* modes[3] = {"bare", "tool", "screen"};
    for (int i = 0; i < 3; ++i) {
        QProcess child;
        child.start(app.applicationFilePath(), {QString::fromLatin1(modes[i]), db});
        // Each mode gets ten minutes (600000 ms); a timeout or a non-zero exit ends the
        // comparison.
        if (!child.waitForFinished(600000) || child.exitCode() != 0) {
            std::fprintf(stderr, "el modo %s falló\n", modes[i]);
            return 1;
        }
        long long bytes = 0;
        // All three fields must be read; empty or partial output from a child stops the run.
        if (std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %lld", &seconds[i],
                        &peak[i], &bytes) != 3) {
            std::fprintf(stderr, "el modo %s no dio sus cifras\n", modes[i]);
            return 1;
        }
        // Bytes are shown in MB: 5242880 bytes prints 5.0.
        std::printf("%-5s consulta y hoja %7.3f s  pico %6.1f MB  archivo %.1f MB\n", modes[i],
                    seconds[i], peak[i], bytes / 1048576.0);
    }
    // bare at index 0 is the floor: tool at 2.4 s against bare at 2.0 s prints a ratio of 1.20,
    // and the peak difference is printed with its sign.
    for (int i = 1; i < 3; ++i)
        std::printf(
            "%-6s razón de tiempo %.2f, pico %+.1f MB sobre el piso%s\n", modes[i],
            seconds[i] / seconds[0], peak[i] - peak[0],
            i == 1 ? " (meta: misma razón, <= 15 MB)" : " (la pantalla tiene la lista abierta)");
    return 0;
}
