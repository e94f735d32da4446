// Statements in the screens' Jet dialect, rendered and run on a real SQLite file.

#include <sqlite3.h>

#include <QtTest>
#include <memory>

#include "DatabaseError.h"
#include "JetSql.h"
#include "KastrelTestDb.h"
#include "SqliteFunctions.h"

using kastrel::DatabaseError;
using kastrel::renderJetToSqlite;
using testdb::TempDatabase;

namespace {

const QString kFixture = testdb::fixture(QStringLiteral("jet_sql.sql"));

// Ends on an open "#" so that each row appends a date and the closing "#", e.g. kLog +
// "25/04/2012#" yields the literal #25/04/2012#.
const QString kLog = QStringLiteral(
    " SELECT Historial.fecha, Historial.Accion, Usuarios.Usuario FROM Historial LEFT JOIN "
    "Usuarios ON Historial.Usuario = Usuarios.ide  Where Historial.fecha = #");

// Builds the full name with Jet's &, which the renderer turns into COALESCE(part, '') joined by
// ||. A null surname therefore becomes an empty part rather than nulling the whole name: row 2 of
// the expected rows ends in a blank because its AMaterno is null.
const QString kSearch = QStringLiteral(
    "SELECT Empleados.ide, trim([Empleados.Nombre]) & \" \" & [Empleados.Apaterno] &\" \" & "
    "[Empleados.AMaterno] As NombreCom, CatPuestos.Puesto, CatAreas.Area  FROM ((Empleados LEFT "
    "JOIN CatPuestos ON Empleados.Puesto = CatPuestos.ide) LEFT JOIN CatAreas ON "
    "Empleados.Direccion = CatAreas.ide)");
// Ends on "like " so each search row appends its own quoted pattern. The grouped expression
// repeats kSearch's name so that the pattern matches across name parts.
const QString kSearchWhere = QStringLiteral(
    " Where (trim([Empleados.Nombre]) & \" \" & [Empleados.Apaterno] &\" \" & "
    "[Empleados.AMaterno]) like ");

// The nested IIF checks Jefe first. A head gets 'JEFE DE DEPARTAMENTO', then a post whose Tipo
// equals %1 gets %2, and every other row gets 'GRUPO ADMINISTRATIVO'. A null Tipo makes the
// comparison null, so the inner IIF also falls to 'GRUPO ADMINISTRATIVO'. The two-argument arg()
// fills %1 and %2 in one pass.
QString candidates(const QString& servicios, const QString& grupo) {
    return QStringLiteral(
               "SELECT Empleados.ide, Empleados.Nombre, Empleados.Apaterno, Empleados.AMaterno, "
               "CatPuestos.Puesto, IIF(Empleados.Jefe,'JEFE DE DEPARTAMENTO' , IIf "
               "(CatPuestos.Tipo= '%1', '%2', 'GRUPO ADMINISTRATIVO' ))    As TipoPuesto, "
               "CatAreas.Area, CatAreas.Encargado, CatAreas.PuestoEnc, IIF(CatAreas.Area = "
               "'COMISIONADO',' ','ZEB ESTATAL' ) as Dependencia, Empleados.Elegido, "
               "Empleados.firmadir ")
        .arg(servicios, grupo);
}
// Has no leading blank. candidates() ends in one, and the initial-list row joins them with "\n"
// instead.
const QString kCandidateFrom = QStringLiteral(
    "FROM (Empleados LEFT JOIN CatPuestos ON Empleados.Puesto = CatPuestos.ide) LEFT JOIN "
    "CatAreas ON Empleados.Direccion = CatAreas.ide");
// With 'SERVICIOS' as %1, rows whose post type is SERVICIOS show 'GRUPO DE SERVICIOS' in
// TipoPuesto, as the juan and garza rows expect in the filtered cases.
const QString kSearchBase = candidates("SERVICIOS", "GRUPO DE SERVICIOS") + kCandidateFrom;
// The leading blank lets it follow a Where clause directly. The expected rows rely on this order
// by paternal, then maternal surname.
const QString kOrder = QStringLiteral(" Order by Empleados.Apaterno, Empleados.Amaterno");

// Bare column names in select-list order. Only the aliases TipoPuesto and Dependencia come from
// As. Table-qualified names are expected only where two tables give the same column name, as in
// the last statements row.
const QStringList kCandidateColumns = {"ide",       "Nombre",      "Apaterno", "AMaterno",
                                       "Puesto",    "TipoPuesto",  "Area",     "Encargado",
                                       "PuestoEnc", "Dependencia", "Elegido",  "firmadir"};

// Rows as "a|b|c", null as "∅".
struct Result {
    // columns holds the names sqlite3_column_name reports. rows holds one joined string per result
    // row, in the order SQLite returned them.
    QStringList columns, rows;
};

// Renders the Jet text, prepares it and steps it to the end, collecting every row.
// renderJetToSqlite throws DatabaseError on text it cannot read. Prepare and step failures become
// std::runtime_error instead. An UPDATE yields no columns and no rows.
Result run(sqlite3* db, const QString& jet) {
    const QByteArray sql = renderJetToSqlite(jet).toUtf8();
    sqlite3_stmt* st = nullptr;
    // The message carries the rendered SQL, so a failing row shows what the renderer produced and
    // not just the Jet text.
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string(sqlite3_errmsg(db)) + " in " + sql.toStdString());
    Result r;
    for (int c = 0; c < sqlite3_column_count(st); ++c)
        r.columns << QString::fromUtf8(sqlite3_column_name(st, c));
    int rc;
    // rc is kept outside the loop so that, after it, a finished statement (SQLITE_DONE) can be
    // told apart from a step error.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            row << (sqlite3_column_type(st, c) == SQLITE_NULL
                        ? QStringLiteral("∅")
                        : QString::fromUtf8(
                              reinterpret_cast<const char*>(sqlite3_column_text(st, c))));
        r.rows << row.join('|');
    }
    sqlite3_finalize(st);
    // The statement is finalized before this check, so the throw does not leave it open.
    if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
    return r;
}

