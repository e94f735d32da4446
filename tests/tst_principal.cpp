// The employee screen driven through its real controls over a real database
// beside the test program, and the action-log rows its saves and deletes leave.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "DataControls.h"
#include "KastrelTestDb.h"
#include "Messages.h"
#include "Modales.h"
#include "NavBar.h"
#include "Teclado.h"
#include "UAcerca.h"
#include "UBuscar.h"
#include "UCatalogos.h"
#include "UPrincipal.h"
#include "UReportes.h"
#include "Udm.h"
#include "Upass.h"
#include "Uusuarios.h"
#include "Ventanas.h"

using namespace kastrel;

namespace {

// Its 51 characters are one more than the 50 that lookup texts are cut to; initTestCase checks the
// length.
const QString kArea51 = QStringLiteral("UNIDAD DE TRANSPARENCIA, ARCHIVO Y DATOS PERSONALES");
// Thirty-five characters is the limit of each name box, as controls() checks.
const QString k35a(35, QLatin1Char('A')), k35b(35, QLatin1Char('B')), k35c(35, QLatin1Char('C'));

// setCurrentIndex does not emit activated, which Qt sends only for user choices, so it is emitted
// by hand to reach the control's handler. If the text is missing, QVERIFY2 returns before any
// change.
void elegir(DBLookupComboBox* lista, const QString& texto) {
    const int i = lista->findText(texto);
    QVERIFY2(i >= 0, qPrintable(texto));
    lista->setCurrentIndex(i);
    emit lista->activated(i);
}

QString banderas() {
    QString s;
    for (QToolButton* b : FPrincipal->Panel1->buttons()) s += b->isEnabled() ? u'1' : u'0';
    return s;
}

// One Historial row: when, by which user, and the logged text.
struct Renglon {
    QDateTime fecha;
    qint64 usuario;
    QString accion;
};

// Ordered by ide, so the rows come back in the order they were written.
QList<Renglon> historial() {
    Query q(&dm->Conector);
    q.setSQL(QStringLiteral("SELECT Fecha, Usuario, Accion FROM Historial ORDER BY ide"));
    q.Open();
    QList<Renglon> r;
    for (q.First(); !q.Eof(); q.Next())
        r << Renglon{q.FieldByName(QStringLiteral("Fecha")).AsDateTime(),
                     q.FieldByName(QStringLiteral("Usuario")).AsInteger(),
                     q.FieldByName(QStringLiteral("Accion")).AsString()};
    return r;
}

// The column name is put into the SQL as given, so campo must be a real column of Empleados.
QString guardado(int ide, const char* campo) {
    Query q(&dm->Conector);
    q.setSQL(QStringLiteral("SELECT %1 FROM Empleados WHERE ide = %2")
                 .arg(QLatin1String(campo))
                 .arg(ide));
    q.Open();
    return q.FieldByName(QLatin1String(campo)).AsString();
}

}  // namespace

class TestPrincipal : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void controls();
    void tabOrderAndNames();
    void resizeKeepsEdges();
    void dataControlSwitchesToEditLayout_data();
    void dataControlSwitchesToEditLayout();
    void capitalsStored();
    void logEntries_data();
    void logEntries();
    void refusedSaveKeepsEditingAndLogsNothing();
    void failedLogRowKeepsNothing_data();
    void failedLogRowKeepsNothing();
    void searchJump_data();
    void searchJump();
    void catalogueReloadsItsList_data();
    void catalogueReloadsItsList();
    void opensScreens_data();
    void opensScreens();
    void salirDropsThePendingChange();

  private:
    // Texts of error boxes, collected by the reporter set in initTestCase and cleared before each
    // test.
    QStringList fallas;
};

void TestPrincipal::initTestCase() {
    QCOMPARE(kArea51.size(), 51);
    // On top of the small register, area 4 gets the 51-character name, area 5 an 80-character
    // name, and post 4 a 100-character name, to exercise the 50-character cut.
    testdb::create(
        testdb::besideExecutable(),
        testdb::smallRegister() +
            QStringLiteral(
                ";INSERT INTO CatAreas (ide, Area, Encargado) VALUES (4, '%1', 'LUIS ORTA'),"
                "(5, '%2', 'X');"
                "INSERT INTO CatPuestos (ide, Puesto, Tipo) VALUES (4, '%3', 'SERVICIOS')")
                .arg(kArea51, QString(80, QLatin1Char('D')), QString(100, QLatin1Char('E'))));
    // Set before the windows are built, so an error box during creation is collected too.
    setFailureReporter([this](const QString& t) { fallas << t; });
    QVERIFY(crearVentanas());
    // Log in as admin through the login dialog.
    PasswordDlg->show();
    PasswordDlg->DBLookupComboBox1->setCurrentIndex(
        PasswordDlg->DBLookupComboBox1->findText(QStringLiteral("admin")));
    PasswordDlg->Password->setText(QStringLiteral("admin"));
    PasswordDlg->BitBtn1->click();
    QVERIFY(FPrincipal->isVisible());
    QCOMPARE(dm->usuarioActual(), 1);
}

