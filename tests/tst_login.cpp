// Opening the database beside the program, and the login.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "DataControls.h"
#include "KastrelTestDb.h"
#include "Legible.h"
#include "Messages.h"
#include "Modales.h"
#include "Theme.h"
#include "UPrincipal.h"
#include "Uconexion.h"
#include "Udm.h"
#include "Upass.h"

using namespace kastrel;

// Drives the program's real login dialog and main window through the globals dm, PasswordDlg and
// FPrincipal, on a database created beside the test executable.
class TstLogin : public QObject {
    Q_OBJECT
    QStringList failures;
    // What modales::cajas reports for the message boxes shown during a login click, e.g. "Acceso
    // Denegado".
    QStringList boxes;

    // findText returns the first item with that name, which matters when two rows share it. Qt
    // emits activated only on user interaction, so it is emitted by hand to run the dialog's
    // choice handling.
    void chooseUser(const QString& name) {
        auto* combo = PasswordDlg->DBLookupComboBox1;
        const int i = combo->findText(name);
        QVERIFY(i >= 0);
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    }

    // A null user leaves the list with no choice (index -1). The click runs inside modales::cajas
    // so that any modal box is collected instead of blocking the test.
    void login(const QString& user, const QString& pass) {
        if (!user.isNull())
            chooseUser(user);
        else
            PasswordDlg->DBLookupComboBox1->setCurrentIndex(-1);
        PasswordDlg->Password->setText(pass);
        boxes << modales::cajas([] { QTest::mouseClick(PasswordDlg->BitBtn1, Qt::LeftButton); });
    }

