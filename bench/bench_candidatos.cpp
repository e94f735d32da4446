// Candidate list of 100,000 employees, from the database to an .xlsx as the
// issue screen and kastrel-admin write it: the candidate query read into the
// dataset, then our export through the dataset adapter against a bare
// libxlsxwriter loop writing the same cells from the same dataset. Each mode
// runs in a child process of its own so that the peak memory figures stay
// apart; both hold the open query, as the screen does.
//
//   bench_candidatos              runs both and compares them
//   bench_candidatos bare|ours DB runs one mode and prints its figures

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
#include "Schema.h"
#include "XlsxExport.h"

using namespace kastrel;

namespace {

constexpr int kRows = 100000;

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
    c.execNative(
        QStringLiteral(
            "INSERT INTO Empleados (Nombre, Apaterno, AMaterno, Direccion, Puesto, jefe, firmadir, "
            "Elegido) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "SELECT 'JOSÉ MARÍA ' || (i % 400), 'GARCÍA ' || (i % 300), 'NÚÑEZ ' || (i % 301), "
            "1 + i % 40, 1 + i % 60, i % 17 = 0, i % 2, i % 3 = 0 FROM n")
            .arg(kRows));
}

bool writeBare(const QString& path, const DataSet& ds) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    worksheet_set_portrait(ws);
    const QStringList& titles = columnasCandidatos();
    for (int c = 0; c < titles.size(); ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), titles.at(c).toUtf8().constData(), nullptr);
    for (int r = 0; r < ds.RecordCount(); ++r) {
        for (int c = 0; c < titles.size(); ++c) {
            const QVariant v = ds.value(r, c);
            const lxw_row_t row = lxw_row_t(r + 1);
            if (v.isNull()) continue;
            if (ds.fieldDef(c).type == FieldType::Boolean)
                worksheet_write_boolean(ws, row, lxw_col_t(c), v.toBool(), nullptr);
            else if (ds.fieldDef(c).type == FieldType::Integer)
                worksheet_write_number(ws, row, lxw_col_t(c), v.toDouble(), nullptr);
            else
                worksheet_write_string(ws, row, lxw_col_t(c), v.toString().toUtf8().constData(),
                                       nullptr);
        }
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}

double since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

int runMode(const QString& mode, const QString& db) {
    QTemporaryDir dir;
    Connection c;
    c.Open(db);
    Query q(&c);
    q.setSQL(sentenciaInicialCandidatos());
    auto start = std::chrono::steady_clock::now();
    q.Open();
    const double open = since(start);
    const QString path = dir.filePath(mode + QStringLiteral(".xlsx"));
    start = std::chrono::steady_clock::now();
    bool ok = false;
    if (mode == QLatin1String("bare")) {
        ok = writeBare(path, q);
    } else {
        const DataSetSheet sheet(q, columnasCandidatos());
        int calls = 0;
        ok = exportXlsx(path, sheet, [&](int, int) { return ++calls > 0; });
    }
    const double seconds = since(start);
    if (!ok || q.RecordCount() != kRows) return 1;
    std::printf("%.3f %.3f %.1f %lld\n", open, seconds, peakKb() / 1024.0, QFile(path).size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 2) return runMode(args.at(1), args.at(2));

    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("Kastrelia.db"));
    makeDatabase(db);
    std::printf("%d empleados, lista inicial, modo de memoria constante\n", kRows);
    double seconds[2] = {};
    double peak[2] = {};
    const char* modes[2] = {"bare", "ours"};
    for (int i = 0; i < 2; ++i) {
        QProcess child;
        child.start(app.applicationFilePath(), {QString::fromLatin1(modes[i]), db});
        if (!child.waitForFinished(600000) || child.exitCode() != 0) {
            std::fprintf(stderr, "el modo %s falló\n", modes[i]);
            return 1;
        }
        double open = 0;
        long long bytes = 0;
        std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %lf %lld", &open,
                    &seconds[i], &peak[i], &bytes);
        std::printf("%-5s consulta %6.3f s  hoja %7.3f s  pico %6.1f MB  archivo %.1f MB\n",
                    modes[i], open, seconds[i], peak[i], bytes / 1048576.0);
    }
    const double ratio = seconds[1] / seconds[0];
    std::printf("razón de la hoja %.2f (meta <= 1.30), pico %.1f MB (meta < 120): %s\n", ratio,
                peak[1], ratio <= 1.3 && peak[1] < 120 ? "cumple" : "NO cumple");
    return 0;
}