void TestPrincipal::init() {
    fallas.clear();
    // Columns run ide, names, Direccion, Puesto, jefe, firmadir. Row 4 names a missing area (99),
    // row 5 a missing post (99), row 3 has no second surname, and row 6 fills each name box to 35
    // with the long area and post.
    const QStringList rows = {
        "(1, 'JOSÉ', 'MUÑOZ', 'LÓPEZ', 1, 1, 1, 0)",
        "(2, 'ANA', 'NAVA', 'RÍOS', 2, 2, 0, 1)",
        "(3, 'ÑEMESIO', 'ÑÚÑEZ', NULL, 4, 3, 0, 0)",
        "(4, 'PEDRO', 'OCHOA', 'GARCÍA', 99, 1, 0, 0)",
        "(5, 'LAURA', 'ÁLVAREZ', 'ZAPATA', 2, 99, 1, 1)",
        QStringLiteral("(6, '%1', '%2', '%3', 5, 4, 0, 0)").arg(k35a, k35b, k35c)};
    auto& c = dm->Conector;
    c.execNative(QStringLiteral("DELETE FROM Empleados"));
    c.execNative(QStringLiteral("DELETE FROM Historial"));
    c.execNative(QStringLiteral("DELETE FROM HistorialSellos"));
    // These deletes drop catalogue rows a previous test added, beyond the ones initTestCase
    // inserted.
    c.execNative(QStringLiteral("DELETE FROM CatAreas WHERE ide > 5"));
    c.execNative(QStringLiteral("DELETE FROM CatPuestos WHERE ide > 4"));
    c.execNative(
        QStringLiteral("INSERT INTO Empleados (ide, Nombre, Apaterno, AMaterno, Direccion, "
                       "Puesto, jefe, firmadir) VALUES ") +
        rows.join(QLatin1Char(',')));
    // Reopening makes each dataset read the rewritten rows instead of its earlier contents.
    for (DataSet* d :
         std::initializer_list<DataSet*>{&FPrincipal->TAreas, &FPrincipal->TPuestos,
                                         &FPrincipal->TEmpleados, &FPrincipal->THistorial}) {
        d->Close();
        d->Open();
    }
    // A test that ended in the edit layout would otherwise leave it for the next one.
    if (FPrincipal->Panel1->BtnCancelar->isEnabled()) FPrincipal->Panel1->BtnCancelar->click();
    FPrincipal->show();
}

void TestPrincipal::cleanupTestCase() {
    setFailureReporter({});
    destruirVentanas();
}

