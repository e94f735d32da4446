// The nine-button record bar and NavegarTabla driven through real buttons
// over a real Empleados table of 0, 1 or 5 rows.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

#include "Connection.h"
#include "DataControls.h"
#include "DataSet.h"
#include "KastrelTestDb.h"
#include "Messages.h"
#include "Modales.h"
#include "NavBar.h"
#include "Uconexion.h"

using namespace kastrel;

namespace {

// A table screen as the three real ones are made: its table, a data source
// whose hook runs action 6 on the edit state, one bound edit box and the bar.
struct Pantalla {
    // The connection is declared first because members are built in declaration order and tabla
    // takes its address. They are destroyed in reverse order, so the table goes before the
    // connection it uses.
    Connection conn;
    Table tabla{&conn, QStringLiteral("Empleados")};
    DataSource fuente{&tabla};
    QWidget ventana;
    // barra and nombre are children of ventana, which owns and deletes them; these raw pointers
    // are never deleted here.
    NavBar* barra;
    DBEdit* nombre;

    // The connection opens before anything binds to the table, and the hook is installed before
    // tabla.Open(). Any state change from opening therefore already passes through the hook, which
    // acts only on Edit.
    explicit Pantalla(const QString& path) {
        conn.Open(path);
        barra = new NavBar(&ventana);
        nombre = new DBEdit(&ventana);
        nombre->setDataSource(&fuente, QStringLiteral("Nombre"));
        auto* v = new QVBoxLayout(&ventana);
        v->addWidget(barra);
        v->addWidget(nombre);
        // Every bar button reports its click here, and pulsado turns it into a NavegarTabla action
        // chosen by the button's tag.
        barra->setClickHandler([this](QToolButton* b) { pulsado(b); });
        // A bound control such as nombre can put the table into Edit without touching the bar.
        // Running the Editar action from this hook is what switches the bar to its edit layout in
        // that case; without it the bar would keep its browse flags.
        fuente.OnStateChange = [this] {
            if (tabla.State() == DataSetState::Edit) pulsado(barra->BtnEditar);
        };
        tabla.Open();
        ventana.show();
    }
    void pulsado(QAbstractButton* b) {
        // tagOf gives 1 to 9 in bar order, as creation() checks, so the value fits uint8_t. All
        // nine buttons are passed so NavegarTabla can set each one's enabled flag.
        NavegarTabla(uint8_t(NavBar::tagOf(b)), tabla, barra->btnPrimero, barra->btnAtras,
                     barra->BtnSiguiente, barra->BtnUltimo, barra->BtnNuevo, barra->BtnEditar,
                     barra->BtnEliminar, barra->BtnGuardar, barra->BtnCancelar);
    }
    // Enabled flags in the bar's order, '1' for enabled.
    QString banderas() const {
        // Built in the order of barra->buttons(). At the first of five rows this gives
        // "001111100": Primero, Atrás, Guardar and Cancelar are off.
        QString s;
        for (QToolButton* b : barra->buttons()) s += b->isEnabled() ? u'1' : u'0';
        return s;
    }
    // Reads through a fresh Query on the same connection, so it shows what the database holds, not
    // the table's unsaved buffer.
    QString nombreGuardado(int ide) {
        Query q(&conn);
        q.setSQL(QStringLiteral("SELECT Nombre FROM Empleados WHERE ide = %1").arg(ide));
        q.Open();
        return q.FieldByName(QStringLiteral("Nombre")).AsString();
    }
    // Counts stored rows the same way, so an unsaved insert is not counted.
    int filasGuardadas() {
        Query q(&conn);
        q.setSQL(QStringLiteral("SELECT count(*) AS n FROM Empleados"));
        q.Open();
        return int(q.FieldByName(QStringLiteral("n")).AsInteger());
    }
};

// Indexed by int(DataSetState). The state checks rely on the enum running Inactive, Browse, Edit,
// Insert from zero.
const char* kEstados[] = {"inactive", "browse", "edit", "insert"};

}  // namespace

class TestNavBar : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void creation();
    void accessKeys_data();
    void accessKeys();
    void steps_data();
    void steps();
    void refusedSaveKeepsEditLayout();

  private:
    // Builds a new screen over its own database file holding the given number of rows.
    std::unique_ptr<Pantalla> pantalla(int rows);
    // All database files live here; QTemporaryDir removes the directory with its contents when the
    // test object goes away.
    QTemporaryDir dir;
};

