// The change-log entries of employee changes, built on real datasets with no
// window: the employee table with its area and post lookups, as the employee
// screen wires it, and the log table.

#include <QtTest>

#include "BitacoraEmpleados.h"
#include "Connection.h"
#include "DataSet.h"
#include "DatabaseError.h"
#include "EmpleadosConBitacora.h"
#include "KastrelTestDb.h"
#include "Sentencias.h"

using namespace kastrel;

namespace {

struct Abierto {
    testdb::TempDatabase db{testdb::smallRegister()};
    Connection conn;
    Abierto() { conn.Open(db.path()); }
};

struct Registro : Abierto, EmpleadosConBitacora {
    Registro() : EmpleadosConBitacora(conn, 2) {}
    void set(const char* field, const QVariant& v) {
        empleados.FieldByName(QLatin1String(field)).setValue(v);
    }
    QStringList stored() {
        Query q(&conn);
        q.setSQL(QStringLiteral("SELECT Usuario, Accion FROM Historial ORDER BY ide"));
        q.Open();
        QStringList out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.FieldByName(QStringLiteral("Usuario")).AsString() + QLatin1Char('|') +
                       q.FieldByName(QStringLiteral("Accion")).AsString();
        return out;
    }
};

}  // namespace

class TstBitacoraEmpleados : public QObject {
    Q_OBJECT
  private slots:
    // "E" edits ANA into BEATRIZ, head of area, post SECRETARIA; "I" inserts
    // JUAN in area 1, post 1; "X" deletes ANA.
    void entries_data() {
        QTest::addColumn<QString>("paso");
        QTest::addColumn<QString>("entrada");
        QTest::newRow("edit names the stored data, then the new")
            << "E"
            << " SE REALIZÓ UNA EDICIÓN DEL EMPLEADO, LOS DATOS ERAN: NOMBRE: ANA NAVA RÍOS "
               "ÁREA: DIRECCIÓN DE ADMINISTRACIÓN PUESTO: CHOFER Y NO ES JEFE --- SE "
               "SUSTITUYERON POR:  NOMBRE: BEATRIZ NAVA RÍOS ÁREA: DIRECCIÓN DE ADMINISTRACIÓN "
               "PUESTO: SECRETARIA ES JEFE";
        QTest::newRow("insert")
            << "I"
            << " SE INSERTÓ UN NUEVO EMPLEADO, LOS DATOS SON: NOMBRE: JUAN ÁREA: COMISIONADO "
               "PUESTO: ANALISTA Y  NO ES JEFE";
        QTest::newRow("delete") << "X"
                                << " SE ELIMINÓ UN EMPLEADO, SUS DATOS ERAN: NOMBRE: ANA NAVA "
                                   "RÍOS ÁREA: DIRECCIÓN DE ADMINISTRACIÓN PUESTO: CHOFER Y "
                                   "NO ES JEFE";
    }
    void entries() {
        QFETCH(QString, paso);
        QFETCH(QString, entrada);
        Registro r;
        QVERIFY(r.empleados.Locate(QStringLiteral("ide"), 2));
        if (paso == QLatin1String("E")) {
            r.empleados.Edit();
            r.set("Nombre", QStringLiteral("BEATRIZ"));
            r.set("Puesto", 3);
            r.set("jefe", true);
            r.empleados.Post();
        } else if (paso == QLatin1String("I")) {
            r.empleados.Insert();
            r.set("Nombre", QStringLiteral("JUAN"));
            r.set("Direccion", 1);
            r.set("Puesto", 1);
            r.set("jefe", false);
            r.empleados.Post();
        } else {
            r.empleados.Delete();
        }
        QCOMPARE(r.log.ultimaEntrada(), entrada);
        QCOMPARE(r.stored(), QStringList{"2|" + entrada});
    }

    // A log row the database refuses is dropped: the failure reaches the
    // caller and the next change is logged as if nothing had happened.
    void refusedEntryLeavesTheLogClean() {
        Registro r;
        r.conn.execNative(QStringLiteral(
            "CREATE TRIGGER sinBitacora BEFORE INSERT ON Historial WHEN new.Accion LIKE "
            "'%ELIMIN%' BEGIN SELECT RAISE(ABORT, 'bitácora cerrada'); END"));
        QVERIFY(r.empleados.Locate(QStringLiteral("ide"), 2));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, r.empleados.Delete());
        QCOMPARE(r.historial.State(), DataSetState::Browse);
        QVERIFY(r.stored().isEmpty());
        r.empleados.Edit();
        r.empleados.Post();
        QCOMPARE(r.stored().size(), 1);
        QVERIFY(r.stored().first().startsWith(QStringLiteral("2| SE REALIZÓ")));
    }
};

QTEST_GUILESS_MAIN(TstBitacoraEmpleados)
#include "tst_bitacora_empleados.moc"