void TestPrincipal::controls() {
    TFPrincipal* f = FPrincipal;
    QCOMPARE(f->windowTitle(), QStringLiteral("Control de Datos de los Empleados"));
    QCOMPARE(f->Panel1->y(), 0);
    QCOMPARE(f->Panel1->width(), f->width());
    for (auto [w, texto] :
         std::initializer_list<std::pair<QWidget*, const char*>>{{f->Label1, "Nombre:"},
                                                                 {f->Label2, "Apellido Paterno:"},
                                                                 {f->Label3, "Apellido Materno:"},
                                                                 {f->Label4, "Dirección:"},
                                                                 {f->Label5, "Puesto:"}})
        QCOMPARE(static_cast<QLabel*>(w)->text(), QString::fromUtf8(texto));
    QCOMPARE(f->DBCheckBox1->text(), QStringLiteral("¿Es jefe de Área?"));
    QCOMPARE(f->DBCheckBox2->text(), QStringLiteral("Se usa Firma del Dir. Administrativo"));
    // Every caption shows whole, in the type the screen gives it.
    for (QWidget* w : std::initializer_list<QWidget*>{f->Label1, f->Label2, f->Label3, f->Label4,
                                                      f->Label5, f->DBCheckBox1, f->DBCheckBox2})
        QVERIFY2(w->width() >= w->sizeHint().width(), qPrintable(w->objectName()));
    QCOMPARE(f->BitBtn4->text(), QStringLiteral("&Buscar..."));
    QCOMPARE(f->BitBtn2->text(), QStringLiteral("Buscar o Crear Cédula"));
    QCOMPARE(f->BitBtn3->text(), QStringLiteral("Control de usuarios"));
    QCOMPARE(f->BitBtn1->text(), QStringLiteral("&Salir"));
    for (QAbstractButton* b :
         std::initializer_list<QAbstractButton*>{f->BitBtn4, f->BitBtn2, f->BitBtn3, f->BitBtn1,
                                                 f->SpeedButton1, f->SpeedButton2, f->SpeedButton3})
        QVERIFY2(!b->icon().isNull(), qPrintable(b->objectName()));
    for (DBEdit* e : {f->DBEdit1, f->DBEdit2, f->DBEdit3}) {
        QVERIFY(e->upperCase());
        QCOMPARE(e->maxLength(), 35);
    }
    // The area list: its two columns, in name order; the closed box shows the area.
    QCOMPARE(f->DBLookupComboBox1->model()->columnCount(), 2);
    QCOMPARE(f->DBLookupComboBox1->itemText(0), QStringLiteral("COMISIONADO"));
    QCOMPARE(f->DBLookupComboBox1->model()->index(0, 1).data().toString(),
             QStringLiteral("MARÍA PÉREZ"));
    QCOMPARE(f->DBLookupComboBox1->currentText(), QStringLiteral("COMISIONADO"));
    QCOMPARE(f->DBLookupComboBox2->currentText(), QStringLiteral("ANALISTA"));
    // The lookup texts are cut to 50.
    QVERIFY(f->TEmpleados.Locate(QStringLiteral("ide"), 3));
    QCOMPARE(f->TEmpleados.FieldByName(QStringLiteral("Area")).AsString(), kArea51.left(50));
    QVERIFY(f->TEmpleados.Locate(QStringLiteral("ide"), 6));
    QCOMPARE(f->TEmpleados.FieldByName(QStringLiteral("Oficio")).AsString(),
             QString(50, QLatin1Char('E')));
}

void TestPrincipal::tabOrderAndNames() {
    TFPrincipal* f = FPrincipal;
    QStringList orden;
    QWidget* w = f->DBEdit1;
    // Walks the whole focus chain back round to DBEdit1, keeping only visible widgets that take
    // Tab focus, so labels drop out.
    do {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(f)) orden << w->objectName();
        w = w->nextInFocusChain();
    } while (w != f->DBEdit1);
    QCOMPARE(orden,
             QStringList({"DBEdit1",           "DBEdit2",     "DBEdit3",     "DBLookupComboBox1",
                          "DBLookupComboBox2", "BitBtn1",     "BitBtn2",     "DBCheckBox1",
                          "BitBtn3",           "BitBtn4",     "btnPrimero",  "btnAtras",
                          "BtnSiguiente",      "BtnUltimo",   "BtnNuevo",    "BtnEditar",
                          "BtnGuardar",        "BtnCancelar", "BtnEliminar", "DBCheckBox2"}));
    const QList<std::pair<QWidget*, QString>> nombres = {
        {f->DBEdit1, "Nombre:"},
        {f->DBEdit2, "Apellido Paterno:"},
        {f->DBEdit3, "Apellido Materno:"},
        {f->DBLookupComboBox1, "Dirección:"},
        {f->DBLookupComboBox2, "Puesto:"},
        {f->DBCheckBox1, "¿Es jefe de Área?"},
        {f->DBCheckBox2, "Se usa Firma del Dir. Administrativo"},
        {f->BitBtn4, "Buscar..."},
        {f->BitBtn2, "Buscar o Crear Cédula"},
        {f->BitBtn3, "Control de usuarios"},
        {f->BitBtn1, "Salir"},
        {f->SpeedButton1, "Catálogo de áreas"},
        {f->SpeedButton2, "Catálogo de puestos"},
        {f->SpeedButton3, "Acerca de..."},
        {f->Panel1->btnAtras, "Atrás"}};
    for (const auto& [widget, nombre] : nombres) QCOMPARE(widget->accessibleName(), nombre);
}

