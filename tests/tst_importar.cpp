// The import of an old Access register: every cell of the old files against
// libmdb's own reading of them, the files it must refuse, the rows the
// register cannot hold, and an interrupted import.

#include <glib.h>
#include <mdbtools.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "AdminTool.h"
#include "ArchivoAccess.h"
#include "Connection.h"
#include "Importacion.h"
#include "KastrelTestDb.h"
#include "Schema.h"

using namespace kastrel;

namespace {

using Filas = std::vector<QStringList>;

// Path of a fixture file in the folder given at build time by KASTREL_LEGACY_DIR.
QString legado(const QString& nombre) {
    return QDir(QStringLiteral(KASTREL_LEGACY_DIR)).filePath(nombre);
}

// Each compared table with the columns read from it, in the order they are compared. Historial is
// the only one not led by ide. The list is built once, on the first call.
const std::vector<std::pair<const char*, QStringList>>& tablas() {
    static const std::vector<std::pair<const char*, QStringList>> t = {
        {"Usuarios", {"ide", "Usuario", "pass"}},
        {"CatAreas", {"ide", "Area", "Encargado", "PuestoEnc", "Directivos"}},
        {"CatPuestos", {"ide", "Puesto", "Tipo"}},
        {"Empleados",
         {"ide", "Nombre", "Apaterno", "AMaterno", "Direccion", "Puesto", "jefe", "firmadir",
          "Elegido"}},
        {"Historial", {"Fecha", "Usuario", "Accion"}},
    };
    return t;
}

// The old file's rows as libmdb itself renders them through bound columns
// (a null and an empty text both come out empty there).
Filas leerOrigen(const QString& ruta, const char* tabla, const QStringList& columnas) {
    Filas filas;
    // A failed open or catalog read returns an empty list. The caller's non-empty check then fails
    // the test.
    MdbHandle* mdb = mdb_open(QFile::encodeName(ruta).constData(), MDB_NOFLAGS);
    if (!mdb || !mdb_read_catalog(mdb, MDB_TABLE)) return filas;
    // The bind size equals each buffer's 65536 bytes, so libmdb copies at most a buffer's worth
    // for each column.
    mdb_set_bind_size(mdb, 65536);
    // Dates in the register's text form, such as "2021-01-01 14:30:00", and booleans as numbers,
    // so the cells compare as plain strings.
    mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
    mdb_set_boolean_fmt_numbers(mdb);
    // libmdb takes a non-const name; the name is only read here.
    MdbTableDef* t = mdb_read_table_by_name(mdb, const_cast<char*>(tabla), MDB_TABLE);
    mdb_read_columns(t);
    // One buffer and one length for each column, indexed like columnas. largo receives the byte
    // length of each value fetched.
    std::vector<std::vector<char>> buf(size_t(columnas.size()), std::vector<char>(65536));
    std::vector<int> largo(size_t(columnas.size()));
    for (qsizetype k = 0; k < columnas.size(); ++k) {
        QByteArray nombre = columnas[k].toUtf8();
        mdb_bind_column_by_name(t, nombre.data(), buf[size_t(k)].data(), &largo[size_t(k)]);
    }
    mdb_rewind_table(t);
    while (mdb_fetch_row(t)) {
        QStringList fila;
        // Decoded from the reported length, not up to a terminator, so each value is read to
        // exactly the length libmdb gives.
        for (size_t k = 0; k < buf.size(); ++k) fila << QString::fromUtf8(buf[k].data(), largo[k]);
        filas.push_back(fila);
    }
    // The table definition is freed before the handle it came from is closed.
    mdb_free_tabledef(t);
    mdb_close(mdb);
    return filas;
}

// The register's rows in key order, a null read as an empty text.
Filas leerDestino(const QString& ruta, const char* tabla, const QStringList& columnas) {
    Connection c;
    c.Open(ruta);
    // Ordered by ide, so the rows line up position by position with the source sorted by key.
    Statement st(c, QStringLiteral("SELECT %1 FROM %2 ORDER BY ide")
                        .arg(columnas.join(QLatin1String(", ")), QLatin1String(tabla)));
    Filas filas;
    while (st.step()) {
        QStringList fila;
        for (int k = 0; k < columnas.size(); ++k) fila << st.string(k);
        filas.push_back(fila);
    }
    return filas;
}

// First column of the first row. "<ninguna>" for no row and "<nulo>" for a null keep both apart
// from an empty text.
QString uno(const QString& ruta, const QString& sql) {
    Connection c;
    c.Open(ruta);
    Statement st(c, sql);
    if (!st.step()) return QStringLiteral("<ninguna>");
    return st.kind(0) == ValueKind::Null ? QStringLiteral("<nulo>") : st.string(0);
}

// The register's schema with the limits it had before it took the old
// file's: user name, password and post name 50.
QString esquemaCorto() { return schemaSql().replace(QStringLiteral("255"), QStringLiteral("50")); }

}  // namespace

