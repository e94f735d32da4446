// One keystroke of the employee search (statement rebuilt, query re-opened,
// the real dialog's grid refreshed and painted) against the bare SQLite run
// of the same rendered statement, stepping over every row, on 10,000 and
// 100,000 employees. Medians of several runs, taken alternately.
//
//   bench_buscar [employees]   BENCH_VUELTAS=runs at 10,000; BENCH_PARTES=1
//                              adds the breakdown of one keystroke

#include <sqlite3.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "BenchUtil.h"
#include "DataGrid.h"
#include "JetSql.h"
#include "Schema.h"
#include "Sentencias.h"
#include "UBuscar.h"
#include "Udm.h"

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Half of the first surnames hold "EZ", so a two-letter search matches
// about half the register.
void llenar(const QString& path, int n) {
    kastrel::createDatabase(path);
    sqlite3* db = nullptr;
    sqliteCheck(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK, "abrir");
    sqliteCheck(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK, "BEGIN");
    sqliteCheck(
        sqlite3_exec(db,
                     "INSERT INTO CatAreas (Area) VALUES ('DIRECCIÓN DE ADMINISTRACIÓN'),"
                     "('DIRECCIÓN JURÍDICA'),('COMISIONADO');"
                     "INSERT INTO CatPuestos (Puesto, Tipo) VALUES ('ANALISTA','ADMINISTRATIVO'),"
                     "('CHOFER','SERVICIOS')",
                     nullptr, nullptr, nullptr),
        SQLITE_OK, "catálogos");
    const char* nombres[] = {"JOSÉ", "MARÍA", "ANA", "LUIS", "ÑEMESIO", "ROSA", "PEDRO", "LAURA"};
    const char* primeros[] = {"PÉREZ",  "LÓPEZ", "HERNÁNDEZ", "MARTÍNEZ",
                              "GARCÍA", "ROMO",  "NAVA",      "MUÑOZ"};
    const char* segundos[] = {"SOTO", "RÍOS", "VEGA", "ZAPATA", "OCHOA", "PARRA", "LUNA"};
    sqlite3_stmt* st = nullptr;
    sqliteCheck(
        sqlite3_prepare_v2(db,
                           "INSERT INTO Empleados (Nombre, Apaterno, AMaterno, Direccion, Puesto) "
                           "VALUES (?, ?, ?, ?, ?)",
                           -1, &st, nullptr),
        SQLITE_OK, "preparar INSERT");
    for (int i = 0; i < n; ++i) {
        sqlite3_bind_text(st, 1, nombres[i % 8], -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, primeros[(i / 8) % 8], -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, segundos[i % 7], -1, SQLITE_STATIC);
        sqlite3_bind_int(st, 4, 1 + i % 4);  // 4: an area missing from the catalogue
        sqlite3_bind_int(st, 5, 1 + i % 2);
        sqliteCheck(sqlite3_step(st), SQLITE_DONE, "INSERT de empleado");
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqliteCheck(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK, "COMMIT");
    sqlite3_close(db);
}

// The same rendered statement on the same connection, every row stepped and
// every column read.
double bare(sqlite3* db, const QByteArray& sql, int* rows) {
    const auto t = Clock::now();
    sqlite3_stmt* st = nullptr;
    sqliteCheck(sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr), SQLITE_OK,
                "preparar la consulta");
    int n = 0;
    const int cols = sqlite3_column_count(st);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int c = 0; c < cols; ++c) (void)sqlite3_column_text(st, c);
        ++n;
    }
    sqliteCheck(rc, SQLITE_DONE, "recorrer la consulta");
    sqlite3_finalize(st);
    *rows = n;
    return msSince(t);
}

// Where a keystroke's time goes: statement, dataset alone, the screen's
// query with its grid listening, the paint after a reset and a plain repaint.
void desglose(int runs) {
    auto* grid = FBuscar->JvDBUltimGrid1;
    std::vector<double> a, r, o2, p, p2, solo;
    kastrel::Query suelta(&dm->Conector);
    for (int i = 0; i < runs; ++i) {
        auto t = Clock::now();
        const QString s = sentenciaBuscar(i % 2 ? QStringLiteral("ez") : QStringLiteral("eZ"));
        (void)kastrel::renderJetToSqlite(s);
        r.push_back(msSince(t));
        suelta.Close();
        suelta.setSQL(s);
        t = Clock::now();
        suelta.Open();
        solo.push_back(msSince(t));
        t = Clock::now();
        FBuscar->QBuscar.Close();
        a.push_back(msSince(t));
        FBuscar->QBuscar.setSQL(s);
        t = Clock::now();
        FBuscar->QBuscar.Open();
        o2.push_back(msSince(t));
        t = Clock::now();
        grid->viewport()->repaint();
        p.push_back(msSince(t));
        t = Clock::now();
        grid->viewport()->repaint();
        p2.push_back(msSince(t));
    }
    std::printf("  dataset alone %.2f\n", median(solo));
    std::printf("  render %.2f  close %.2f  open %.2f  paint %.2f  again %.2f\n", median(r),
                median(a), median(o2), median(p), median(p2));
}

void medir(int n) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kastrelia.db"));
    llenar(path, n);
    dm = new Tdm;
    dm->Conector.Open(path);
    FBuscar = new TFBuscar;
    FBuscar->show();
    QApplication::processEvents();
    auto* grid = FBuscar->JvDBUltimGrid1;

    const QByteArray sql =
        kastrel::renderJetToSqlite(sentenciaBuscar(QStringLiteral("ez"))).toUtf8();
    std::vector<double> ours, theirs, texto_ms;
    int rows = 0;
    const int runs = n >= 100000 ? 7
                     : qEnvironmentVariableIntValue("BENCH_VUELTAS") > 0
                         ? qEnvironmentVariableIntValue("BENCH_VUELTAS")
                         : 15;
    for (int i = 0; i < runs; ++i) {
        // A keystroke that changes the text while keeping the matches.
        const QString texto = i % 2 ? QStringLiteral("ez") : QStringLiteral("eZ");
        auto t = Clock::now();
        FBuscar->txtNombre->setText(texto);
        texto_ms.push_back(msSince(t));
        grid->viewport()->repaint();
        ours.push_back(msSince(t));
        theirs.push_back(bare(dm->Conector.handle(), sql, &rows));
    }
    if (qEnvironmentVariableIsSet("BENCH_PARTES")) desglose(runs);
    const double o = median(ours), b = median(theirs);
    // With the paint and without it: the model is told at once, the pixels
    // follow at the next event loop turn.
    const double sinPintar = median(texto_ms);
    std::printf(
        "%7d empleados, %6d coincidencias: consulta sola %6.1f ms | tecla con pintado %6.1f ms "
        "(x%.2f) | sin pintar %6.1f ms (x%.2f) | filas en la rejilla %d, pintadas ~%d\n",
        n, rows, b, o, o / b, sinPintar, sinPintar / b, grid->model()->rowCount(),
        grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize() + 1);
    delete FBuscar;
    FBuscar = nullptr;
    delete dm;
    dm = nullptr;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A size given on the command line runs that size alone.
    if (argc > 1)
        medir(QByteArray(argv[1]).toInt());
    else
        for (int n : {10000, 100000}) medir(n);
    return 0;
}