void TestPrincipal::resizeKeepsEdges() {
    TFPrincipal* f = FPrincipal;
    // QTRY_COMPARE waits until the layout has applied each resize.
    f->resize(774, 408);
    QTRY_COMPARE(f->Panel1->width(), 774);
    // geometry().right() is x + width - 1, and only differences are compared, so that offset
    // cancels out.
    auto derecha = [f](QWidget* w) { return f->width() - w->geometry().right(); };
    auto abajo = [f](QWidget* w) { return f->height() - w->geometry().bottom(); };
    const int anchoLista = f->DBLookupComboBox1->width(), anchoNombre = f->DBEdit1->width();
    const int d2 = derecha(f->DBEdit2), d3 = derecha(f->Label3), dSalir = derecha(f->BitBtn1);
    const int aSalir = abajo(f->BitBtn1), aCedula = abajo(f->BitBtn2), xCedula = f->BitBtn2->x();
    f->resize(974, 508);
    QTRY_COMPARE(f->Panel1->width(), 974);
    // Growing by 200 by 100 widens both lists and the name box by 200. The widgets anchored at the
    // right or bottom keep their gaps, and BitBtn2 keeps its x.
    QCOMPARE(f->DBLookupComboBox1->width(), anchoLista + 200);
    QCOMPARE(f->DBLookupComboBox2->width(), anchoLista + 200);
    QCOMPARE(f->DBEdit1->width(), anchoNombre + 200);
    QCOMPARE(derecha(f->DBEdit2), d2);
    QCOMPARE(derecha(f->Label3), d3);
    QCOMPARE(derecha(f->BitBtn1), dSalir);
    QCOMPARE(abajo(f->BitBtn1), aSalir);
    QCOMPARE(abajo(f->BitBtn2), aCedula);
    QCOMPARE(f->BitBtn2->x(), xCedula);
    // Restores the first size for the tests that follow.
    f->resize(774, 408);
}

void TestPrincipal::dataControlSwitchesToEditLayout_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("valor");
    // On the second employee, ANA (area 2, not head of area, signature ticked).
    QTest::newRow("typing a name") << "DBEdit1"
                                   << "Nombre"
                                   << "ANAX";
    QTest::newRow("ticking head of area") << "DBCheckBox1"
                                          << "jefe"
                                          << "True";
    QTest::newRow("unticking signature") << "DBCheckBox2"
                                         << "firmadir"
                                         << "False";
    QTest::newRow("choosing an area") << "DBLookupComboBox1"
                                      << "Direccion"
                                      << "1";
}

void TestPrincipal::dataControlSwitchesToEditLayout() {
    QFETCH(QString, control);
    QFETCH(QString, campo);
    QFETCH(QString, valor);
    TFPrincipal* f = FPrincipal;
    // One Siguiente from the first row reaches ANA, so the first four flags are all on.
    f->Panel1->BtnSiguiente->click();
    // The first four flags are kept so each check below only concerns the last five.
    const QString pares = banderas().left(4);
    QWidget* w = f->findChild<QWidget*>(control);
    QVERIFY(w);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        QTest::keyClicks(e, QStringLiteral("x"));
    else if (auto* c = qobject_cast<QCheckBox*>(w))
        QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(8, c->height() / 2));
    else
        elegir(static_cast<DBLookupComboBox*>(w), QStringLiteral("COMISIONADO"));
    QCOMPARE(f->TEmpleados.State(), DataSetState::Edit);
    // The last five flags "00011" mean Nuevo, Editar and Eliminar off, Guardar and Cancelar on.
    QCOMPARE(banderas(), pares + QStringLiteral("00011"));
    // The control still shows what the user did as the edit started under it.
    QCOMPARE(f->TEmpleados.FieldByName(campo).AsString(), valor);
    if (auto* e = qobject_cast<QLineEdit*>(w)) QCOMPARE(e->text(), valor);
    if (auto* c = qobject_cast<QCheckBox*>(w))
        QCOMPARE(c->isChecked(), valor == QLatin1String("True"));
    if (auto* l = qobject_cast<QComboBox*>(w))
        QCOMPARE(l->currentText(), QStringLiteral("COMISIONADO"));
    // Nuevo is the bar's own step: the hook leaves the insert state alone.
    f->Panel1->BtnCancelar->click();
    // Nuevo from browse reaches Insert. The layout matches the edit one, and the state stays
    // Insert rather than being turned into Edit.
    f->Panel1->BtnNuevo->click();
    QCOMPARE(f->TEmpleados.State(), DataSetState::Insert);
    QCOMPARE(banderas(), pares + QStringLiteral("00011"));
    f->Panel1->BtnCancelar->click();
    // Nothing was saved, so no log row was written.
    QVERIFY(historial().isEmpty());
}

void TestPrincipal::capitalsStored() {
    TFPrincipal* f = FPrincipal;
    QVERIFY(f->TEmpleados.Locate(QStringLiteral("ide"), 2));
    // Lower-case text typed over each box, accents and apostrophe included, must come out in
    // capitals.
    teclado::teclearEncima(f->DBEdit1, QStringLiteral("josé maría"));
    teclado::teclearEncima(f->DBEdit2, QStringLiteral("núñez"));
    teclado::teclearEncima(f->DBEdit3, QStringLiteral("o'brien"));
    QCOMPARE(f->DBEdit1->text(), QStringLiteral("JOSÉ MARÍA"));
    // Guardar saves the edit that typing started, with no Editar pressed.
    f->Panel1->BtnGuardar->click();
    QCOMPARE(guardado(2, "Nombre"), QStringLiteral("JOSÉ MARÍA"));
    QCOMPARE(guardado(2, "Apaterno"), QStringLiteral("NÚÑEZ"));
    QCOMPARE(guardado(2, "AMaterno"), QStringLiteral("O'BRIEN"));
}

