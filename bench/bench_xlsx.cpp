// Candidate-list export of 100,000 rows x 12 columns: our exporter against a
// bare libxlsxwriter loop writing the same cells. Each mode runs in a child
// process of its own so that the peak memory figures stay apart.
//
//   bench_xlsx            runs both and compares them
//   bench_xlsx bare|ours  runs one mode and prints "seconds peak_MB"

#include <xlsxwriter.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "Candidatos.h"
#include "XlsxExport.h"

namespace {

constexpr int kRows = 100000;
// Must match the twelve names columnasCandidatos returns, since the titles index into it by
// column.
constexpr int kColumns = 12;

// Per column, the pool its texts are drawn from (empty for numbers and
// yes/no columns); row r takes entry (r * stride) % size.
struct Pools {
    // Column texts for PoolSource and their UTF-8 bytes for the bare writer, built once so that
    // neither mode converts text while timed.
    std::vector<QStringList> texts;
    std::vector<std::vector<QByteArray>> utf8;

    // Columns 0, 10 and 11 keep empty pools because their values are computed, not picked.
    Pools() : texts(kColumns), utf8(kColumns) {
        auto fill = [&](int column, int count, const QString &stem) {
            for (int i = 0; i < count; ++i)
                texts[column] << QStringLiteral("%1 %2").arg(stem).arg(i);
            for (const QString &t : texts[column]) utf8[column].push_back(t.toUtf8());
        };
        // Pool sizes: 400 first names, 300 of each surname, 60 posts, 40 for each area column,
        // plus a fixed 3 post types and 2 dependency texts.
        fill(1, 400, QStringLiteral("JOSÉ MARÍA"));
        fill(2, 300, QStringLiteral("GARCÍA"));
        fill(3, 300, QStringLiteral("NÚÑEZ"));
        fill(4, 60, QStringLiteral("AUXILIAR ADMINISTRATIVO"));
        texts[5] = {"GRUPO DE SERVICIOS", "GRUPO ADMINISTRATIVO", "JEFE DE DEPARTAMENTO"};
        for (const QString &t : texts[5]) utf8[5].push_back(t.toUtf8());
        fill(6, 40, QStringLiteral("DIRECCIÓN DE PLANEACIÓN"));
        fill(7, 40, QStringLiteral("LIC. ANA PÉREZ"));
        fill(8, 40, QStringLiteral("DIRECTORA DE ÁREA"));
        texts[9] = {"ZEB ESTATAL", " "};
        for (const QString &t : texts[9]) utf8[9].push_back(t.toUtf8());
    }

    // The stride is column*7+3, so column 1 steps by 10 and row 100 gives 1000 % 400, entry 200;
    // column 5 steps by 38 over 3 entries, cycling through 0, 2, 1.
    int pick(int row, int column) const {
        return int((qint64(row) * (column * 7 + 3)) % qsizetype(texts[column].size()));
    }
};

bool isBool(int column) { return column == 10 || column == 11; }
// Column 10 is true on every third row, column 11 on every even row.
bool boolAt(int row, int column) { return column == 10 ? row % 3 == 0 : row % 2 == 0; }

struct PoolSource : kastrel::SheetSource {
    const Pools &pools;
    explicit PoolSource(const Pools &p) : pools(p) {}
    int columnCount() const override { return kColumns; }
    QString title(int c) const override { return kastrel::columnasCandidatos().at(c); }
    int rowCount() const override { return kRows; }
    // Gives the same values writeBare writes: row number r+1, a bool for the yes/no columns, a
    // pooled string otherwise.
    QVariant value(int r, int c) const override {
        if (c == 0) return r + 1;
        if (isBool(c)) return boolAt(r, c);
        return pools.texts[c].at(pools.pick(r, c));
    }
};

bool writeBare(const char *path, const Pools &pools) {
    lxw_workbook_options options{};
    // Constant-memory mode flushes each row once a later row is written, so rows must go out in
    // increasing order, as both loops here do.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *wb = workbook_new_opt(path, &options);
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    worksheet_set_portrait(ws);
    // The titles take row 0, so data row r lands on sheet row r+1.
    for (int c = 0; c < kColumns; ++c)
        worksheet_write_string(ws, 0, c, kastrel::columnasCandidatos().at(c).toUtf8().constData(),
                               nullptr);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            if (c == 0)
                worksheet_write_number(ws, r + 1, c, r + 1, nullptr);
            else if (isBool(c))
                worksheet_write_boolean(ws, r + 1, c, boolAt(r, c), nullptr);
            else
                worksheet_write_string(ws, r + 1, c, pools.utf8[c][pools.pick(r, c)].constData(),
                                       nullptr);
        }
    }
    // Closing writes the file, and any error from it reports the mode as failed.
    return workbook_close(wb) == LXW_NO_ERROR;
}

int runMode(const QString &mode) {
    QTemporaryDir dir;
    // The pools and the path are prepared before the clock starts, so the timing covers only the
    // write.
    const Pools pools;
    const QString path = dir.filePath(mode + ".xlsx");
    const auto start = std::chrono::steady_clock::now();
    bool ok = false;
    if (mode == QLatin1String("bare")) {
        ok = writeBare(QFile::encodeName(path).constData(), pools);
    } else {
        const PoolSource source(pools);
        int calls = 0;
        // The callback counts calls and returns true on each one; its arguments are ignored.
        ok = kastrel::exportXlsx(path, source, [&](int, int) { return ++calls > 0; });
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A failed write prints nothing and exits 1, which the parent reports as a failed mode.
    if (!ok) return 1;
    // Prints seconds, peak memory in MB (peakKb divided by 1024) and the file size in bytes, while
    // the file still exists; the parent parses these three fields.
    std::printf("%.3f %.1f %lld\n", seconds, peakKb() / 1024.0, QFile(path).size());
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // With a mode argument the process is a child: it runs that one mode and exits.
    if (args.size() > 1) return runMode(args.at(1));

    std::printf("%d filas x %d columnas, modo de memoria constante\n", kRows, kColumns);
    double seconds[2] = {};
    double peak[2] = {};
    const char *modes[2] = {"bare", "ours"};
    for (int i = 0; i < 2; ++i) {
        QProcess child;
        // Relaunches this same executable with the mode name, so each mode's peak memory is
        // measured in a process of its own.
        child.start(app.applicationFilePath(), {QString::fromLatin1(modes[i])});
        // The limit is 600000 ms, ten minutes; a timeout or a nonzero exit aborts the whole
        // comparison.
        if (!child.waitForFinished(600000) || child.exitCode() != 0) {
            std::fprintf(stderr, "el modo %s falló\n", modes[i]);
            return 1;
        }
        long long bytes = 0;
        // Reads the three fields the child printed; bytes are shown as MB at 1048576 bytes each.
        std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %lld", &seconds[i],
                    &peak[i], &bytes);
        std::printf("%-5s %7.3f s  pico %6.1f MB  archivo %.1f MB\n", modes[i], seconds[i], peak[i],
                    bytes / 1048576.0);
    }
    // Ours over bare: 1.20 means the exporter took 20% longer. Passing needs both the 1.30 time
    // goal and a peak under 120 MB, and the exit status is 0 either way.
    const double ratio = seconds[1] / seconds[0];
    std::printf("razón %.2f (meta <= 1.30), pico %.1f MB (meta < 120): %s\n", ratio, peak[1],
                ratio <= 1.3 && peak[1] < 120 ? "cumple" : "NO cumple");
    return 0;
}