class TestImportar : public QObject {
    Q_OBJECT
  private slots:
    void todasLasCeldas_data();
    void todasLasCeldas();
    void origenODestinoMalo_data();
    void origenODestinoMalo();
    void filasRechazadas_data();
    void filasRechazadas();
    void interrumpida();
    void fechas_data();
    void fechas();
};

void TestImportar::todasLasCeldas_data() {
    QTest::addColumn<QString>("archivo");
    // The same register in both Access file formats. Every check below must hold for each.
    QTest::newRow("Access 2000") << legado(QStringLiteral("registro.mdb"));
    QTest::newRow("Access 2007") << legado(QStringLiteral("registro.accdb"));
}

void TestImportar::todasLasCeldas() {
    QFETCH(QString, archivo);
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("Kastrelia.db"));
    // Runs the command-line tool's import with source and target. Exit code 0 and the report are
    // expected on standard output.
    const admintool::Run r = admintool::run(admintool::path(), {"importar", archivo, db});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.contains(QStringLiteral("Importación completa")), qPrintable(r.out));
    // Only the register is left in the folder: no temporary, journal or hidden file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Kastrelia.db"});

    for (const auto& [tabla, columnas] : tablas()) {
        Filas origen = leerOrigen(archivo, tabla, columnas);
        const Filas destino = leerDestino(db, tabla, columnas);
        QVERIFY(!origen.empty());
        // The log keeps the file's order; the others their keys.
        if (columnas.first() == QLatin1String("ide"))
            std::sort(origen.begin(), origen.end(), [](const QStringList& a, const QStringList& b) {
                // Compared as numbers, so ide 10 sorts after 9 rather than after 1.
                return a.first().toLongLong() < b.first().toLongLong();
            });
        QCOMPARE(destino.size(), origen.size());
        for (size_t i = 0; i < origen.size(); ++i)
            QVERIFY2(destino[i] == origen[i],
                     qPrintable(QStringLiteral("%1 fila %2: %3 | %4")
                                    .arg(QLatin1String(tabla))
                                    .arg(i + 1)
                                    .arg(destino[i].join(u'|'), origen[i].join(u'|'))));
        // One report line for each table: its name, the source row count twice, then 0, separated
        // by one or more spaces.
        QVERIFY2(r.out.contains(QRegularExpression(
                     QStringLiteral("%1 +%2 +%2 +0").arg(QLatin1String(tabla)).arg(origen.size()))),
                 qPrintable(r.out));
    }
    // What bound columns cannot show: a null stays a null, an empty text
    // stays empty, blanks and quotes stay where they were.
    QCOMPARE(uno(db, "SELECT quote(AMaterno) FROM Empleados WHERE ide = 3"), "NULL");
    QCOMPARE(uno(db, "SELECT quote(AMaterno) FROM Empleados WHERE Nombre = ' LUIS '"), "''");
    QCOMPARE(uno(db, "SELECT quote(Nombre) FROM Empleados WHERE Apaterno = 'SIN NOMBRE'"), "''");
    QCOMPARE(uno(db, "SELECT quote(Encargado) || quote(PuestoEnc) FROM CatAreas WHERE ide = 4"),
             "NULLNULL");
    QCOMPARE(uno(db,
                 "SELECT quote(Usuario) || quote(Accion) FROM Historial "
                 "WHERE Fecha = '2021-01-01 14:30:00'"),
             "NULLNULL");
    // A password holding a quote and a double quote arrives unchanged.
    QCOMPARE(uno(db, "SELECT pass FROM Usuarios WHERE ide = 4"),
             QString::fromUtf8("contraseña'\""));
    QCOMPARE(uno(db, "SELECT quote(Tipo) FROM CatPuestos WHERE ide = 9"), "NULL");
    // References to missing rows are counted as the register shows them.
    const std::pair<const char*, const char*> referencias[] = {
        {"empleados sin su área", "Direccion NOT IN (SELECT ide FROM CatAreas)"},
        {"empleados sin su puesto", "Puesto NOT IN (SELECT ide FROM CatPuestos)"}};
    for (const auto& [linea, condicion] : referencias)
        QVERIFY2(r.out.contains(
                     QStringLiteral("  %1: %2")
                         .arg(QString::fromUtf8(linea),
                              uno(db, QStringLiteral("SELECT count(*) FROM Empleados WHERE ") +
                                          QLatin1String(condicion)))),
                 qPrintable(r.out));
    QVERIFY(r.out.contains(
        QStringLiteral("  entradas de la bitácora sin su usuario: ") +
        uno(db, "SELECT count(*) FROM Historial WHERE Usuario NOT IN (SELECT ide FROM Usuarios)")));
    // Together with the check above, this requires at least one employee whose area is missing.
    QVERIFY(!r.out.contains(QStringLiteral("sin su área: 0")));
    // New rows continue after the largest imported key.
    QCOMPARE(uno(db,
                 "SELECT seq = (SELECT max(ide) FROM Empleados) FROM sqlite_sequence "
                 "WHERE name = 'Empleados'"),
             "1");
    // The log comes in sealed, the sealing recorded once with its count.
    QCOMPARE(
        uno(db, "SELECT count(*) FROM Sellados WHERE Filas = (SELECT count(*) FROM Historial)"),
        "1");
    // The tool's own check of the new register must pass, with exit code 0.
    const admintool::Run v = admintool::run(admintool::path(), {"verificar", "--db", db});
    QVERIFY2(v.code == 0, qPrintable(v.out + v.err));
}