// Runs plain SQLite text without the renderer. This lets the KES collation and the registered LIKE
// be tested directly. Returns the first column of the first row as an int and throws if the
// statement fails to prepare or yields no row.
int scalar(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK ||
        sqlite3_step(st) != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
    const int value = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return value;
}

// Opens an existing file read-write; without SQLITE_OPEN_CREATE the path must already exist. It
// then registers the kastrel functions, because rendered text names COLLATE KES and SQLite cannot
// prepare a statement that uses an unregistered collation.
struct Connection {
    explicit Connection(const QString& path) {
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        kastrel::registerKastrelFunctions(db);
    }
    // Closes the handle. In the test cases that build their own database, Connection is declared
    // after TempDatabase, so it is destroyed and closed first.
    ~Connection() { sqlite3_close(db); }
    sqlite3* db = nullptr;
};

}  // namespace

class TstJetSql : public QObject {
    Q_OBJECT

  private slots:
    // One shared database serves the read-only data-driven cases. The database is made first
    // because Connection opens its path.
    void initTestCase() {
        database = std::make_unique<TempDatabase>(kFixture);
        connection = std::make_unique<Connection>(database->path());
    }
    // Closes the connection explicitly so the handle is gone before the TempDatabase member is
    // destroyed with the test object.
    void cleanupTestCase() { connection.reset(); }

    void statements_data();
    void statements();
    void renderedText_data();
    void renderedText();
    void resetClearsEveryMark();
    void spanishOrderAndEquality();
    void oneCaseFolding_data();
    void oneCaseFolding();
    void unreadableStatements_data();
    void unreadableStatements();
    void everyCutStatementIsReadOrRefused();

  private:
    std::unique_ptr<TempDatabase> database;
    std::unique_ptr<Connection> connection;
};