void TestNavBar::initTestCase() {
    QVERIFY(dir.isValid());
    // By default any error box fails the running test at once. Tests that expect an error install
    // their own reporter for that span.
    setFailureReporter(
        [](const QString& t) { QFAIL(qPrintable(QStringLiteral("error box: ") + t)); });
}

std::unique_ptr<Pantalla> TestNavBar::pantalla(int rows) {
    // One INSERT per row with names E1, E2 and so on. For example, rows = 2 gives two statements,
    // and rows = 0 gives an empty fixture and so an empty table.
    QString fixture;
    for (int i = 1; i <= rows; ++i)
        fixture +=
            QStringLiteral("INSERT INTO Empleados (Nombre, Apaterno) VALUES ('E%1', 'X');").arg(i);
    // The file name depends only on the row count, e.g. nav5.db, so calls with the same count use
    // the same path.
    const QString path = dir.filePath(QStringLiteral("nav%1.db").arg(rows));
    testdb::create(path, fixture);
    return std::make_unique<Pantalla>(path);
}

void TestNavBar::creation() {
    // A bar with no table behind it: only its built-in look and initial flags are checked.
    NavBar bar;
    QCOMPARE(bar.objectName(), QStringLiteral("Panel1"));
    QCOMPARE(bar.height(), 67);
    const QStringList nombres = {"btnPrimero",  "btnAtras",   "BtnSiguiente",
                                 "BtnUltimo",   "BtnNuevo",   "BtnEditar",
                                 "BtnEliminar", "BtnGuardar", "BtnCancelar"};
    const QStringList textos = {"&Primero", "&Atrás",   "Siguiente", "Ú&ltimo", "&Nuevo",
                                "Editar",   "Eliminar", "Guardar",   "Cancelar"};
    const QStringList pistas = {"Primer Registro (Alt + P)",
                                "Resgitro Anterior (Alt + a)",
                                "Siguiente Registro (Alt+ S)",
                                "Último registro (Alt + l)",
                                "",
                                "",
                                "",
                                "",
                                ""};
    const auto botones = bar.buttons();
    // buttons() lists the nine buttons in tag order, so index i pairs with tag i + 1.
    for (int i = 0; i < 9; ++i) {
        QToolButton* b = botones[size_t(i)];
        QCOMPARE(b->objectName(), nombres[i]);
        QCOMPARE(b->text(), textos[i]);
        QCOMPARE(NavBar::tagOf(b), i + 1);
        QCOMPARE(b->property("Hint").toString(), pistas[i]);
        QVERIFY2(b->toolTip().isEmpty(), "hints are stored, never shown");
        // Picture and caption both show: nothing of the button is cut off.
        QVERIFY2(b->height() >= b->sizeHint().height(), qPrintable(b->objectName()));
        QCOMPARE(b->iconSize(), QSize(32, 32));
        // The greyed variant differs from the picture itself.
        const QImage normal = b->icon().pixmap(32, 32, QIcon::Normal).toImage();
        const QImage gris = b->icon().pixmap(32, 32, QIcon::Disabled).toImage();
        // The disabled pixmap must be a distinct, all-grey image, not the normal picture reused.
        QVERIFY(normal != gris);
        QVERIFY(gris.allGray());
    }
    // The lambda yields the initial flags of a bare bar, the same "001111100" a five-row screen
    // shows at its first row.
    QCOMPARE(QStringLiteral("%1").arg([&] {
        QString s;
        for (QToolButton* b : botones) s += b->isEnabled() ? u'1' : u'0';
        return s;
    }()),
             QStringLiteral("001111100"));
    // Tab order: Eliminar last although it stands seventh.
    QWidget* w = bar.btnPrimero;
    QStringList orden;
    // Follows nextInFocusChain nine times from btnPrimero; the expected list puts BtnEliminar
    // after BtnCancelar.
    for (int i = 0; i < 9; ++i, w = w->nextInFocusChain()) orden << w->objectName();
    QCOMPARE(orden, QStringList({"btnPrimero", "btnAtras", "BtnSiguiente", "BtnUltimo", "BtnNuevo",
                                 "BtnEditar", "BtnGuardar", "BtnCancelar", "BtnEliminar"}));
}

