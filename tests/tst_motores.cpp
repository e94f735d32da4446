// The screens' statements give the same columns, types, rows and order on a
// server register as on a file register holding the same rows, and change
// the same rows.
#include <QtTest>

#include "Candidatos.h"
#include "Connection.h"
#include "DataSet.h"
#include "KastrelTestDb.h"
#include "Sentencias.h"

using namespace kastrel;

namespace {

// Appended to the fixture script; the leading ";" ends the fixture's last statement. 3 April gets
// two midnight rows and one at 10:15, so any difference in how the engines match a timed row
// against the day shows up. User 7 tests the log's join with a user that may not exist.
const QString kLog = QStringLiteral(
    ";INSERT INTO \"Historial\" (\"Fecha\", \"Usuario\", \"Accion\") VALUES "
    "('2012-04-03 00:00:00', 1, 'Se modificó a ANA NAVA RÍOS'),"
    "('2012-04-03 00:00:00', 7, 'Se eliminó a PEDRO'),"
    "('2012-04-03 10:15:00', 1, 'A media mañana'),"
    "('2012-03-04 00:00:00', 1, 'Un día de marzo')");

// Columns with their types, then every row, as the dataset holds them.
QStringList read(Connection& c, const QString& jet) {
    // The heading puts each field's type number next to its name, so a type that differs between
    // engines fails the comparison as surely as a differing value.
    Query q(&c);
    q.setSQL(jet);
    q.Open();
    QStringList out, head;
    for (int f = 0; f < q.FieldCount(); ++f)
        head << q.fieldDef(f).name + QLatin1Char(':') + QString::number(int(q.fieldDef(f).type));
    out << head.join(u'|');
    for (int r = 0; r < q.RecordCount(); ++r) {
        QStringList row;
        for (int f = 0; f < q.FieldCount(); ++f) {
            const QVariant v = q.value(r, f);
            row << (v.isNull() ? QStringLiteral("∅") : v.toString());
        }
        out << row.join(u'|');
    }
    return out;
}

// porNombre turns on whenever either name text is non-null. An empty QString("") is non-null, so
// an empty nombre still enables name filtering, as the surname filter row uses.
FiltroCandidatos filtro(bool porDireccion, QVariant direccion, const QString& nombre,
                        const QString& apaterno, const QString& tipo, bool jefes) {
    FiltroCandidatos f;
    f.porDireccion = porDireccion;
    f.direccion = direccion;
    f.porNombre = !nombre.isNull() || !apaterno.isNull();
    f.nombre = nombre;
    f.apaterno = apaterno;
    f.tipoPuesto = tipo;
    f.soloJefes = jefes;
    return f;
}

}  // namespace

class TstMotores : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Both connections live for the whole test object. dir keeps the file register's folder until
    // the object is destroyed.
    Connection file, server;

    // Both registers are rebuilt from the same script. testdb::engine() selects the engine that
    // create builds for, so it must be set before each call; the server register is created with
    // an empty path.
    void openBoth() {
        const QString script = testdb::fixture(QStringLiteral("candidatos.sql")) + kLog;
        file.Close();
        server.Close();
        testdb::engine() = Engine::SQLite;
        file.Open(testdb::create(dir.filePath(QStringLiteral("m.db")), script));
        testdb::engine() = Engine::PostgreSQL;
        server.Open(testdb::create(QString(), script));
    }

  private slots:
    void initTestCase() { openBoth(); }

    void sameRows_data() {
        QTest::addColumn<QString>("jet");
        QTest::newRow("búsqueda, todos") << sentenciaBaseBuscar();
        // The terms cover case folding, Ñ, wildcards, an apostrophe, empty text, and an accent
        // with and without its mark.
        for (const char* t : {"ez", "ÑÚ", "ñu", "%a_", "o'b", "", "garcía", "garcia"})
            QTest::newRow(qPrintable(QStringLiteral("búsqueda «%1»").arg(QString::fromUtf8(t))))
                << sentenciaBuscar(QString::fromUtf8(t));
        QTest::newRow("bitácora del 3 de abril") << sentenciaBitacora(QDate(2012, 4, 3));
        QTest::newRow("bitácora del 4 de marzo") << sentenciaBitacora(QDate(2012, 3, 4));
        QTest::newRow("historial") << sentenciaHistorial();
        QTest::newRow("áreas") << sentenciaAreas();
        QTest::newRow("puestos") << sentenciaPuestos();
        QTest::newRow("candidatos, lista inicial") << sentenciaInicialCandidatos();
        const struct {
            const char* tag;
            FiltroCandidatos f;
        } filtros[] = {
            {"candidatos de servicios", filtro(false, {}, {}, {}, "SERVICIOS", false)},
            {"candidatos administrativos", filtro(false, {}, {}, {}, "ADMINISTRATIVO", false)},
            {"candidatos jefes", filtro(false, {}, {}, {}, "SERVICIOS", true)},
            {"candidatos de un área", filtro(true, 7, {}, {}, "SERVICIOS", false)},
            {"candidatos por apellido", filtro(false, {}, QStringLiteral(""),
                                               QStringLiteral("garcía"), "ADMINISTRATIVO", false)},
        };
        // Each filter is checked as is and again restricted to marked rows.
        for (const auto& c : filtros) {
            const QString s = sentenciaBusquedaCandidatos(c.f);
            QTest::newRow(c.tag) << s;
            QTest::newRow(qPrintable(QStringLiteral("%1, elegidos").arg(c.tag)))
                << sentenciaSoloElegidos(s);
        }
    }
    void sameRows() {
        QFETCH(QString, jet);
        QVERIFY(!jet.isEmpty());
        // The file register's rows are the expected side and the server's are compared against
        // them.
        QCOMPARE(read(server, jet), read(file, jet));
    }

    // Marking, the candidate list's reset and a change through a join row
    // change the same rows on both.
    void sameEffects() {
        for (Connection* c : {&file, &server}) {
            // -1 is Jet's true. Four rows must be marked on each engine.
            QCOMPARE(c->ExecSQL(QStringLiteral("UPDATE Empleados SET Elegido = -1 WHERE "
                                               "Direccion = 7 AND Nombre LIKE '%a%'")),
                     4);
            Query q(c);
            q.setSQL(sentenciaInicialCandidatos());
            q.Open();
            // The edit goes through the candidate query's join row: it renames employee 6 and
            // unmarks it, leaving three marked rows.
            QVERIFY(q.Locate(QStringLiteral("ide"), 6));
            q.Edit();
            q.FieldByName(QStringLiteral("Nombre")).setAsString(QStringLiteral("MARTHA"));
            q.FieldByName(QStringLiteral("Elegido")).setAsBoolean(false);
            q.Post();
        }
        const QString marked =
            QStringLiteral("SELECT ide, Nombre, Elegido FROM Empleados WHERE Elegido ORDER BY ide");
        QCOMPARE(read(server, marked), read(file, marked));
        QCOMPARE(read(file, marked).size(), 1 + 3);  // heading and three rows
        // Both engines must report the same number of deleted marked rows.
        QCOMPARE(server.ExecSQL(sentenciaBorrarElegidos()),
                 file.ExecSQL(sentenciaBorrarElegidos()));
        QCOMPARE(read(server, marked), read(file, marked));
        // Rebuilds both registers so that their rows match the fixture script again.
        openBoth();
    }
};

QTEST_GUILESS_MAIN(TstMotores)
#include "tst_motores.moc"