void TstJetSql::statements_data() {
    QTest::addColumn<QString>("jet");
    QTest::addColumn<QStringList>("columns");  // empty: not checked
    QTest::addColumn<QStringList>("rows");

    const QStringList logColumns = {"fecha", "Accion", "Usuario"};
    // The rows come in table order. The third row's user has no match in Usuarios, so the LEFT
    // JOIN gives ∅.
    const QStringList day25 = {"2012-04-25 00:00:00|Modificó a JUAN PEREZ|admin",
                               "2012-04-25 00:00:00|Agregó a LUIS GARZA|Lucía",
                               "2012-04-25 00:00:00|Eliminó a PEDRO|∅"};
    // Carries a CRLF line break and a trailing ";" and has no WHERE, so all five log rows come
    // back.
    QTest::newRow("log design text, two lines and ;")
        << "SELECT Historial.fecha, Historial.Accion, Usuarios.Usuario\r\nFROM Historial LEFT "
           "JOIN Usuarios ON Historial.Usuario = Usuarios.ide;"
        << logColumns
        << day25 + QStringList{"2012-04-03 00:00:00|Abril tres|admin",
                               "2012-03-04 00:00:00|Marzo cuatro|admin"};
    // A day of 25 cannot be a month, so both spellings reach 25 April. The next two rows show that
    // an ambiguous date is read month first: 4/3 is 3 April and 03/04 is 4 March.
    QTest::newRow("log day first") << kLog + "25/04/2012#" << logColumns << day25;
    QTest::newRow("log month first") << kLog + "4/25/2012#" << logColumns << day25;
    QTest::newRow("log 4/3 is 3 April")
        << kLog + "4/3/2012#" << logColumns << QStringList{"2012-04-03 00:00:00|Abril tres|admin"};
    QTest::newRow("log 3/4 is 4 March") << kLog + "03/04/2012#" << logColumns
                                        << QStringList{"2012-03-04 00:00:00|Marzo cuatro|admin"};

    // The six employees in ide order. A null name part shows as an empty part (row 2), while a
    // null joined Puesto or Area shows as ∅ (rows 3 and 4).
    const QStringList all = {"1|JUAN PEREZ LOPEZ|CHOFER|RECURSOS HUMANOS",
                             "2|ÑOÑO NÚÑEZ |ANALISTA|COMISIONADO",
                             "3|ÁNGEL NAVA OROZCO|JEFE DE OFICINA|∅",
                             "4|JOSÉ OCHOA ÉLIZONDO|∅|RECURSOS HUMANOS",
                             "5|MARÍA O'BRIEN GARCÍA|ANALISTA|DIRECCIÓN GENERAL",
                             "6|LUIS GARZA RÍOS|CHOFER|RECURSOS HUMANOS"};
    const QStringList searchColumns = {"ide", "NombreCom", "Puesto", "Area"};
    QTest::newRow("search base, null as empty") << kSearch << searchColumns << all;
    // The patterns carry their own quotes. The cases pin LIKE's rules: case folds, so '%ñoñ%'
    // finds ÑOÑO and '%élizondo%' finds ÉLIZONDO, but accents count, so '%elizondo%' finds
    // nothing. '_' matches one character, '%%' matches every row and '' is an apostrophe. '%ez%'
    // finds PEREZ and NÚÑEZ.
    const struct {
        const char* tag;
        const char* pattern;
        QStringList rows;
    } searches[] = {
        {"search JUAN", "'%JUAN%'", {all[0]}},
        {"search ez in surnames", "'%ez%'", {all[0], all[1]}},
        {"search across name parts", "'%JUAN PE%'", {all[0]}},
        {"search Ñ lower case", "'%ñoñ%'", {all[1]}},
        {"search É lower case", "'%élizondo%'", {all[3]}},
        {"search accent is not case", "'%elizondo%'", {}},
        {"search _ any one", "'%P_REZ%'", {all[0]}},
        {"search typed %", "'%PE%EZ%'", {all[0]}},
        {"search empty text", "'%%'", all},
        {"search doubled quote", "'%o''brien%'", {all[4]}},
        {"search ;", "'%GARZA%';", {all[5]}},
    };
    for (const auto& s : searches)
        QTest::newRow(s.tag) << kSearch + kSearchWhere + s.pattern << searchColumns << s.rows;

    // %1 is the post-type label, which depends on the text the statement compares Tipo with. The
    // last two fields are Elegido and firmadir.
    const QString juan =
        "1|JUAN |PEREZ|LOPEZ|CHOFER|%1|RECURSOS HUMANOS|JOSÉ ORTIZ|"
        "DIRECTOR DE ÁREA|ZEB ESTATAL|1|0";
    const QString nono =
        "2|ÑOÑO|NÚÑEZ|∅|ANALISTA|GRUPO ADMINISTRATIVO|COMISIONADO|MARÍA PEÑA|"
        "COMISIONADA| |0|0";
    const QString nava =
        "3|ÁNGEL|NAVA|OROZCO|JEFE DE OFICINA|JEFE DE DEPARTAMENTO|∅|∅|∅|"
        "ZEB ESTATAL|1|0";
    const QString ochoa =
        "4|JOSÉ|OCHOA|ÉLIZONDO|∅|GRUPO ADMINISTRATIVO|RECURSOS HUMANOS|"
        "JOSÉ ORTIZ|DIRECTOR DE ÁREA|ZEB ESTATAL|0|0";
    const QString obrien =
        "5|MARÍA|O'BRIEN|GARCÍA|ANALISTA|JEFE DE DEPARTAMENTO|"
        "DIRECCIÓN GENERAL|ÁNGEL NÚÑEZ|DIRECTOR GENERAL|ZEB ESTATAL|0|1";
    const QString garza =
        "6|LUIS|GARZA|RÍOS|CHOFER|%1|RECURSOS HUMANOS|JOSÉ ORTIZ|"
        "DIRECTOR DE ÁREA|ZEB ESTATAL|1|0";
    // The initial statement compares with 'SERVICIOS ' (trailing blank): no post matches.
    QTest::newRow("candidates initial")
        << candidates("SERVICIOS ", "GRUPO SERVICIOS") + "\n" + kCandidateFrom << kCandidateColumns
        << QStringList{juan.arg("GRUPO ADMINISTRATIVO"), nono, nava, ochoa, obrien,
                       garza.arg("GRUPO ADMINISTRATIVO")};
    // A bare yes/no column serves as the whole condition. NAVA sorts before O'BRIEN under kOrder.
    QTest::newRow("candidates heads only") << kSearchBase + " Where   (Empleados.jefe)" + kOrder
                                           << kCandidateColumns << QStringList{nava, obrien};
    // LIKE '%%' matches any non-null text. The area, surname and non-head conditions leave one
    // row, whose SERVICIOS type gets the GRUPO DE SERVICIOS label.
    QTest::newRow("candidates area, name, type")
        << kSearchBase +
               " Where   (Empleados.Direccion = 7) AND  (Empleados.Nombre LIKE '%%') AND "
               "(Empleados.Apaterno LIKE '%GAR%') AND (Empleados.AMaterno LIKE '%%') AND  "
               "(CatPuestos.Tipo = 'SERVICIOS') AND  (Empleados.jefe = 0)" +
               kOrder
        << kCandidateColumns << QStringList{garza.arg("GRUPO DE SERVICIOS")};
    // Tipo matches 'ADMINISTRATIVO' despite the lower-case text, because text equality is rendered
    // with COLLATE KES, which ignores case.
    QTest::newRow("candidates type in other case")
        << kSearchBase + " Where   (CatPuestos.Tipo = 'administrativo') AND  (Empleados.jefe = 0)" +
               kOrder
        << kCandidateColumns << QStringList{nono};
    // The only non-head ADMINISTRATIVO row has a null AMaterno. NULL LIKE '%%' is null, so the row
    // drops out and nothing is returned.
    QTest::newRow("candidates %% excludes null surname")
        << kSearchBase +
               " Where   (Empleados.Nombre LIKE '%%') AND (Empleados.Apaterno LIKE '%%') AND "
               "(Empleados.AMaterno LIKE '%%') AND  (CatPuestos.Tipo = 'ADMINISTRATIVO') AND  "
               "(Empleados.jefe = 0)" +
               kOrder
        << kCandidateColumns << QStringList{};
    // Three rows are marked, but one of them is a head and is excluded by jefe = 0. GARZA sorts
    // before PEREZ.
    QTest::newRow("candidates marked batch, ordered")
        << kSearchBase +
               " Where   (CatPuestos.Tipo = 'SERVICIOS') AND  (Empleados.jefe = 0) AND "
               "(Empleados.Elegido)" +
               kOrder
        << kCandidateColumns
        << QStringList{garza.arg("GRUPO DE SERVICIOS"), juan.arg("GRUPO DE SERVICIOS")};

    // Keywords and identifiers come in mixed case, and the ORDER BY names a bracketed
    // table-qualified column. The column heading keeps the spelling used in the select list.
    QTest::newRow("any case, Ñ between N and O")
        << "select [Apaterno] from EMPLEADOS order BY [Empleados.APaterno] DESC;"
        << QStringList{"Apaterno"}
        << QStringList{"PEREZ", "OCHOA", "O'BRIEN", "NÚÑEZ", "NAVA", "GARZA"};
    // An unnamed expression gets the heading Expr1001. A double-quoted "sí" is a text literal. Row
    // 1's LOPEZ equals 'lopez' under case folding, giving sí. Row 2's null AMaterno makes = null,
    // so the outer IIf takes its else branch and Is Null gives 'nulo'.
    QTest::newRow("iif with nulls, unnamed expression")
        << "SELECT ide, IIf(AMaterno = 'lopez', \"sí\", IIF(AMaterno Is Null, 'nulo', 'no')) "
           "FROM Empleados WHERE ide < 3 ORDER BY ide"
        << QStringList{"ide", "Expr1001"} << QStringList{"1|sí", "2|nulo"};
    // Both columns would be named Puesto, so the headings keep their table prefixes. Employee 1's
    // Puesto 1 joins to CHOFER.
    QTest::newRow("same column name from two tables")
        << "SELECT Empleados.Puesto, CatPuestos.Puesto FROM Empleados LEFT JOIN CatPuestos ON "
           "Empleados.Puesto = CatPuestos.ide WHERE Empleados.ide = 1"
        << QStringList{"Empleados.Puesto", "CatPuestos.Puesto"} << QStringList{"1|CHOFER"};
}