void TestImportar::origenODestinoMalo_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("mensaje");
    const QString bueno = legado(QStringLiteral("registro.mdb"));
    // The message names the full path of the damaged fixture.
    QTest::newRow("cortado")
        << QStringList{legado("danado.mdb"), "@Kastrelia.db"}
        << QStringLiteral("El archivo %1 está cortado o dañado").arg(legado("danado.mdb"));
    // The fixture written below without its last 4096 bytes.
    QTest::newRow("cortado al final de una página")
        << QStringList{"@cortado.mdb", "@Kastrelia.db"} << "cortado.mdb está dañado";
    QTest::newRow("texto con nombre de base") << QStringList{"@texto.mdb", "@Kastrelia.db"}
                                              << "texto.mdb no es una base de datos de Access";
    // The expected text ends at the colon, so any path after it matches.
    QTest::newRow("no existe") << QStringList{"@no_hay.mdb", "@Kastrelia.db"}
                               << "No existe el archivo de origen: ";
    QTest::newRow("sin Historial")
        << QStringList{legado("sin_historial.mdb"), "@Kastrelia.db"}
        << QStringLiteral("%1 no tiene la tabla Historial").arg(legado("sin_historial.mdb"));
    QTest::newRow("destino que ya existe")
        << QStringList{bueno, "@existente.db"} << "existente.db ya existe y no se sobrescribe";
    QTest::newRow("opción desconocida")
        << QStringList{bueno, "@Kastrelia.db", "--todo"} << "Opción no válida: --todo";
    // With only the source given, the missing target must be reported.
    QTest::newRow("falta el destino") << QStringList{bueno} << "Faltan el archivo de origen";
}