// Steps separated by "|": E Editar, G Guardar, N Nuevo, X Eliminar (Yes),
// J ticks "¿Es jefe de Área?", 1=/2=/3= type over a name box, A=/P= choose
// an area or post from its list.
void TestPrincipal::logEntries_data() {
    QTest::addColumn<int>("ide");
    QTest::addColumn<QString>("pasos");
    QTest::addColumn<int>("filas");
    QTest::addColumn<QString>("entrada");

    // Fragments of an edit entry: ed opens the "before" half and por the "after" half.
    const QString ed =
        QStringLiteral(" SE REALIZÓ UNA EDICIÓN DEL EMPLEADO, LOS DATOS ERAN: NOMBRE: ");
    const QString por = QStringLiteral(" --- SE SUSTITUYERON POR:  NOMBRE: ");
    const QString ana =
        QStringLiteral("ANA NAVA RÍOS ÁREA: DIRECCIÓN DE ADMINISTRACIÓN PUESTO: CHOFER");
    // An unchanged save still writes a full entry. The before half ends " Y NO ES JEFE" and the
    // after half ends " NO ES JEFE".
    QTest::newRow("save with no change")
        << 2 << "E|G" << 1 << ed + ana + " Y NO ES JEFE" + por + ana + " NO ES JEFE";
    QTest::newRow("two saves, two rows")
        << 2 << "E|G|E|G" << 2 << ed + ana + " Y NO ES JEFE" + por + ana + " NO ES JEFE";
    QTest::newRow("before half is the stored row")
        << 2 << "1=beatriz|G" << 1
        << ed + ana + " Y NO ES JEFE" + por +
               "BEATRIZ NAVA RÍOS ÁREA: DIRECCIÓN DE ADMINISTRACIÓN PUESTO: CHOFER NO ES JEFE";
    QTest::newRow("missing area, made head of area")
        << 4 << "J|G" << 1
        << ed + "PEDRO OCHOA GARCÍA ÁREA:  PUESTO: ANALISTA Y NO ES JEFE" + por +
               "PEDRO OCHOA GARCÍA ÁREA:  PUESTO: ANALISTA ES JEFE";
    const QString area50 = kArea51.left(50);
    QTest::newRow("area cut to 50, no second surname")
        << 3 << "P=ANALISTA|G" << 1
        << ed + "ÑEMESIO ÑÚÑEZ  ÁREA: " + area50 + " PUESTO: SECRETARIA Y NO ES JEFE" + por +
               "ÑEMESIO ÑÚÑEZ  ÁREA: " + area50 + " PUESTO: ANALISTA NO ES JEFE";
    QTest::newRow("first surname emptied, missing post")
        << 5 << "2=|G" << 1
        << ed + "LAURA ÁLVAREZ ZAPATA ÁREA: DIRECCIÓN DE ADMINISTRACIÓN PUESTO:  Y ES JEFE" + por +
               "LAURA  ZAPATA ÁREA: DIRECCIÓN DE ADMINISTRACIÓN PUESTO:  ES JEFE";
    // Each half here is 107 + 7 + 50 + 9 + 50 = 223 characters. Adding 62 for ed, 35 for por, 13
    // and 11 for the two endings gives 567.
    const QString largo = k35a + " " + k35b + " " + k35c +
                          " ÁREA: " + QString(50, QLatin1Char('D')) +
                          " PUESTO: " + QString(50, QLatin1Char('E'));
    QTest::newRow("longest entry, 567 characters")
        << 6 << "E|G" << 1 << ed + largo + " Y NO ES JEFE" + por + largo + " NO ES JEFE";
    // An insert entry has one half only, starting from the first name.
    QTest::newRow("new head of area")
        << 1 << "N|1=juan|2=pérez|3=lópez|A=COMISIONADO|P=ANALISTA|J|G" << 1
        << QStringLiteral(
               " SE INSERTÓ UN NUEVO EMPLEADO, LOS DATOS SON: NOMBRE: JUAN ÁREA: COMISIONADO "
               "PUESTO: ANALISTA Y  ES JEFE");
    QTest::newRow("new employee with nothing chosen")
        << 1 << "N|1=rosa|G" << 1
        << QStringLiteral(
               " SE INSERTÓ UN NUEVO EMPLEADO, LOS DATOS SON: NOMBRE: ROSA ÁREA:  PUESTO:  Y  NO "
               "ES JEFE");
    QTest::newRow("head of area deleted") << 1 << "X" << 1
                                          << QStringLiteral(
                                                 " SE ELIMINÓ UN EMPLEADO, SUS DATOS ERAN: NOMBRE: "
                                                 "JOSÉ MUÑOZ LÓPEZ ÁREA: COMISIONADO "
                                                 "PUESTO: ANALISTA Y ES JEFE");
    QTest::newRow("deleted with missing area")
        << 4 << "X" << 1
        << QStringLiteral(
               " SE ELIMINÓ UN EMPLEADO, SUS DATOS ERAN: NOMBRE: PEDRO OCHOA GARCÍA ÁREA:  "
               "PUESTO: ANALISTA Y NO ES JEFE");
}