void TstJetSql::statements() {
    QFETCH(QString, jet);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, rows);
    const Result r = run(connection->db, jet);
    // An empty expected list skips the heading check; the rows are always compared.
    if (!columns.isEmpty()) QCOMPARE(r.columns, columns);
    QCOMPARE(r.rows, rows);
}

// These cases pin the exact rendered text. Text equality and text ORDER BY gain COLLATE KES.
// Aliases are double-quoted. & becomes COALESCE with ||. Table prefixes are dropped in SET.
void TstJetSql::renderedText_data() {
    QTest::addColumn<QString>("jet");
    QTest::addColumn<QString>("sqlite");
    QTest::newRow("& and text comparison")
        << "SELECT Nombre & \" \" & [Empleados.Apaterno] as N FROM Empleados "
           "WHERE Apaterno = 'núñez'"
        << "SELECT (COALESCE(Nombre, '') || ' ' || COALESCE(Empleados.Apaterno, '')) AS \"N\" "
           "FROM Empleados WHERE Apaterno = 'núñez' COLLATE KES";
    // The day-first date with a PM time becomes '2012-04-25 15:05:09'. Comparisons on number,
    // yes/no and date columns get no COLLATE. AND binds tighter than OR, so the renderer brackets
    // it.
    QTest::newRow("numbers, yes/no and dates keep their index")
        << "Select ide FROM Historial where fecha = #25/4/2012 3:05:09 PM# and Usuario = 2 or "
           "not (ide > 1)"
        << "SELECT ide AS \"ide\" FROM Historial WHERE (fecha = '2012-04-25 15:05:09' AND "
           "Usuario = 2) OR NOT (ide > 1)";
    QTest::newRow("order by text and number")
        << "select ide from Empleados order by Apaterno, ide desc"
        << "SELECT ide AS \"ide\" FROM Empleados ORDER BY Apaterno COLLATE KES, ide DESC";
    QTest::newRow("iif") << "SELECT IIF(jefe, 'A', 'B') AS t FROM Empleados"
                         << "SELECT CASE WHEN jefe THEN 'A' ELSE 'B' END AS \"t\" FROM Empleados";
    QTest::newRow("reset") << "update Empleados set Elegido = 0"
                           << "UPDATE Empleados SET Elegido = 0";
    // Jet writes true as -1; the rendered text stores 1.
    QTest::newRow("true is 1 here") << "UPDATE Empleados SET Empleados.Elegido = -1 WHERE ide = 3"
                                    << "UPDATE Empleados SET Elegido = 1 WHERE ide = 3";
}

