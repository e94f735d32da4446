// The cost of the sealed action log, in one run:
//  1. saving employee edits through the employee screen's save path (the
//     dataset, the log entry, its row) on a register without seals and on
//     one with them, on disk and in memory; goal: the seal adds at most 10 %
//     to a save on disk, where the program keeps its register;
//  2. verifying a sealed log against a bare SHA-256 loop over the same
//     bytes; goal: at most 1.5 times the bare hashing.
//   bench_sellos [EDICIONES [FILAS]]   (10,000 and 1,000,000 by default)
#include <sqlite3.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "BenchUtil.h"
#include "BitacoraEmpleados.h"
#include "Connection.h"
#include "DataSet.h"
#include "Schema.h"
#include "Sellos.h"

using namespace kastrel;

namespace {

// CPU time of this thread in milliseconds: on a shared machine the wall
// clock also counts other people's work.
double cpuMs() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// A register with 8 areas, 12 posts and 200 employees; `sellado` adds the
// audit tables as init does, otherwise it is a register of before them.
void crear(const QString& path, bool sellado) {
    sqlite3* h = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                    nullptr);
    QString script = QStringLiteral("PRAGMA journal_mode=DELETE; BEGIN;") + schemaSql() + u';';
    if (sellado) script += auditSchemaSql() + u';';
    for (int i = 1; i <= 8; ++i)
        script +=
            QStringLiteral("INSERT INTO CatAreas (Area) VALUES ('DIRECCIÓN NÚMERO %1');").arg(i);
    for (int i = 1; i <= 12; ++i)
        script += QStringLiteral(
                      "INSERT INTO CatPuestos (Puesto, Tipo) VALUES ('PUESTO %1', "
                      "'ADMINISTRATIVO');")
                      .arg(i);
    for (int i = 1; i <= 200; ++i)
        script += QStringLiteral(
                      "INSERT INTO Empleados (Nombre, Apaterno, AMaterno, Direccion, "
                      "Puesto) VALUES ('NOMBRE %1', 'HERNÁNDEZ', 'NÚÑEZ', %2, %3);")
                      .arg(i)
                      .arg(i % 8 + 1)
                      .arg(i % 12 + 1);
    script += QStringLiteral("COMMIT;");
    sqlite3_exec(h, script.toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_close(h);
}

struct Medida {
    double cpu = 0, reloj = 0;
    Medida& operator+=(const Medida& o) {
        cpu += o.cpu;
        reloj += o.reloj;
        return *this;
    }
};

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// Milliseconds for `n` edits, each saved with its log row as the screen does.
Medida editar(const QString& path, int n) {
    Connection c;
    c.Open(path);
    Table areas(&c, QStringLiteral("CatAreas")), puestos(&c, QStringLiteral("CatPuestos")),
        empleados(&c, QStringLiteral("Empleados")), historial(&c, QStringLiteral("Historial"));
    empleados.addLookupField(QStringLiteral("Area"), QStringLiteral("Direccion"), &areas,
                             QStringLiteral("ide"), QStringLiteral("Area"), 50);
    empleados.addLookupField(QStringLiteral("Oficio"), QStringLiteral("Puesto"), &puestos,
                             QStringLiteral("ide"), QStringLiteral("Puesto"), 50);
    for (DataSet* d : std::initializer_list<DataSet*>{&areas, &puestos, &empleados, &historial})
        d->Open();
    BitacoraEmpleados log(empleados, historial, [] { return qint64(1); });
    empleados.BeforeEdit = [&](DataSet&) { log.alEditar(); };
    empleados.BeforePost = [&](DataSet&) { log.antesDeGuardar(); };
    empleados.AfterPost = [&](DataSet&) { log.despuesDeGuardar(); };
    const double antes = cpuMs();
    QElapsedTimer reloj;
    reloj.start();
    for (int i = 0; i < n; ++i) {
        empleados.setRecNo(i % empleados.RecordCount() + 1);
        empleados.Edit();
        empleados.FieldByName(QStringLiteral("Direccion")).setAsInteger(i % 8 + 1);
        empleados.FieldByName(QStringLiteral("jefe")).setAsBoolean(i % 2);
        empleados.Post();
    }
    return {cpuMs() - antes, double(reloj.nsecsElapsed()) / 1e6};
}

// The action text of log row i: the three kinds of entry, 120 to 400 characters.
QString accion(int i) {
    const QString persona = QStringLiteral(
                                "NOMBRE %1 HERNÁNDEZ NÚÑEZ ÁREA: DIRECCIÓN NÚMERO %2 "
                                "PUESTO: PUESTO %3")
                                .arg(i)
                                .arg(i % 8 + 1)
                                .arg(i % 12 + 1);
    switch (i % 3) {
        case 0:
            return QStringLiteral(
                       " SE REALIZÓ UNA EDICIÓN DEL EMPLEADO, LOS DATOS ERAN: NOMBRE: ") +
                   persona + QStringLiteral(" Y NO ES JEFE --- SE SUSTITUYERON POR:  NOMBRE: ") +
                   persona + QStringLiteral(" ES JEFE");
        case 1:
            return QStringLiteral(" SE INSERTÓ UN NUEVO EMPLEADO, LOS DATOS SON: NOMBRE: ") +
                   persona + QStringLiteral(" Y  ES JEFE");
        default:
            return QStringLiteral(" SE ELIMINÓ UN EMPLEADO, SUS DATOS ERAN: NOMBRE: ") + persona +
                   QStringLiteral(" Y NO ES JEFE");
    }
}

QDateTime fecha(int i) { return QDateTime(QDate(2020, 1, 1).addDays(i / 400), QTime(0, 0)); }

// A sealed log of n rows, the rows written first and sealed as actualizar does.
void llenarBitacora(const QString& path, int n) {
    crear(path, true);
    Connection c;
    c.Open(path);
    c.execNative(QStringLiteral("BEGIN"));
    for (int i = 0; i < n; ++i)
        c.execNative(
            QStringLiteral("INSERT INTO Historial (Fecha, Usuario, Accion) VALUES (?, ?, ?)"),
            {fecha(i), i % 5 + 1, accion(i)});
    c.execNative(QStringLiteral("COMMIT"));
    sellarExistentes(c, cadenaHistorial());
}

// Milliseconds of SHA-256 alone over the bytes the verification hashes: the
// same chain, the canonical forms made untimed in blocks, hashed as fast as
// Qt's SHA-256 allows (one hash object, the result read in place), so that
// it is a true floor. `sello` gets the chain's last seal, which must be the
// verification's: the proof that both hashed the same bytes.
double hashDesnudo(int n, QString& sello) {
    const Cadena& c = cadenaHistorial();
    const int bloque = 20000;
    std::vector<QByteArray> formas;
    QCryptographicHash h(QCryptographicHash::Sha256);
    char anterior[32] = {};
    double ms = 0;
    for (int inicio = 0; inicio < n; inicio += bloque) {
        formas.clear();
        for (int i = inicio; i < std::min(n, inicio + bloque); ++i)
            formas.push_back(formaCanonica(
                c, {qint64(i + 1), fecha(i).toString(QLatin1String(storedDateFormat())),
                    qint64(i % 5 + 1), accion(i)}));
        const double inicio_ms = cpuMs();
        for (const QByteArray& f : formas) {
            h.reset();
            h.addData(QByteArrayView(anterior, sizeof anterior));
            h.addData(f);
            std::memcpy(anterior, h.resultView().data(), sizeof anterior);
        }
        ms += cpuMs() - inicio_ms;
    }
    sello = QString::fromLatin1(QByteArray(anterior, sizeof anterior).toHex());
    return ms;
}

}  // namespace