void TestPrincipal::logEntries() {
    QFETCH(int, ide);
    QFETCH(QString, pasos);
    QFETCH(int, filas);
    QFETCH(QString, entrada);
    TFPrincipal* f = FPrincipal;
    NavBar* b = f->Panel1;
    QVERIFY(f->TEmpleados.Locate(QStringLiteral("ide"), ide));
    for (const QString& paso : pasos.split(QLatin1Char('|'))) {
        // For "1=beatriz" this is "beatriz". For one-letter steps it is empty and unused.
        const QString valor = paso.mid(2);
        if (paso == QLatin1String("E"))
            b->BtnEditar->click();
        else if (paso == QLatin1String("G"))
            b->BtnGuardar->click();
        else if (paso == QLatin1String("N"))
            b->BtnNuevo->click();
        else if (paso == QLatin1String("J"))
            f->DBCheckBox1->click();
        else if (paso == QLatin1String("X")) {
            // Eliminar's question is answered Yes through modales::siguiente.
            modales::siguiente([&] { b->BtnEliminar->click(); }, modales::pulsar(QMessageBox::Yes));
        } else if (paso.startsWith(QLatin1String("1=")))
            teclado::teclearEncima(f->DBEdit1, valor);
        else if (paso.startsWith(QLatin1String("2=")))
            teclado::teclearEncima(f->DBEdit2, valor);
        else if (paso.startsWith(QLatin1String("3=")))
            teclado::teclearEncima(f->DBEdit3, valor);
        else if (paso.startsWith(QLatin1String("A=")))
            elegir(f->DBLookupComboBox1, valor);
        else if (paso.startsWith(QLatin1String("P=")))
            elegir(f->DBLookupComboBox2, valor);
        else
            QFAIL(qPrintable(paso));
    }
    // No error box may have appeared during the steps.
    QCOMPARE(fallas, QStringList());
    QCOMPARE(f->TEmpleados.State(), DataSetState::Browse);
    const QList<Renglon> log = historial();
    QCOMPARE(log.size(), filas);
    for (const Renglon& r : log) {
        QCOMPARE(r.accion, entrada);
        // Only the day is logged: the time of each row is midnight of the current date.
        QCOMPARE(r.fecha, QDateTime(QDate::currentDate(), QTime(0, 0)));
        QCOMPARE(r.usuario, dm->usuarioActual());
    }
    if (QLatin1String(QTest::currentDataTag()).startsWith(QLatin1String("longest")))
        QCOMPARE(log.last().accion.size(), 567);
}

void TestPrincipal::refusedSaveKeepsEditingAndLogsNothing() {
    TFPrincipal* f = FPrincipal;
    QVERIFY(f->TEmpleados.Locate(QStringLiteral("ide"), 2));
    f->Panel1->BtnEditar->click();
    // The box would stop at 35; a 36th character can only come from elsewhere.
    f->TEmpleados.FieldByName(QStringLiteral("Nombre")).setAsString(QString(36, QLatin1Char('Z')));
    f->Panel1->BtnGuardar->click();
    QCOMPARE(fallas.size(), 1);
    QCOMPARE(f->TEmpleados.State(), DataSetState::Edit);
    // The last five flags stay in the edit layout, so the user can correct the value and save
    // again.
    QCOMPARE(banderas().right(5), QStringLiteral("00011"));
    QCOMPARE(guardado(2, "Nombre"), QStringLiteral("ANA"));
    QVERIFY(historial().isEmpty());
    // Corrected and saved again: one row, whose "before" half is still the stored row.
    f->TEmpleados.FieldByName(QStringLiteral("Nombre")).setAsString(QStringLiteral("ANABEL"));
    f->Panel1->BtnGuardar->click();
    QCOMPARE(f->TEmpleados.State(), DataSetState::Browse);
    const QList<Renglon> log = historial();
    QCOMPARE(log.size(), 1);
    // The corrected save writes one row whose "before" half is still what was stored, ANA, not the
    // refused value.
    QVERIFY(log[0].accion.contains(QStringLiteral("ERAN: NOMBRE: ANA NAVA RÍOS ÁREA")));
    QVERIFY(log[0].accion.contains(QStringLiteral("POR:  NOMBRE: ANABEL NAVA RÍOS ÁREA")));
}