void TstJetSql::renderedText() {
    QFETCH(QString, jet);
    QFETCH(QString, sqlite);
    QCOMPARE(renderJetToSqlite(jet), sqlite);
}

// Uses its own copy of the fixture because the UPDATE would change the rows that the shared
// database's statement rows expect.
void TstJetSql::resetClearsEveryMark() {
    TempDatabase db(kFixture);
    Connection c(db.path());
    // The UPDATE gives no rows through run; its effect is read back through the counts.
    run(c.db, "update Empleados set Elegido = 0");
    QCOMPARE(run(c.db, "SELECT Count(*) AS n FROM Empleados WHERE (Empleados.Elegido)").rows,
             QStringList{"0"});
    QCOMPARE(run(c.db, "SELECT Count(*) AS n FROM Empleados WHERE Empleados.Elegido = 0").rows,
             QStringList{"6"});
}

void TstJetSql::spanishOrderAndEquality() {
    // CatAreas receives only these rows, as the thirteen-row ORDER BY result confirms.
    TempDatabase db(
        QStringLiteral("INSERT INTO CatAreas (Area) VALUES ('OSO'), ('ÑANDÚ'), ('nube'),"
                       " ('ZORRO'), ('ARBOLEDA'), ('ÁRBOL'), ('NÚÑEZ'), ('ARBOL'),"
                       " ('LUZ'), ('LLAVE'), ('ÜBER'), ('UVA'), ('9 DE MAYO');"));
    Connection c(db.path());
    // Digits come before letters. ARBOL, ÁRBOL and ARBOLEDA show that an accent only breaks a tie
    // between otherwise equal letters. LL sorts as plain L+L. Case is ignored (nube before NÚÑEZ).
    // Ñ comes after N and before O, and Ü sorts with U.
    QCOMPARE(run(c.db, "SELECT Area FROM CatAreas ORDER BY Area").rows,
             QStringList({"9 DE MAYO", "ARBOL", "ÁRBOL", "ARBOLEDA", "LLAVE", "LUZ", "nube",
                          "NÚÑEZ", "ÑANDÚ", "OSO", "ÜBER", "UVA", "ZORRO"}));
    // Case is ignored, accents are not: á = Á but a <> á.
    QCOMPARE(run(c.db, "SELECT Area FROM CatAreas WHERE Area = 'árbol'").rows,
             QStringList{"ÁRBOL"});
    // Ñ sits between N and O, so ÑANDÚ and OSO fall in the range, while NÚÑEZ and nube fall below
    // 'ñ'.
    QCOMPARE(run(c.db, "SELECT Area FROM CatAreas WHERE Area > 'ñ' AND Area < 'p'").rows,
             QStringList({"OSO", "ÑANDÚ"}));

    // Takes UTF-8 byte lengths: "ñu" is 3 bytes because ñ takes two. A positive result means ñu
    // sorts after NU.
    QVERIFY(kastrel::compareSpanish("ñu", 3, "NU", 2) > 0);
    QVERIFY(kastrel::compareSpanish("ÉL", 3, "él", 3) == 0);
    // The collation never turns a comparison of numbers into one of texts.
    QCOMPARE(scalar(c.db, "SELECT 9 < 10 COLLATE KES"), 1);
    // The same rule holds for a stored integer: ide 9 against 10 compares as a number, whereas as
    // text "9" would sort after "10".
    QCOMPARE(scalar(c.db, "SELECT ide < 10 COLLATE KES FROM CatAreas WHERE ide = 9"), 1);

    // LIKE folds case but keeps Ñ apart from N; with ESCAPE it still folds case.
    const QStringList like = run(c.db, "SELECT Area FROM CatAreas WHERE Area LIKE 'n%'").rows;
    // ÑANDÚ does not match 'n%', because Ñ is a letter of its own.
    QCOMPARE(like, QStringList({"nube", "NÚÑEZ"}));
    // In C++ "\\" is one backslash, so the pattern is ñ followed by a literal %. 'Ñ%' matches
    // through case folding, while 'Ñx' fails on the literal %.
    QCOMPARE(scalar(c.db, "SELECT 'Ñ%' LIKE 'ñ\\%' ESCAPE '\\'"), 1);
    QCOMPARE(scalar(c.db, "SELECT 'Ñx' LIKE 'ñ\\%' ESCAPE '\\'"), 0);
}

