// The first start beside the old program's file: the question, the import
// with its report, and then the program working on what came across.

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "DataControls.h"
#include "ImportarInicio.h"
#include "KastrelTestDb.h"
#include "Messages.h"
#include "Modales.h"
#include "NavBar.h"
#include "UBitacora.h"
#include "UPrincipal.h"
#include "Upass.h"
#include "Ventanas.h"

using namespace kastrel;

namespace {

QString viejo() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Kastrelia.mdb");
}

QString uno(const QString& sql) {
    Connection c;
    c.Open(testdb::besideExecutable());
    Statement st(c, sql);
    return st.step()
               ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)))
               : QString();
}

}  // namespace

class TestImportarInicio : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void declinarTerminaEnElMensajeDeConexion();
    void importarYTrabajar();
    void cleanupTestCase();
};

// The old register beside the executable, as an office that copied the new
// program into the old folder has it; a link, so the file is read in place.
void TestImportarInicio::initTestCase() {
    QFile::remove(testdb::besideExecutable());
    QFile::remove(viejo());
    QVERIFY(QFile::link(QStringLiteral(KASTREL_LEGACY_DIR "/registro.mdb"), viejo()));
}

void TestImportarInicio::cleanupTestCase() {
    setFailureReporter({});
    destruirVentanas();
    QFile::remove(viejo());
}

void TestImportarInicio::declinarTerminaEnElMensajeDeConexion() {
    bool hecho = true;
    const QStringList textos =
        modales::cajas([&] { hecho = ofrecerImportacion(); }, QMessageBox::No);
    QCOMPARE(textos, QStringList{QStringLiteral(
                         "No hay base de datos Kastrelia.db junto al programa, pero sí la del "
                         "programa anterior, Kastrelia.mdb.\n¿Desea importarla ahora?")});
    QVERIFY(!hecho);
    QVERIFY(!QFile::exists(testdb::besideExecutable()));
    bool creadas = true;
    QCOMPARE(
        modales::cajas([&] { creadas = crearVentanas(); }),
        QStringList{QStringLiteral("Error de conexión con la BD\nNo existe la base de datos: ") +
                    testdb::besideExecutable()});
    QVERIFY(!creadas);
    destruirVentanas();
}

void TestImportarInicio::importarYTrabajar() {
    bool hecho = false;
    const QStringList textos =
        modales::cajas([&] { hecho = ofrecerImportacion(); }, QMessageBox::Yes);
    QCOMPARE(textos.size(), 2);
    QVERIFY2(textos[1].contains(QStringLiteral("Importación completa")), qPrintable(textos[1]));
    QVERIFY(textos[1].contains(QRegularExpression(QStringLiteral("Historial +605 +605 +0"))));
    QVERIFY(hecho);
    // Asked only while there is no register.
    QCOMPARE(modales::cajas([&] { hecho = ofrecerImportacion(); }), QStringList());
    QVERIFY(!hecho);

    QVERIFY(crearVentanas());
    setFailureReporter([](const QString& t) { QFAIL(qPrintable(t)); });
    PasswordDlg->show();
    // A user of the old file, with the password as the old file keeps it.
    auto* lista = PasswordDlg->DBLookupComboBox1;
    const int i = lista->findText(QStringLiteral("Recursos Humanos"));
    QVERIFY(i >= 0);
    lista->setCurrentIndex(i);
    emit lista->activated(i);
    PasswordDlg->Password->setText(QStringLiteral("Rh 2019"));
    QCOMPARE(modales::cajas([] { PasswordDlg->BitBtn1->click(); }), QStringList());
    QVERIFY(FPrincipal->isVisible());

    // The log of a day the old file holds.
    FBitacora->DateTimePicker1->setDate(QDate(2019, 4, 3));
    FBitacora->BitBtn1->click();
    QVERIFY(FBitacora->QHistorial.RecordCount() > 0);
    QCOMPARE(QString::number(FBitacora->QHistorial.RecordCount()),
             uno("SELECT count(*) FROM Historial WHERE Fecha = '2019-04-03 00:00:00'"));

    // A new employee takes the key after the largest imported one, and the
    // log names the logged-in imported user.
    const qint64 mayor = uno("SELECT max(ide) FROM Empleados").toLongLong();
    FPrincipal->Panel1->BtnNuevo->click();
    QTest::keyClicks(FPrincipal->DBEdit1, QStringLiteral("NUEVA"));
    QTest::keyClicks(FPrincipal->DBEdit2, QStringLiteral("ALTA"));
    modales::cajas([] { FPrincipal->Panel1->BtnGuardar->click(); });
    QCOMPARE(uno("SELECT ide FROM Empleados WHERE Nombre = 'NUEVA'").toLongLong(), mayor + 1);
    QCOMPARE(uno("SELECT Usuario FROM Historial ORDER BY ide DESC LIMIT 1"), QStringLiteral("2"));
}

QTEST_MAIN(TestImportarInicio)
#include "tst_importar_inicio.moc"
