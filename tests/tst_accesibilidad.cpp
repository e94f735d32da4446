// Every control of every window has a name a screen reader can speak, as
// the accessibility bus reports it.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTextEdit>
#include <QtTest>

#include "KastrelTestDb.h"
#include "UAcerca.h"
#include "UBitacora.h"
#include "UBoard.h"
#include "UBuscar.h"
#include "UCatalogos.h"
#include "UElegir.h"
#include "UPrincipal.h"
#include "UReportes.h"
#include "Upass.h"
#include "Uusuarios.h"
#include "Ventanas.h"

class TstAccesibilidad : public QObject {
    Q_OBJECT

  private slots:
    // Builds the database beside the executable, then every window. The rows below read the global
    // window pointers that crearVentanas sets, and QtTest runs initTestCase before any _data
    // function.
    void initTestCase() {
        testdb::create(testdb::besideExecutable(), testdb::smallRegister());
        QVERIFY(crearVentanas());
    }

    void everyControlIsNamed_data() {
        QTest::addColumn<QWidget*>("window");
        QTest::newRow("login") << static_cast<QWidget*>(PasswordDlg);
        QTest::newRow("empleados") << static_cast<QWidget*>(FPrincipal);
        QTest::newRow("emitir") << static_cast<QWidget*>(Form1);
        QTest::newRow("catalogos") << static_cast<QWidget*>(FCatalogos);
        QTest::newRow("usuarios") << static_cast<QWidget*>(FUsuarios);
        QTest::newRow("bitacora") << static_cast<QWidget*>(FBitacora);
        QTest::newRow("elegir") << static_cast<QWidget*>(FElegir);
        QTest::newRow("acerca") << static_cast<QWidget*>(Acerca);
        QTest::newRow("buscar") << static_cast<QWidget*>(FBuscar);
        QTest::newRow("juego") << static_cast<QWidget*>(GameBoard);
    }
    void everyControlIsNamed() {
        QFETCH(QWidget*, window);
        // The catalog window is prepared first, so the walk sees it as prepararAreas leaves it.
        if (window == FCatalogos) FCatalogos->prepararAreas();
        QStringList unnamed;
        // findChildren searches the whole tree, so controls nested inside panels are reached too.
        for (QWidget* w : window->findChildren<QWidget*>()) {
            const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                                 qobject_cast<QComboBox*>(w) || qobject_cast<QTextEdit*>(w) ||
                                 qobject_cast<QDateTimeEdit*>(w) ||
                                 qobject_cast<QAbstractItemView*>(w);
            // Parts of a composite control (a combo's own line edit, a
            // view's viewport) speak through their owner.
            bool part = false;
            // Walks up to the window but not including it. A combo box's own line edit, for
            // instance, has the combo as an ancestor and is skipped.
            for (QWidget* up = w->parentWidget(); up && up != window; up = up->parentWidget())
                part = part || qobject_cast<QComboBox*>(up) ||
                       qobject_cast<QAbstractItemView*>(up) || qobject_cast<QDateTimeEdit*>(up);
            if (!control || part || w->objectName().startsWith(QLatin1String("qt_"))) continue;
            // The name is read through the accessibility interface, as a screen reader gets it. A
            // name made only of spaces counts as none.
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            if (!a || a->text(QAccessible::Name).trimmed().isEmpty())
                unnamed << QStringLiteral("%1 (%2)").arg(
                    w->objectName(), QString::fromLatin1(w->metaObject()->className()));
        }
        // All unnamed controls are gathered first, so one failure lists each of them by object
        // name and class.
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    }

    // Pairs with crearVentanas in initTestCase.
    void cleanupTestCase() { destruirVentanas(); }
};

QTEST_MAIN(TstAccesibilidad)
#include "tst_accesibilidad.moc"