void TstJetSql::oneCaseFolding_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    // Folding maps one character to one character. Capital sharp s, the Kelvin, Angstrom and
    // long-s signs, and final sigma all fold like their ordinary letters, but ß never expands to
    // ss.
    QTest::newRow("capital sharp s") << "STRAẞE"
                                     << "straße" << true;
    QTest::newRow("Kelvin sign") << "\u212AILO"
                                 << "kilo" << true;
    QTest::newRow("Angstrom sign") << "\u212BSA"
                                   << "åsa" << true;
    QTest::newRow("long s") << "\u017FOL"
                            << "sol" << true;
    QTest::newRow("Greek final sigma") << "ΟΔΟΣ"
                                       << "οδος" << true;
    QTest::newRow("Cyrillic") << "МОСКВА"
                              << "москва" << true;
    QTest::newRow("accent still counts") << "JOSÉ"
                                         << "jose" << false;
    QTest::newRow("ñ is not n") << "PEÑA"
                                << "pena" << false;
    QTest::newRow("sharp s is not ss") << "straße"
                                       << "STRASSE" << false;
}

// LIKE, = and the ordering must agree on which texts are the same, or a
// search finds rows that a filter by the same text misses.
void TstJetSql::oneCaseFolding() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    // Apostrophes are doubled so each text can be placed inside a SQL literal unchanged.
    const QString pa = QString(a).replace('\'', "''"), pb = QString(b).replace('\'', "''");
    // Runs raw SQL through scalar, so it tests the registered collation and LIKE without the
    // renderer.
    auto ask = [&](const QString& sql) { return scalar(connection->db, sql.toUtf8().constData()); };
    QCOMPARE(ask(QStringLiteral("SELECT '%1' = '%2' COLLATE KES").arg(pa, pb)), int(same));
    // LIKE is checked both ways round because the pattern side and the text side are handled
    // differently. None of these texts holds % or _, so each LIKE acts as a case-folded equality.
    QCOMPARE(ask(QStringLiteral("SELECT '%1' LIKE '%2'").arg(pa, pb)), int(same));
    QCOMPARE(ask(QStringLiteral("SELECT '%1' LIKE '%2'").arg(pb, pa)), int(same));
    const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
    // Passes UTF-8 byte counts, matching what SQLite hands a collation.
    QCOMPARE(kastrel::compareSpanish(ua.constData(), int(ua.size()), ub.constData(),
                                     int(ub.size())) == 0,
             same);
}