void TestPrincipal::failedLogRowKeepsNothing_data() {
    QTest::addColumn<QString>("accion");
    QTest::newRow("edit") << "E";
    QTest::newRow("insert") << "N";
    QTest::newRow("delete") << "X";
}

// A log row that cannot be written takes the employee's change with it: the
// register never holds a change its log does not show.
void TestPrincipal::failedLogRowKeepsNothing() {
    QFETCH(QString, accion);
    TFPrincipal* f = FPrincipal;
    NavBar* b = f->Panel1;
    auto& c = dm->Conector;
    // The trigger aborts every insert into Historial, so the log row of any save or delete fails.
    c.execNative(
        QStringLiteral("CREATE TRIGGER sinBitacora BEFORE INSERT ON Historial "
                       "BEGIN SELECT RAISE(ABORT, 'disco de la bitácora lleno'); END"));
    QVERIFY(f->TEmpleados.Locate(QStringLiteral("ide"), 2));
    // Taken before the action, to show afterwards that no row came or went.
    const int filas = f->TEmpleados.RecordCount();
    if (accion == QLatin1String("X")) {
        modales::siguiente([&] { b->BtnEliminar->click(); }, modales::pulsar(QMessageBox::Yes));
    } else {
        (accion == QLatin1String("E") ? b->BtnEditar : b->BtnNuevo)->click();
        teclado::teclearEncima(f->DBEdit1, QStringLiteral("BEATRIZ"));
        b->BtnGuardar->click();
    }
    // Dropped right after the action, so the checks and later tests write their log rows normally.
    c.execNative(QStringLiteral("DROP TRIGGER sinBitacora"));
    QCOMPARE(fallas.size(), 1);
    QVERIFY2(fallas[0].contains(QStringLiteral("no se guardó ningún cambio")),
             qPrintable(fallas[0]));
    QVERIFY(historial().isEmpty());
    Query q(&c);
    // ide 2 must still exist, and no row may be named BEATRIZ: a count of 1. A stored edit would
    // keep the count at 1, which is why the stored name is checked next.
    q.setSQL(
        QStringLiteral("SELECT count(*) AS n FROM Empleados WHERE Nombre = 'BEATRIZ' OR ide = 2"));
    q.Open();
    QCOMPARE(q.FieldByName(QStringLiteral("n")).AsInteger(), 1);
    QCOMPARE(guardado(2, "Nombre"), QStringLiteral("ANA"));
    if (accion == QLatin1String("X")) {
        // The employee is still listed, on the same row.
        QCOMPARE(f->TEmpleados.State(), DataSetState::Browse);
        QCOMPARE(f->TEmpleados.RecordCount(), filas);
        QCOMPARE(f->TEmpleados.FieldByName(QStringLiteral("ide")).AsInteger(), 2);
        return;
    }
    // What was typed is still there, and saving again now writes both.
    QCOMPARE(f->TEmpleados.State(),
             accion == QLatin1String("E") ? DataSetState::Edit : DataSetState::Insert);
    QCOMPARE(f->TEmpleados.FieldByName(QStringLiteral("Nombre")).AsString(),
             QStringLiteral("BEATRIZ"));
    // With the trigger gone, the same pending change now stores both the employee and its log row.
    b->BtnGuardar->click();
    QCOMPARE(f->TEmpleados.State(), DataSetState::Browse);
    QCOMPARE(historial().size(), 1);
    // Only an insert adds a row.
    QCOMPARE(f->TEmpleados.RecordCount(), filas + (accion == QLatin1String("N") ? 1 : 0));
}

void TestPrincipal::searchJump_data() {
    QTest::addColumn<int>("resultado");
    QTest::addColumn<int>("ide");
    // Only result 1, QDialog::Accepted, moves to the found employee. Any other code leaves the
    // table on ide 2.
    QTest::newRow("Aceptar jumps") << 1 << 6;
    QTest::newRow("Cancelar stays") << 2 << 2;
    QTest::newRow("close result stays") << 8 << 2;
}