// Saves `ediciones` edits on a register with seals and one without, in
// `carpeta`, and prints what the seal adds; returns the added share of the
// median round (clock on disk, CPU in memory).
double medirGuardados(const QString& carpeta, bool disco, int ediciones) {
    QTemporaryDir dir(carpeta + QStringLiteral("/bench_sellos-XXXXXX"));
    const QString sin = dir.filePath(QStringLiteral("sin.db")),
                  con = dir.filePath(QStringLiteral("con.db"));
    crear(sin, false);
    crear(con, true);
    // Short alternating rounds, each register first in every other one, so
    // a busy moment of the shared machine falls on both; the goal is judged
    // on the median round, which such a moment does not move.
    const int vueltas = std::min(20, std::max(1, ediciones));
    Medida sinSellos, conSellos;
    std::vector<double> cpu[2], reloj[2];
    for (int vuelta = 0; vuelta < vueltas; ++vuelta) {
        const int n = ediciones / vueltas + (vuelta < ediciones % vueltas);
        Medida m[2];
        for (int k = 0; k < 2; ++k) {
            const bool conSello = (vuelta + k) % 2 == 1;
            m[conSello] = editar(conSello ? con : sin, n);
        }
        sinSellos += m[0];
        conSellos += m[1];
        for (int k = 0; k < 2; ++k) {
            cpu[k].push_back(m[k].cpu);
            reloj[k].push_back(m[k].reloj);
        }
    }
    std::printf("registros en %s\n",
                disco ? "disco, como los guarda el programa"
                      : "memoria (sin disco: el costo del sello a la vista, solo como referencia)");
    for (const auto& [nombre, m] : {std::pair{"sin", sinSellos}, std::pair{"con", conSellos}})
        std::printf(
            "guardar %d ediciones %s sellos: %8.1f ms de CPU, %8.1f ms de reloj "
            "(%.3f / %.3f ms cada una)\n",
            ediciones, nombre, m.cpu, m.reloj, m.cpu / ediciones, m.reloj / ediciones);
    const double masCpu = (mediana(cpu[1]) / mediana(cpu[0]) - 1) * 100,
                 masReloj = (mediana(reloj[1]) / mediana(reloj[0]) - 1) * 100;
    std::printf(
        "  el sello añade %+.1f %% de CPU y %+.1f %% de reloj por guardado en la vuelta mediana "
        "de %d;\n  en total %+.1f %% de CPU y %+.1f %% de reloj\n",
        masCpu, masReloj, vueltas, (conSellos.cpu / sinSellos.cpu - 1) * 100,
        (conSellos.reloj / sinSellos.reloj - 1) * 100);
    Connection c;
    c.Open(con);
    if (!verificar(c, cadenaHistorial()).integra()) std::printf("  ¡la cadena no verifica!\n");
    return disco ? masReloj : masCpu;
}

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    bool ok1 = true, ok2 = true;
    const int ediciones = args.size() > 0 ? args[0].toInt(&ok1) : 10000;
    const int filas = args.size() > 1 ? args[1].toInt(&ok2) : 1000000;
    if (!ok1 || !ok2 || ediciones < 1 || filas < 0 || args.size() > 2) {
        std::fprintf(stderr, "uso: bench_sellos [EDICIONES [FILAS]]\n");
        return 2;
    }
    // The goal is judged where a save happens, a register on disk, by the
    // clock the user waits on; in memory the seal's own CPU shows, reported
    // beside it.
    const double enDisco = medirGuardados(QDir::tempPath(), true, ediciones);
    std::printf("  meta: el sello añade como mucho +10 %% a un guardado: %s\n",
                enDisco <= 10 ? "cumple" : "NO cumple");
    if (QDir(QStringLiteral("/dev/shm")).exists())
        medirGuardados(QStringLiteral("/dev/shm"), false, ediciones);
    if (filas <= 0) return 0;
    QTemporaryDir dir;

    const QString grande = dir.filePath(QStringLiteral("grande.db"));
    llenarBitacora(grande, filas);
    Connection c;
    c.Open(grande);
    // The best of three runs of each, as with any timing on a shared machine.
    Verificacion v;
    QString selloDesnudo;
    double msVerificar = 1e300, msHash = 1e300;
    for (int vez = 0; vez < 3; ++vez) {
        const double antes = cpuMs();
        v = verificar(c, cadenaHistorial());
        msVerificar = std::min(msVerificar, cpuMs() - antes);
        msHash = std::min(msHash, hashDesnudo(filas, selloDesnudo));
    }
    std::printf("verificar %d filas: %8.1f ms de CPU (%s)\n", filas, msVerificar,
                v.integra() && v.filas == filas ? "íntegra" : "¡NO VERIFICA!");
    std::printf("SHA-256 desnudo sobre los mismos bytes: %8.1f ms de CPU%s\n", msHash,
                selloDesnudo == v.ultimoSello ? "" : " (¡otros bytes: no llega al mismo sello!)");
    std::printf("  verificar / desnudo = %.2f (meta: como mucho 1.5)\n", msVerificar / msHash);
    std::printf("memoria máxima: %ld kB\n", peakKb());
    return 0;
}