void TestNavBar::accessKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("recNo");
    QTest::addColumn<QString>("estado");
    // From row 3 of 5.
    QTest::newRow("Alt+P primero") << int(Qt::Key_P) << 1 << "browse";
    QTest::newRow("Alt+A atras") << int(Qt::Key_A) << 2 << "browse";
    QTest::newRow("Alt+L ultimo") << int(Qt::Key_L) << 5 << "browse";
    // A new row has no record number, hence -1 in the insert state.
    QTest::newRow("Alt+N nuevo") << int(Qt::Key_N) << -1 << "insert";
    // Siguiente and Editar carry no '&' in their text, so Alt+S and Alt+E press nothing and the
    // row stays at 3.
    QTest::newRow("Alt+S is not Siguiente") << int(Qt::Key_S) << 3 << "browse";
    QTest::newRow("Alt+E is not Editar") << int(Qt::Key_E) << 3 << "browse";
}

void TestNavBar::accessKeys() {
    QFETCH(int, key);
    QFETCH(int, recNo);
    QFETCH(QString, estado);
    auto p = pantalla(5);
    // Two clicks from row 1 reach row 3, leaving room to move both ways.
    p->barra->BtnSiguiente->click();
    p->barra->BtnSiguiente->click();
    QCOMPARE(p->tabla.RecNo(), 3);
    // Alt shortcuts are delivered only to the active window, so the key is sent after activation
    // is confirmed.
    p->ventana.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&p->ventana));
    QTest::keyClick(&p->ventana, Qt::Key(key), Qt::AltModifier);
    // An access key presses its button the way Qt animates a click: the
    // button stays down until the click is delivered.
    const auto botones = p->barra->buttons();
    // QTRY_VERIFY polls until no button is down, i.e. until the animated click has reached
    // NavegarTabla.
    QTRY_VERIFY(std::none_of(botones.begin(), botones.end(), [](auto* b) { return b->isDown(); }));
    QCOMPARE(p->tabla.RecNo(), recNo);
    QCOMPARE(QString::fromLatin1(kEstados[int(p->tabla.State())]), estado);
}