void TstJetSql::unreadableStatements_data() {
    QTest::addColumn<QString>("jet");
    // Several expected words are Spanish message text, such as vacía and paréntesis.
    QTest::addColumn<QString>("named");  // what the message must name
    QTest::newRow("empty") << "  "
                           << "vacía";
    QTest::newRow("not a statement") << "DROP TABLE Empleados"
                                     << "DROP";
    QTest::newRow("two statements") << "SELECT ide FROM Empleados; DELETE FROM Empleados"
                                    << "DELETE";
    QTest::newRow("open text") << "SELECT ide FROM Empleados WHERE Nombre = 'JUAN"
                               << "'";
    QTest::newRow("unknown function") << "SELECT Format(ide) FROM Empleados"
                                      << "Format";
    // With 31 as both day and month, neither day-first nor month-first gives a real date.
    QTest::newRow("no such date") << "SELECT ide FROM Historial WHERE fecha = #31/31/2012#"
                                  << "31/31/2012";
    QTest::newRow("parameter") << "SELECT ide FROM Empleados WHERE ide = ?"
                               << "?";
    QTest::newRow("missing FROM") << "SELECT ide Empleados"
                                  << "FROM";
    QTest::newRow("union") << "SELECT ide FROM Empleados UNION SELECT ide FROM CatAreas"
                           << "UNION";
    // A hundred thousand open brackets must be refused with a message about brackets rather than
    // crashing the renderer.
    QTest::newRow("deep nesting") << "SELECT ide FROM Empleados WHERE " + QString(100000, '(')
                                  << "paréntesis";
    QTest::newRow("unclosed bracket") << "SELECT [Empleados.ide FROM Empleados"
                                      << "[";
}