void TestImportar::origenODestinoMalo() {
    QFETCH(QStringList, args);
    QFETCH(QString, mensaje);
    QTemporaryDir dir;
    const QDir carpeta(dir.path());
    auto escribir = [&](const QString& nombre, const QByteArray& contenido) {
        QFile f(carpeta.filePath(nombre));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(contenido);
    };
    escribir(QStringLiteral("texto.mdb"), "Esto es una lista de empleados, no una base.\n");
    escribir(QStringLiteral("existente.db"), "lo que había");
    // Whole pages but the last: rows and sizes look sound, the last log
    // texts are gone.
    QFile entero(legado(QStringLiteral("registro.mdb")));
    QVERIFY(entero.open(QIODevice::ReadOnly));
    // Writes the first size - 4096 bytes of the good file.
    escribir(QStringLiteral("cortado.mdb"), entero.read(entero.size() - 4096));
    // Listed before the run, so the comparison below catches any file the command leaves behind.
    const QStringList antes = carpeta.entryList(QDir::Files | QDir::Hidden);
    admintool::placeArguments(args, QString(), carpeta, QStringLiteral(".db"));
    args.prepend(QStringLiteral("importar"));
    const admintool::Run r = admintool::run(admintool::path(), args);
    // Exit code 2 for every refused source, target or option, with the message on standard error.
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(mensaje), qPrintable(r.err));
    // Nothing new in the folder, and what was there is untouched.
    QCOMPARE(carpeta.entryList(QDir::Files | QDir::Hidden), antes);
    QFile existente(carpeta.filePath(QStringLiteral("existente.db")));
    QVERIFY(existente.open(QIODevice::ReadOnly));
    // A target that already existed keeps exactly its bytes.
    QCOMPARE(existente.readAll(), QByteArray("lo que había"));
}

void TestImportar::filasRechazadas_data() {
    QTest::addColumn<bool>("omitir");
    QTest::newRow("se rechaza todo") << false;
    QTest::newRow("se omiten las rechazadas") << true;
}

// A register whose limits are shorter than the old file's texts: the
// 67-character user name and the 124-character post name do not fit.
void TestImportar::filasRechazadas() {
    QFETCH(bool, omitir);
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("Kastrelia.db"));
    OpcionesImportacion op;
    // false rejects the whole import at the first rows that do not fit; true imports the rest and
    // writes the rejected rows to a CSV file.
    op.omitirRechazados = omitir;
    op.esquema = esquemaCorto();
    const Informe inf = importarAccess(legado(QStringLiteral("registro.mdb")), db, op);
    // Exit code 3 in both modes.
    QCOMPARE(inf.codigoSalida(), 3);
    const QString texto = inf.texto();
    // A row is named by its position in the file and by its ide: the fourth user has ide 5.
    QVERIFY2(texto.contains(QStringLiteral(
                 "  Usuarios, fila 4 (ide 5): Usuario tiene 67 caracteres; el límite es 50.")),
             qPrintable(texto));
    QVERIFY2(texto.contains(QStringLiteral(
                 "  CatPuestos, fila 8 (ide 8): Puesto tiene 124 caracteres; el límite es 50.")),
             qPrintable(texto));
    QCOMPARE(inf.rechazos.size(), size_t(2));
    const QString csv = dir.filePath(QStringLiteral("Kastrelia-rechazados.csv"));
    if (!omitir) {
        QCOMPARE(inf.final, Informe::Final::Rechazada);
        // When everything is rejected nothing is written, not even the CSV file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        return;
    }
    QCOMPARE(inf.final, Informe::Final::ConRechazos);
    QCOMPARE(inf.csvRechazados, csv);
    QVERIFY(
        texto.contains(QStringLiteral("Las filas rechazadas se escribieron completas en ") + csv));
    // The user with ide 5 is the one left out.
    QCOMPARE(uno(db, "SELECT group_concat(ide) FROM Usuarios"), "1,2,4");
    QCOMPARE(uno(db, "SELECT count(*) FROM CatPuestos"), "8");
    // Three of the four users imported, and one post rejected.
    QCOMPARE(inf.tablas[0].importadas, 4 - 1);
    QCOMPARE(inf.tablas[2].rechazadas, 1);
    // The log rows of the left-out user now point to no user.
    QCOMPARE(
        QString::number(inf.sinUsuario),
        uno(db, "SELECT count(*) FROM Historial WHERE Usuario NOT IN (SELECT ide FROM Usuarios)"));
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The byte-order mark is removed and the text split on CRLF. Each table starts with its own
    // header line, followed by its rows, each led by the table name and the row's position in the
    // file.
    const QStringList lineas = QString::fromUtf8(f.readAll()).remove(QChar(0xfeff)).split("\r\n");
    QCOMPARE(lineas.mid(0, 4),
             (QStringList{"\"Tabla\",\"Fila\",\"ide\",\"Usuario\",\"pass\"",
                          "\"Usuarios\",4,5,\"usuario-con-un-nombre-muy-largo-que-no-cabe-en-"
                          "cincuenta-caracteres\",\"p\"",
                          "\"Tabla\",\"Fila\",\"ide\",\"Puesto\",\"Tipo\"",
                          QString::fromUtf8("\"CatPuestos\",8,8,\"COORDINADOR GENERAL DE PROYECTOS "
                                            "ESTRATÉGICOS DE MODERNIZACIÓN ADMINISTRATIVA, "
                                            "INNOVACIÓN GUBERNAMENTAL Y MEJORA "
                                            "REGULATORIA\",\"ADMINISTRATIVO\"")}));
}