// Each step is one token: P A S U N E X(yes) x(no) G C pressed on the bar;
// T types into the bound name box; c cancels outside the bar; H closes and
// reopens the window. Flags are in bar order: Primero Atrás Siguiente Último
// Nuevo Editar Eliminar Guardar Cancelar.
void TestNavBar::steps_data() {
    // Columns are the fixture size, the step string, the expected record number and state, the
    // nine flags, the count of stored rows, and the texts of every message box shown, joined with
    // '|'.
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("pasos");
    QTest::addColumn<int>("recNo");
    QTest::addColumn<QString>("estado");
    QTest::addColumn<QString>("banderas");
    QTest::addColumn<int>("guardadas");
    QTest::addColumn<QString>("mensajes");

    QTest::newRow("opens at row 1") << 5 << "" << 1 << "browse"
                                    << "001111100" << 5 << "";
    QTest::newRow("Siguiente enables all four") << 5 << "S" << 2 << "browse"
                                                << "111111100" << 5 << "";
    QTest::newRow("Atras to row 1 keeps backward pair") << 5 << "S A" << 1 << "browse"
                                                        << "111111100" << 5 << "";
    QTest::newRow("Atras on row 1 disables it") << 5 << "S A A" << 1 << "browse"
                                                << "001111100" << 5 << "";
    QTest::newRow("Siguiente to last keeps forward pair") << 5 << "S S S S" << 5 << "browse"
                                                          << "111111100" << 5 << "";
    // A worked case: four Siguiente clicks from row 1 reach row 5 with all moves on. The fifth
    // finds no next row and turns off Siguiente and Último, giving "110011100".
    QTest::newRow("Siguiente on last disables it") << 5 << "S S S S S" << 5 << "browse"
                                                   << "110011100" << 5 << "";
    QTest::newRow("Ultimo") << 5 << "U" << 5 << "browse"
                            << "110011100" << 5 << "";
    QTest::newRow("Ultimo then Primero") << 5 << "U P" << 1 << "browse"
                                         << "001111100" << 5 << "";
    QTest::newRow("one row: Siguiente stays") << 1 << "S" << 1 << "browse"
                                              << "110011100" << 1 << "";
    // On an empty table the record number is -1 throughout, and each move still sets the flag
    // pattern listed for it.
    QTest::newRow("empty: Atras enables all") << 0 << "U A" << -1 << "browse"
                                              << "111111100" << 0 << "";
    QTest::newRow("empty: Siguiente enables all") << 0 << "S" << -1 << "browse"
                                                  << "111111100" << 0 << "";
    QTest::newRow("empty: Primero") << 0 << "S P" << -1 << "browse"
                                    << "001111100" << 0 << "";
    QTest::newRow("empty: Ultimo") << 0 << "U" << -1 << "browse"
                                   << "110011100" << 0 << "";
    // On an empty table Eliminar shows the notice and turns its own flag (seventh) off. The next
    // row shows Nuevo followed by Cancelar turning it back on.
    QTest::newRow("empty: Eliminar reports and disables itself")
        << 0 << "X" << -1 << "browse"
        << "001111000" << 0 << "La tabla está vacía";
    QTest::newRow("empty: Eliminar back after Nuevo, Cancelar")
        << 0 << "X N C" << -1 << "browse"
        << "001111100" << 0 << "La tabla está vacía";
    // Editar on an empty table goes to the insert state, not edit.
    QTest::newRow("empty: Editar starts a new row") << 0 << "E" << -1 << "insert"
                                                    << "001100011" << 0 << "";
    QTest::newRow("Nuevo") << 5 << "S N" << -1 << "insert"
                           << "111100011" << 5 << "";
    QTest::newRow("Editar") << 5 << "E" << 1 << "edit"
                            << "001100011" << 5 << "";
    QTest::newRow("typing keeps the pairs") << 5 << "S T" << 2 << "edit"
                                            << "111100011" << 5 << "";
    QTest::newRow("typed change lost on a move") << 5 << "T S" << 2 << "browse"
                                                 << "111111100" << 5 << "";
    QTest::newRow("inserted row lost on a move") << 5 << "N T U" << 5 << "browse"
                                                 << "110011100" << 5 << "";
    QTest::newRow("Guardar saves an edit") << 5 << "E T G" << 1 << "browse"
                                           << "001111100" << 5 << "";
    QTest::newRow("Guardar saves a new row") << 5 << "N T G" << 1 << "browse"
                                             << "001111100" << 6 << "";
    QTest::newRow("Cancelar drops the change") << 5 << "T C" << 1 << "browse"
                                               << "001111100" << 5 << "";
    // T starts an edit through the hook, giving the edit layout. c cancels on the table directly,
    // so the bar is not told, and a later move keeps "111100011" while the table is already
    // browsing.
    QTest::newRow("move while browsing keeps edit layout") << 5 << "T c S" << 2 << "browse"
                                                           << "111100011" << 5 << "";
    QTest::newRow("Guardar while browsing only restores layout") << 5 << "T c G" << 1 << "browse"
                                                                 << "001111100" << 5 << "";
    // After a confirmed delete on row 2, the table holds 4 rows and the bar shows the plain browse
    // flags.
    QTest::newRow("Eliminar Yes leaves the buttons")
        << 5 << "S X" << 2 << "browse"
        << "111111100" << 4 << "Está Seguro de eliminar";
    QTest::newRow("Eliminar No changes nothing") << 5 << "x" << 1 << "browse"
                                                 << "001111100" << 5 << "Está Seguro de eliminar";
    QTest::newRow("last row deleted, Eliminar still enabled")
        << 1 << "X" << -1 << "browse"
        << "001111100" << 0 << "Está Seguro de eliminar";
    // Deleting the only row leaves Eliminar on. The second press finds the table empty, shows the
    // notice and turns Eliminar off.
    QTest::newRow("then the next attempt reports the empty table")
        << 1 << "X X" << -1 << "browse"
        << "001111000" << 0 << "Está Seguro de eliminar|La tabla está vacía";
    // Closing and showing the window again changes neither the edit state nor the flags.
    QTest::newRow("reopened window keeps the flags") << 5 << "S S T H" << 3 << "edit"
                                                     << "111100011" << 5 << "";
}