void TstJetSql::unreadableStatements() {
    QFETCH(QString, jet);
    QFETCH(QString, named);
    try {
        renderJetToSqlite(jet);
        // Reached only when rendering succeeds. Any exception other than DatabaseError escapes the
        // test and also fails it.
        QFAIL("no error");
    } catch (const DatabaseError& e) {
        // The actual message is printed when it lacks the expected word.
        QVERIFY2(e.message().contains(named), qPrintable(e.message()));
    }
}

// Whatever is cut off a statement, the renderer reads it or refuses it with a
// message; it never crashes or hangs.
void TstJetSql::everyCutStatementIsReadOrRefused() {
    // Mixes a date literal, a double-quoted pattern, brackets, quotes and a final ";", so the
    // prefixes are cut inside each kind of token.
    const QString full = kSearchBase +
                         " Where   (Empleados.Direccion = 7) AND  (CatPuestos.Tipo "
                         "= 'SERVICIOS') AND (Historial.fecha = #4/25/2012#) AND "
                         "(Empleados.Nombre LIKE \"%J_%\")" +
                         kOrder + ";";
    int read = 0;
    // n runs up to full.size() inclusive, so both the empty text and the whole statement are
    // tried.
    for (int n = 0; n <= full.size(); ++n) {
        try {
            renderJetToSqlite(full.left(n));
            ++read;
        } catch (const DatabaseError& e) {
            // A refusal must still explain itself with a non-empty message.
            QVERIFY(!e.message().isEmpty());
        }
    }
    // Guards against a renderer that refuses every prefix, which would pass the loop.
    QVERIFY(read > 0);
}

// No widgets are used, so a core application is enough.
QTEST_GUILESS_MAIN(TstJetSql)
#include "tst_jet_sql.moc"