void TestPrincipal::searchJump() {
    QFETCH(int, resultado);
    QFETCH(int, ide);
    TFPrincipal* f = FPrincipal;
    QVERIFY(f->TEmpleados.Locate(QStringLiteral("ide"), 2));
    // Rows added since the search last ran are found: the query runs again.
    dm->Conector.execNative(QStringLiteral("UPDATE Empleados SET Nombre = 'ÚLTIMO' WHERE ide = 6"));
    FBuscar->QBuscar.setSQL(QStringLiteral("SELECT ide, Nombre FROM Empleados WHERE ide = 6"));
    const QString antes = banderas();
    const QString visto =
        modales::siguiente(
            [&] { f->BitBtn4->click(); },
            [&](QWidget* m) {
                QCOMPARE(FBuscar->QBuscar.FieldByName(QStringLiteral("Nombre")).AsString(),
                         QStringLiteral("ÚLTIMO"));
                static_cast<QDialog*>(m)->done(resultado);
            })
            .nombre;
    QCOMPARE(visto, QStringLiteral("FBuscar"));
    QCOMPARE(f->TEmpleados.FieldByName(QStringLiteral("ide")).AsInteger(), ide);
    // A jump through the search leaves the bar's flags as they were.
    QCOMPARE(banderas(), antes);
}

void TestPrincipal::catalogueReloadsItsList_data() {
    QTest::addColumn<QString>("boton");
    QTest::addColumn<QString>("lista");
    QTest::addColumn<QString>("alta");
    QTest::newRow("areas") << "SpeedButton1"
                           << "DBLookupComboBox1"
                           << "INSERT INTO CatAreas (Area, Encargado) VALUES ('ARCHIVO', 'ROSA')";
    QTest::newRow("posts")
        << "SpeedButton2"
        << "DBLookupComboBox2"
        << "INSERT INTO CatPuestos (Puesto, Tipo) VALUES ('ARCHIVISTA', 'SERVICIOS')";
}

void TestPrincipal::catalogueReloadsItsList() {
    QFETCH(QString, boton);
    QFETCH(QString, lista);
    QFETCH(QString, alta);
    auto* b = FPrincipal->findChild<QAbstractButton*>(boton);
    auto* l = FPrincipal->findChild<DBLookupComboBox*>(lista);
    const int antes = l->count();
    const QString visto = modales::siguiente([&] { b->click(); },
                                             [&](QWidget* m) {
                                                 // Adding a row while the catalogue is open and then
                                                 // closing it leaves the list one longer, so the list
                                                 // reloads after the catalogue closes.
                                                 dm->Conector.execNative(alta);
                                                 modales::cerrar(m);
                                             })
                              .nombre;
    QCOMPARE(visto, QStringLiteral("FCatalogos"));
    QCOMPARE(l->count(), antes + 1);
}

void TestPrincipal::opensScreens_data() {
    QTest::addColumn<QString>("boton");
    QTest::addColumn<QString>("pantalla");
    QTest::newRow("Buscar o Crear Cédula") << "BitBtn2"
                                           << "Form1";
    QTest::newRow("Control de usuarios") << "BitBtn3"
                                         << "FUsuarios";
    QTest::newRow("Acerca de...") << "SpeedButton3"
                                  << "Acerca";
}

void TestPrincipal::opensScreens() {
    QFETCH(QString, boton);
    QFETCH(QString, pantalla);
    auto* b = FPrincipal->findChild<QAbstractButton*>(boton);
    QVERIFY(b);
    // modales::siguiente reports the name of the window that opened, and closes it through
    // modales::cerrar.
    const QString visto = modales::siguiente([&] { b->click(); }, modales::cerrar).nombre;
    QCOMPARE(visto, pantalla);
    // Opening Form1 also opens its areas table.
    if (pantalla == QLatin1String("Form1")) QVERIFY(Form1->TAreas.Active());
    QCOMPARE(fallas, QStringList());
}

void TestPrincipal::salirDropsThePendingChange() {
    TFPrincipal* f = FPrincipal;
    QVERIFY(f->TEmpleados.Locate(QStringLiteral("ide"), 2));
    teclado::teclearEncima(f->DBEdit1, QStringLiteral("otro"));
    QCOMPARE(f->TEmpleados.State(), DataSetState::Edit);
    // Salir with an edit pending hides the window. The change is not stored and no log row is
    // written.
    f->BitBtn1->click();
    QVERIFY(!f->isVisible());
    QCOMPARE(guardado(2, "Nombre"), QStringLiteral("ANA"));
    QVERIFY(historial().isEmpty());
}

QTEST_MAIN(TestPrincipal)
#include "tst_principal.moc"