// Stopped half-way, through the progress hook and by a real signal to the
// command on the big register: nothing is left behind.
void TestImportar::interrumpida() {
    {
        QTemporaryDir dir;
        OpcionesImportacion op;
        // The hook returns false once Historial is reached, which stops the import there.
        op.avance = [](const QString& tabla, qint64, qint64) {
            return tabla != QLatin1String("Historial");
        };
        const Informe inf = importarAccess(legado(QStringLiteral("registro.mdb")),
                                           dir.filePath(QStringLiteral("Kastrelia.db")), op);
        QCOMPARE(inf.final, Informe::Final::Interrumpida);
        // An interrupted import exits with 130 and leaves no file.
        QCOMPARE(inf.codigoSalida(), 130);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
    QTemporaryDir dir;
    const QDir carpeta(dir.path());
    QProcess gz;
    // The large fixture is decompressed with gzip into the test folder.
    gz.setStandardOutputFile(carpeta.filePath(QStringLiteral("grande.mdb")));
    gz.start(QStringLiteral("gzip"),
             {QStringLiteral("-dc"), legado(QStringLiteral("grande.mdb.gz"))});
    QVERIFY(gz.waitForFinished(60000) && gz.exitCode() == 0);
    QProcess p;
    p.start(admintool::path(), {QStringLiteral("importar"), carpeta.filePath("grande.mdb"),
                                carpeta.filePath("Kastrelia.db")});
    // Stopped while its transaction is open: the temporary register's journal is there.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return !carpeta
                        .entryList({".Kastrelia.db.importando-*-journal"},
                                   QDir::Files | QDir::Hidden)
                        .isEmpty();
        },
        30000));
    // Stops the tool while the journal exists. On Unix this sends SIGTERM.
    p.terminate();
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 130);
    QVERIFY(p.readAllStandardOutput().contains("Importación interrumpida: no se escribió nada."));
    // Only the decompressed source is left: neither the register nor its temporary file or
    // journal.
    QCOMPARE(carpeta.entryList(QDir::Files | QDir::Hidden), QStringList{"grande.mdb"});
}

void TestImportar::fechas_data() {
    QTest::addColumn<double>("dias");
    QTest::addColumn<QString>("texto");
    // Day and month that could swap: 3 April and 4 March.
    QTest::newRow("3 de abril") << 43558.0 << "2019-04-03 00:00:00";
    QTest::newRow("4 de marzo") << 43528.0 << "2019-03-04 00:00:00";
    // 14.5 / 24 of a day is 14:30.
    QTest::newRow("con hora") << 44197.0 + 14.5 / 24 << "2021-01-01 14:30:00";
    QTest::newRow("día cero") << 0.0 << "1899-12-30 00:00:00";
    // Day -1 is 29 December 1899. The fraction 0.25 is counted forward from that midnight, giving
    // 06:00.
    QTest::newRow("antes del día cero") << -1.25 << "1899-12-29 06:00:00";
    // 0.9999999 of a day is under a hundredth of a second short of midnight. It is rounded to the
    // next day.
    QTest::newRow("un instante antes de medianoche") << 36525.9999999 << "2000-01-01 00:00:00";
    QTest::newRow("29 de febrero") << 36585.75 << "2000-02-29 18:00:00";
}

void TestImportar::fechas() {
    QFETCH(double, dias);
    QFETCH(QString, texto);
    // textoFecha must give the register's text form for each day count.
    QCOMPARE(textoFecha(dias), texto);
}

QTEST_GUILESS_MAIN(TestImportar)
#include "tst_importar.moc"
