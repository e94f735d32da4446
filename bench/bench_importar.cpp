// Import of the big old register (19,460 employees, 100,005 log rows):
// kastrel-admin's import against the floor of a bare libmdb loop (bound
// columns, fetch row) feeding bare sqlite3_step inserts in one transaction
// into a register made from the same schema. Each mode runs in a child
// process of its own so the peak memory figures stay apart; the import also
// runs on the small register, whose log is 165 times shorter, to show that
// its peak does not grow with the log. The import seals the log it brings;
// the floor hashes nothing, so the import is also timed into a register
// without the audit tables (nothing sealed), the floor's own work.
//
//   bench_importar                           runs all and compares them
//   bench_importar bare|ours|sinsellos FILE  runs one mode, prints "seconds peak_MB"

#include <glib.h>
#include <mdbtools.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "BenchUtil.h"
#include "Importacion.h"
#include "Schema.h"

namespace {

bool importarBare(const QString& origen, const QString& destino) {
    kastrel::createDatabase(destino);
    MdbHandle* mdb = mdb_open(QFile::encodeName(origen).constData(), MDB_NOFLAGS);
    if (!mdb || !mdb_read_catalog(mdb, MDB_TABLE)) return false;
    mdb_set_bind_size(mdb, 65536);
    mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
    mdb_set_boolean_fmt_numbers(mdb);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(destino).constData(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const kastrel::DefTabla& t : kastrel::tablasDelRegistro()) {
        QByteArray nombre = t.nombre.toUtf8();
        MdbTableDef* tabla = mdb_read_table_by_name(mdb, nombre.data(), MDB_TABLE);
        if (!tabla) return false;
        mdb_read_columns(tabla);
        const size_t n = t.columnas.size();
        std::vector<std::vector<char>> buffers(n, std::vector<char>(65536));
        std::vector<int> largos(n);
        QByteArray sql = "INSERT INTO " + nombre + " (";
        for (size_t k = 0; k < n; ++k) {
            QByteArray columna = t.columnas[int(k)].toUtf8();
            mdb_bind_column_by_name(tabla, columna.data(), buffers[k].data(), &largos[k]);
            sql += QByteArray(k ? ", " : "") + columna;
        }
        sql += ") VALUES (?";
        for (size_t k = 1; k < n; ++k) sql += ", ?";
        sql += ")";
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        mdb_rewind_table(tabla);
        while (mdb_fetch_row(tabla)) {
            for (size_t k = 0; k < n; ++k) {
                if (largos[k] == 0)
                    sqlite3_bind_null(st, int(k) + 1);
                else
                    sqlite3_bind_text(st, int(k) + 1, buffers[k].data(), largos[k], SQLITE_STATIC);
            }
            if (sqlite3_step(st) != SQLITE_DONE) return false;
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        mdb_free_tabledef(tabla);
    }
    const bool ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    mdb_close(mdb);
    return ok;
}

int runMode(const QString& mode, const QString& origen) {
    QTemporaryDir dir;
    const QString destino = dir.filePath(QStringLiteral("Kastrelia.db"));
    const auto start = std::chrono::steady_clock::now();
    kastrel::OpcionesImportacion op;
    if (mode == QLatin1String("sinsellos")) op.esquema = kastrel::schemaSql();
    const bool ok = mode == QLatin1String("bare")
                        ? importarBare(origen, destino)
                        : kastrel::importarAccess(origen, destino, op).codigoSalida() == 0;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ok) return 1;
    std::printf("%.3f %.1f\n", seconds, peakKb() / 1024.0);
    return 0;
}

// The big register is kept gzip-compressed beside the others; it is
// unpacked once into the build folder.
QString grande() {
    const QString destino = QStringLiteral(KASTREL_BENCH_DIR "/grande.mdb");
    if (QFileInfo::exists(destino)) return destino;
    QProcess gz;
    gz.setStandardOutputFile(destino);
    gz.start(QStringLiteral("gzip"),
             {QStringLiteral("-dc"), QStringLiteral(KASTREL_LEGACY_DIR "/grande.mdb.gz")});
    if (!gz.waitForFinished(120000) || gz.exitCode() != 0) {
        QFile::remove(destino);
        return QString();
    }
    return destino;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 2) return runMode(args.at(1), args.at(2));

    const QString big = grande();
    if (big.isEmpty()) {
        std::fprintf(stderr, "no se pudo descomprimir grande.mdb.gz\n");
        return 1;
    }
    const QString small = QStringLiteral(KASTREL_LEGACY_DIR "/registro.mdb");
    // Each side five times, in turn, each in a fresh process; the medians,
    // as one pass is at the mercy of the disk's other work.
    const int veces = 5;
    struct Corrida {
        const char* modo;
        QString archivo;
        const char* nombre;
        std::vector<double> seconds, peak;
    } corridas[] = {{"bare", big, "grande.mdb", {}, {}},
                    {"ours", big, "grande.mdb", {}, {}},
                    {"ours", small, "registro.mdb", {}, {}},
                    {"sinsellos", big, "grande.mdb", {}, {}}};
    for (int i = 0; i < veces; ++i)
        for (Corrida& c : corridas) {
            QProcess child;
            child.start(app.applicationFilePath(), {QString::fromLatin1(c.modo), c.archivo});
            if (!child.waitForFinished(600000) || child.exitCode() != 0) {
                std::fprintf(stderr, "el modo %s falló\n", c.modo);
                return 1;
            }
            double s = 0, p = 0;
            std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf", &s, &p);
            c.seconds.push_back(s);
            c.peak.push_back(p);
        }
    auto mediana = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    for (const Corrida& c : corridas)
        std::printf("%-9s %-13s %7.3f s  pico %6.1f MB  (medianas de %d)\n", c.modo, c.nombre,
                    mediana(c.seconds), mediana(c.peak), veces);
    const double ratio = mediana(corridas[1].seconds) / mediana(corridas[0].seconds);
    const double sinSellos = mediana(corridas[3].seconds) / mediana(corridas[0].seconds);
    const double crece = mediana(corridas[1].peak) - mediana(corridas[2].peak);
    std::printf(
        "razón %.2f con la bitácora sellada, %.2f sin sellar (meta <= 1.50 sobre el mismo "
        "trabajo que el piso: %s)\n",
        ratio, sinSellos, sinSellos <= 1.5 ? "cumple" : "NO cumple");
    std::printf("el pico crece %.1f MB con 165 veces más bitácora: %s\n", crece,
                crece < 8 ? "cumple" : "NO cumple");
    return 0;
}
