// The candidate statement and the search keystroke on 100,000 employees in a
// PostgreSQL register: through the dataset layer against a bare libpq loop
// over the same rendered SQL (every row fetched, every cell touched), and
// against the same statements on an SQLite file holding the same rows. Also
// the server's round trip, the cost a desk pays for sharing a server.
//
//   scripts/with-postgresql build/bin/bench_servidor
// (or KASTREL_TEST_PG=CONNINFO for a server of your own: it makes and drops a
// database kastrel_bench there).

#include <libpq-fe.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "Candidatos.h"
#include "Connection.h"
#include "DataSet.h"
#include "Schema.h"
#include "Sentencias.h"
#include "Transaction.h"

using namespace kastrel;
using Clock = std::chrono::steady_clock;

namespace {

// Only labels the printed line; the rows actually loaded are fixed by generate_series(0, 99999) in
// kFill.
constexpr int kRows = 100000;
// Runs per measurement; with seven, the median is the fourth-fastest time.
constexpr int kRuns = 7;

double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}
// Sorts its own copy and takes the middle element, which for seven times is index 3.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One script: 40 areas and 30 posts, then 100,000 employees whose names cycle through 8 first
// names and 8×8 surnames, so i = 9 gives MARÍA NÚÑEZ HERNÁNDEZ. Every 17th is a head (jefe), every
// 5th has firmadir set, and the closing ANALYZE refreshes planner statistics before anything is
// timed.
const char* kFill =
    "INSERT INTO \"CatAreas\" (\"Area\", \"Encargado\", \"PuestoEnc\") SELECT "
    "'DIRECCIÓN DE PLANEACIÓN ' || i, 'LIC. ANA PÉREZ ' || i, 'DIRECTORA DE ÁREA' "
    "FROM generate_series(1, 40) i;"
    "INSERT INTO \"CatPuestos\" (\"Puesto\", \"Tipo\") SELECT 'PUESTO ' || i, CASE WHEN i % 3 = "
    "0 THEN 'SERVICIOS' ELSE 'ADMINISTRATIVO' END FROM generate_series(1, 30) i;"
    "INSERT INTO \"Empleados\" (\"Nombre\", \"Apaterno\", \"AMaterno\", \"Direccion\", "
    "\"Puesto\", jefe, firmadir) SELECT "
    "(ARRAY['JOSÉ','MARÍA','ÑEMESIO','ANA','LUIS','ROSA','JUAN','SOFÍA'])[1 + i % 8], "
    "(ARRAY['HERNÁNDEZ','NÚÑEZ','GARCÍA','MUÑOZ','LÓPEZ','PÉREZ','OCHOA','ZÚÑIGA'])"
    "[1 + (i / 8) % 8], "
    "(ARRAY['HERNÁNDEZ','NÚÑEZ','GARCÍA','MUÑOZ','LÓPEZ','PÉREZ','OCHOA','ZÚÑIGA'])"
    "[1 + (i / 64) % 8], 1 + i % 41, 1 + i % 30, CASE WHEN i % 17 = 0 THEN 1 ELSE 0 END, "
    "CASE WHEN i % 5 = 0 THEN 1 ELSE 0 END FROM generate_series(0, 99999) i;"
    "ANALYZE";

// The server's rows into the file, table by table, keys kept.
void copyToFile(Connection& from, Connection& to) {
    // All inserts share one transaction, committed only after every table is copied.
    Transaction tx(to);
    for (const QString& t : registerTables()) {
        // Reading in ide order and copying the ide column with the rest keeps each row's key, so
        // joins on the file match those on the server.
        Statement read(from, QStringLiteral("SELECT * FROM \"%1\" ORDER BY ide").arg(t));
        QString insert;
        while (read.step()) {
            std::vector<QVariant> values;
            QStringList names, marks;
            for (int i = 0; i < read.columnCount(); ++i) {
                names << QLatin1Char('"') + read.columnName(i) + QLatin1Char('"');
                marks << QStringLiteral("?");
                // Nulls stay null and integers stay integers; every other kind is carried over as
                // text.
                values.push_back(read.kind(i) == ValueKind::Null      ? QVariant()
                                 : read.kind(i) == ValueKind::Integer ? QVariant(read.integer(i))
                                                                      : QVariant(read.string(i)));
            }
            // The column list and the placeholders are rebuilt for each row from the read
            // statement, one ? per column, so the insert fits whatever columns the table has.
            to.execNative(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                              .arg(t, names.join(u','), marks.join(u',')),
                          values);
        }
    }
    tx.commit();
}