void TestNavBar::steps() {
    QFETCH(int, rows);
    QFETCH(QString, pasos);
    QFETCH(int, recNo);
    QFETCH(QString, estado);
    QFETCH(QString, banderas);
    QFETCH(int, guardadas);
    QFETCH(QString, mensajes);

    auto p = pantalla(rows);
    NavBar* b = p->barra;
    QStringList vistos;
    // Tokens are split on spaces with empty parts skipped, so the empty step string runs no step
    // at all.
    for (const QString& paso : pasos.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Only the first character picks the action. X and x both press Eliminar and differ only
        // in the answer given to its question.
        const char c = paso.at(0).toLatin1();
        QToolButton* boton = c == 'P'               ? b->btnPrimero
                             : c == 'A'             ? b->btnAtras
                             : c == 'S'             ? b->BtnSiguiente
                             : c == 'U'             ? b->BtnUltimo
                             : c == 'N'             ? b->BtnNuevo
                             : c == 'E'             ? b->BtnEditar
                             : c == 'X' || c == 'x' ? b->BtnEliminar
                             : c == 'G'             ? b->BtnGuardar
                             : c == 'C'             ? b->BtnCancelar
                                                    : nullptr;
        if (boton) {
            // Clicking a disabled button would do nothing without any sign, so the row fails here
            // with the token named.
            QVERIFY2(boton->isEnabled(), qPrintable(paso + QStringLiteral(" is disabled")));
            const auto respuesta = c == 'x' ? QMessageBox::No : QMessageBox::Yes;
            bool siPorDefecto = false;
            // The mouse click runs inside modales::cajas, and each message box raised is handed to
            // the second lambda. The texts returned are collected for the final comparison with
            // mensajes.
            const QStringList textos =
                modales::cajas([&] { QTest::mouseClick(boton, Qt::LeftButton); },
                               [&](QMessageBox* m) {
                                   // The default button is read before the box is answered and
                                   // closed.
                                   siPorDefecto = m->defaultButton() == m->button(QMessageBox::Yes);
                                   modales::pulsar(m, respuesta);
                               });
            vistos << textos;
            // The default is checked only when the confirmation actually appeared; on an empty
            // table the first box is the empty-table notice instead.
            if (c == 'X' && textos.value(0) == QStringLiteral("Está Seguro de eliminar"))
                QVERIFY2(siPorDefecto, "Yes is the default answer");
        } else if (c == 'T') {
            // Typing into the bound box is what starts the edit, via the data source hook rather
            // than via Editar.
            QTest::keyClicks(p->nombre, QStringLiteral("Z"));
            // The box keeps what was typed while the edit starts under it.
            QCOMPARE(p->nombre->text(), p->tabla.FieldByName(QStringLiteral("Nombre")).AsString());
            QVERIFY(p->nombre->text().endsWith(QLatin1Char('Z')));
        } else if (c == 'c') {
            // Cancels on the table itself, bypassing NavegarTabla, so the bar keeps whatever
            // layout it had.
            p->tabla.Cancel();
        } else if (c == 'H') {
            p->ventana.close();
            p->ventana.show();
        }
    }
    QCOMPARE(p->tabla.RecNo(), recNo);
    QCOMPARE(QString::fromLatin1(kEstados[int(p->tabla.State())]), estado);
    QCOMPARE(p->banderas(), banderas);
    QCOMPARE(p->filasGuardadas(), guardadas);
    QCOMPARE(vistos.join(QLatin1Char('|')), mensajes);
    // Only the saving steps store the typed letter.
    const bool guardo = pasos.contains(QLatin1String("T G"));
    bool algunaZ = false;
    // Checks ide 1 to 6, one past the five-row fixture, so a row added by Nuevo is covered too.
    for (int ide = 1; ide <= 6; ++ide) algunaZ |= p->nombreGuardado(ide).endsWith(QLatin1Char('Z'));
    QCOMPARE(algunaZ, guardo);
}

// A save the database refuses leaves the row changing and the edit layout,
// so the user can correct it; Cancelar then restores the browse layout.
void TestNavBar::refusedSaveKeepsEditLayout() {
    auto p = pantalla(5);
    QStringList errores;
    // While this reporter is set, the refusal's message is collected instead of failing the test.
    setFailureReporter([&](const QString& t) { errores << t; });
    p->barra->BtnEditar->click();
    // Set on the field directly, bypassing the box's 35-character limit, so the database is what
    // refuses the save.
    p->tabla.FieldByName(QStringLiteral("Nombre")).setAsString(QString(36, QLatin1Char('A')));
    p->barra->BtnGuardar->click();
    // The failing reporter is restored before the checks, so any later error box still fails the
    // test.
    setFailureReporter([](const QString& t) { QFAIL(qPrintable(t)); });
    QCOMPARE(errores.size(), 1);
    QVERIFY(errores[0].contains(QLatin1String("35")));
    QCOMPARE(p->tabla.State(), DataSetState::Edit);
    QCOMPARE(p->banderas(), QStringLiteral("001100011"));
    // The refused save left the stored name as the fixture wrote it.
    QCOMPARE(p->nombreGuardado(1), QStringLiteral("E1"));
    p->barra->BtnCancelar->click();
    QCOMPARE(p->tabla.State(), DataSetState::Browse);
    QCOMPARE(p->banderas(), QStringLiteral("001111100"));
}

QTEST_MAIN(TestNavBar)
#include "tst_navbar.moc"