  private slots:
    void initTestCase() {
        setFailureReporter([this](const QString& t) { failures << t; });
        // Adds a second 'admin' row with another password and a row with an empty name. The later
        // cases use these for the shared-name and nobody-chosen logins.
        testdb::create(
            testdb::besideExecutable(),
            testdb::smallRegister() + QStringLiteral(";INSERT INTO Usuarios (Usuario, pass) VALUES "
                                                     "('admin', 'otra'), ('', 'vacio')"));
        aplicarTemaSky(*qApp);  // the program's own look, as at start-up
        dm = new Tdm;
        PasswordDlg = new TPasswordDlg;
        FPrincipal = new TFPrincipal;
        PasswordDlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(PasswordDlg));
    }

    // Switching the working folder shows that the file is found beside the executable, not in the
    // current folder. A name is given without ".db", and a folder argument is resolved under the
    // executable's folder.
    void connectionPathRules() {
        // From another working folder, with an empty and a real sub-folder.
        QTemporaryDir elsewhere;
        QDir::setCurrent(elsewhere.path());
        Connection c;
        QVERIFY(AbrirConexion(c, QStringLiteral("Kastrelia"), QString(), QStringLiteral("kiw572")));
        QCOMPARE(c.path(), testdb::besideExecutable());
        QDir(QCoreApplication::applicationDirPath()).mkpath(QStringLiteral("sub"));
        testdb::create(QCoreApplication::applicationDirPath() + QStringLiteral("/sub/Otra.db"));
        QVERIFY(AbrirConexion(c, QStringLiteral("Otra"), QStringLiteral("sub"), QString()));
        QVERIFY(c.Connected());
    }

    // A missing file and a file of 4096 'x' bytes, which is not a database, must both give false
    // and leave the connection closed.
    void connectionFailuresGiveFalse() {
        Connection c;
        QVERIFY(!AbrirConexion(c, QStringLiteral("NoExiste"), QString(), QString()));
        QVERIFY(!c.Connected());
        QFile junk(QCoreApplication::applicationDirPath() + QStringLiteral("/Basura.db"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        QVERIFY(!AbrirConexion(c, QStringLiteral("Basura"), QString(), QString()));
        QVERIFY(!c.Connected());
    }

    void dialogAsDescribed() {
        QCOMPARE(PasswordDlg->windowTitle(),
                 QString::fromUtf8("Sistema de Gestión de Calidad, Identifíquese"));
        QCOMPARE(QApplication::focusWidget(), PasswordDlg->Password);
        QCOMPARE(PasswordDlg->Password->echoMode(), QLineEdit::Password);
        QVERIFY(PasswordDlg->BitBtn1->isDefault());
        QCOMPARE(PasswordDlg->Password->accessibleName(),
                 QString::fromUtf8("Ingrese la contraseña:"));
        // The users in the table's own order.
        QCOMPARE(PasswordDlg->DBLookupComboBox1->count(), 4);
        QCOMPARE(PasswordDlg->DBLookupComboBox1->itemText(1), QString::fromUtf8("Lucía"));
        QCOMPARE(PasswordDlg->DBLookupComboBox1->currentIndex(), -1);
        // Tab order: password, Cancelar, user list, Aceptar.
        QCOMPARE(PasswordDlg->Password->nextInFocusChain(), PasswordDlg->CancelBtn);
    }

    void refused_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("pass");
        QTest::newRow("wrong password") << "admin"
                                        << "nada";
        QTest::newRow("letter case counts") << "admin"
                                            << "ADMIN";
        QTest::newRow("leading part") << QString::fromUtf8("Lucía") << "Secreta";
        QTest::newRow("nobody chosen") << QString() << "admin";
    }
    // The table is first moved to record 1, so the nobody-chosen case can check that a refused
    // login leaves the user table where it was. The typed password stays in the field.
    void refused() {
        QFETCH(QString, user);
        QFETCH(QString, pass);
        boxes.clear();
        dm->Tusuarios.First();
        login(user, pass);
        QCOMPARE(boxes, QStringList{QStringLiteral("Acceso Denegado")});
        QVERIFY(PasswordDlg->isVisible());
        QVERIFY(!FPrincipal->isVisible());
        QCOMPARE(PasswordDlg->Password->text(), pass);
        if (user.isNull()) QCOMPARE(dm->Tusuarios.RecNo(), 1);
    }

    void emptyNameRowLetsNobodyChosenIn() {
        // A row with an empty name matches an empty choice; log out again
        // by showing the dialog for the next case.
        boxes.clear();
        login(QString(), QStringLiteral("vacio"));
        QVERIFY(boxes.isEmpty());
        QVERIFY(!PasswordDlg->isVisible());
        // After the login, the user table's current record is the row that matched.
        QCOMPARE(dm->Tusuarios.FieldByName(QStringLiteral("pass")).AsString(),
                 QStringLiteral("vacio"));
        FPrincipal->hide();
        PasswordDlg->show();
    }

    void sharedNameFindsTheMatchingPassword() {
        boxes.clear();
        // Both admin rows show under one name and the list picks the first, yet the login succeeds
        // by finding the row whose password matches.
        login(QStringLiteral("admin"), QStringLiteral("otra"));  // the list shows the first admin
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('|'))));
        QVERIFY(!PasswordDlg->isVisible());
        QVERIFY(FPrincipal->isVisible());
        // 3 is the ide of the added admin row whose password is 'otra'.
        QCOMPARE(dm->usuarioActual(), 3);
        // No failure has been reported anywhere in the run up to this point.
        QVERIFY(failures.isEmpty());
    }

    // The open list marks its current row with the highlight and its text
    // stays readable on it (the styled combo once drew it white on white).
    void openListShowsItsCurrentRow() {
        auto* combo = PasswordDlg->DBLookupComboBox1;
        combo->showPopup();
        QAbstractItemView* view = combo->view();
        QVERIFY(QTest::qWaitForWindowExposed(view->window()));
        // Row 1 is made current, and only that row's rectangle is grabbed for measuring.
        view->setCurrentIndex(view->model()->index(1, combo->modelColumn()));
        const QImage row = view->viewport()->grab(view->visualRect(view->currentIndex())).toImage();
        combo->hidePopup();
        const legible::Muestra m = legible::medir(row);
        // The list view shades the highlight slightly; the row must still
        // read as highlighted.
        const QColor h = qApp->palette().color(QPalette::Highlight);
        // Each colour channel may differ from the palette's highlight by less than 24.
        QVERIFY2(qAbs(m.fondo.red() - h.red()) < 24 && qAbs(m.fondo.green() - h.green()) < 24 &&
                     qAbs(m.fondo.blue() - h.blue()) < 24,
                 qPrintable(m.fondo.name()));
        QVERIFY2(m.marcas > 20, "no readable text on the current row");
    }

    // The windows and the data module are deleted in reverse order of creation.
    void cleanupTestCase() {
        delete FPrincipal;
        delete PasswordDlg;
        delete dm;
    }
};

// Shows real widgets, so it needs a full QApplication.
QTEST_MAIN(TstLogin)
#include "tst_login.moc"