double throughDataset(Connection& c, const QString& jet, int* rows) {
    std::vector<double> t;
    for (int i = 0; i < kRuns; ++i) {
        // A fresh query per run; building it and setting its SQL stay outside the timed part,
        // which covers only Open.
        Query q(&c);
        q.setSQL(jet);
        const auto start = Clock::now();
        q.Open();
        t.push_back(msSince(start));
        *rows = q.RecordCount();
    }
    return median(t);
}

double bareLibpq(PGconn* pg, const QByteArray& sql, int* rows) {
    std::vector<double> t;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Clock::now();
        // No parameters and text-format results (format 0); the whole result is in memory before
        // the loop below reads it.
        PGresult* r = PQexecParams(pg, sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        size_t bytes = 0;
        const int n = PQntuples(r), cols = PQnfields(r);
        // Touches every non-null cell, adding its length and its first byte, so every value is
        // actually read; the sum is only tested for zero.
        for (int row = 0; row < n; ++row)
            for (int col = 0; col < cols; ++col)
                if (!PQgetisnull(r, row, col))
                    bytes += size_t(PQgetlength(r, row, col)) + size_t(*PQgetvalue(r, row, col));
        PQclear(r);
        // The time includes freeing the result.
        t.push_back(msSince(start));
        *rows = n;
        if (bytes == 0) std::printf("(sin datos)\n");
    }
    return median(t);
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // Without a connection string the benchmark exits with status 2 and touches no server.
    const QString info = QString::fromUtf8(qgetenv("KASTREL_TEST_PG"));
    if (info.isEmpty()) {
        std::fprintf(stderr, "Falta KASTREL_TEST_PG (use scripts/with-postgresql).\n");
        return 2;
    }
    const QString prefix = QLatin1String(Connection::serverPrefix);
    {
        // Connects to the server's default database from the given string and recreates
        // kastrel_bench from scratch; PostgreSQL requires template0 when a database is created
        // with an explicit encoding.
        Connection admin;
        admin.Open(prefix + info);
        admin.execNative(QStringLiteral("DROP DATABASE IF EXISTS kastrel_bench"));
        admin.execNative(
            QStringLiteral("CREATE DATABASE kastrel_bench TEMPLATE template0 ENCODING 'UTF8'"));
    }
    const QString registro = prefix + info + QStringLiteral(" dbname=kastrel_bench");
    createDatabase(registro);
    Connection pg;
    pg.Open(registro);
    pg.execScript(QString::fromUtf8(kFill));

    QTemporaryDir dir;
    // The SQLite file lives in a temporary directory that is removed when dir goes out of scope at
    // the end of main.
    const QString file = dir.filePath(QStringLiteral("Kastrelia.db"));
    createDatabase(file);
    Connection lite;
    lite.Open(file);
    // Copied after the fill, so both engines hold identical rows, keys included.
    copyToFile(pg, lite);

    std::vector<double> trips;
    // Five batches of 200 SELECT 1 calls on the raw handle; each batch yields its average per
    // call, and the median of the five is printed.
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        for (int k = 0; k < 200; ++k) PQclear(PQexec(pg.serverHandle(), "SELECT 1"));
        trips.push_back(msSince(start) / 200);
    }
    std::printf("%d empleados; ida y vuelta al servidor: %.3f ms\n", kRows, median(trips));

    const struct {
        const char* name;
        QString jet;
    } cases[] = {{"candidatos", sentenciaInicialCandidatos()},
                 {"búsqueda 'ez'", sentenciaBuscar(QStringLiteral("ez"))}};
    for (const auto& c : cases) {
        int rowsOurs = 0, rowsBare = 0, rowsFile = 0;
        // The bare loop runs the text render produces for the server, so it and the dataset
        // execute the same SQL; the file run takes c.jet as is, like the server dataset.
        const double bare = bareLibpq(pg.serverHandle(), pg.render(c.jet).toUtf8(), &rowsBare);
        const double ours = throughDataset(pg, c.jet, &rowsOurs);
        const double onFile = throughDataset(lite, c.jet, &rowsFile);
        // The 1.3x goal is only printed; the program returns 0 whatever the ratio.
        std::printf(
            "%-14s filas %d/%d/%d  libpq %.1f ms  conjunto en servidor %.1f ms (%.2fx, "
            "meta <= 1.3x)  conjunto en archivo %.1f ms (servidor/archivo %.2fx)\n",
            c.name, rowsBare, rowsOurs, rowsFile, bare, ours, ours / bare, onFile, ours / onFile);
    }
    // PostgreSQL refuses to drop a database that still has open sessions, so pg is closed before
    // the admin connection drops it.
    pg.Close();
    Connection admin;
    admin.Open(prefix + info);
    admin.execNative(QStringLiteral("DROP DATABASE kastrel_bench"));
    return 0;
}
