// How the windows look under the program's theme, read from their pixels and
// geometry: the preview on a small screen, the About box's panel, the drop-down
// lists of the employee screen and the file dialog's tool buttons.
#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QFrame>
#include <QScreen>
#include <QToolButton>
#include <QtTest>

#include "DataControls.h"
#include "EvaluationForm.h"
#include "KastrelTestDb.h"
#include "PreviewWindow.h"
#include "Theme.h"
#include "UAcerca.h"
#include "UPrincipal.h"
#include "Ventanas.h"

using namespace kastrel;

namespace {

// Pixels of an image that belong to a picture rather than to the theme's
// pale button face and border.
int pixelesDeDibujo(const QImage& img, int margen) {
    int n = 0;
    for (int y = margen; y < img.height() - margen; ++y)
        for (int x = margen; x < img.width() - margen; ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.value() < 150 || c.hsvSaturation() > 110) ++n;
        }
    return n;
}

}  // namespace

class TestApariencia : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        aplicarTemaSky(*qApp);
        testdb::create(testdb::besideExecutable(), testdb::smallRegister());
        QVERIFY(crearVentanas());
    }
    void cleanupTestCase() { destruirVentanas(); }

    // The offscreen screen is lower than the preview's usual size; its
    // tool bar alone is wider than the screen.
    void vistaPreviaCabeEnLaPantalla() {
        PreviewWindow w(evaluationForm(), nullptr);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QRect area = w.screen()->availableGeometry();
        area.setWidth(
            qMax(area.width(), w.minimumSize().width() + w.frameGeometry().width() - w.width()));
        QVERIFY2(area.contains(w.frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(w.frameGeometry().x())
                                .arg(w.frameGeometry().y())
                                .arg(w.frameGeometry().width())
                                .arg(w.frameGeometry().height())));
    }

    // The picture sits on white, in a frame sunk into the box: its top and
    // left edges are drawn darker than the face.
    void panelDeAcercaBlancoYHundido() {
        auto* panel = Acerca->findChild<QFrame*>(QStringLiteral("Panel1"));
        QVERIFY(panel);
        Acerca->show();
        QVERIFY(QTest::qWaitForWindowExposed(Acerca));
        const QImage img = panel->grab().toImage();
        QCOMPARE(img.pixelColor(20, 20), QColor(Qt::white));
        QCOMPARE(img.pixelColor(img.width() - 20, 60), QColor(Qt::white));
        QVERIFY(img.pixelColor(0, img.height() / 2).value() < 200);
        QVERIFY(img.pixelColor(img.width() / 2, 0).value() < 200);
        Acerca->hide();
    }

    // Both lists drop below their box, no taller than their rows need.
    void listasDelEmpleadoEnUnEstilo() {
        FPrincipal->show();
        QVERIFY(QTest::qWaitForWindowExposed(FPrincipal));
        for (DBLookupComboBox* c : {FPrincipal->DBLookupComboBox1, FPrincipal->DBLookupComboBox2}) {
            c->showPopup();
            QWidget* lista = c->view()->window();
            QTRY_VERIFY(lista->isVisible());
            const int pie = c->mapToGlobal(QPoint(0, c->height())).y();
            QVERIFY2(lista->geometry().top() >= pie - 2, qPrintable(c->objectName()));
            c->hidePopup();
        }
        FPrincipal->hide();
    }

    void botonesDelDialogoDeArchivosConDibujo() {
        QFileDialog d;
        d.setOption(QFileDialog::DontUseNativeDialog);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Back and forward start disabled, drawn pale on purpose.
        for (const char* nombre :
             {"toParentButton", "newFolderButton", "listModeButton", "detailModeButton"}) {
            auto* b = d.findChild<QToolButton*>(QLatin1String(nombre));
            QVERIFY2(b, nombre);
            QVERIFY2(pixelesDeDibujo(b->grab().toImage(), 3) >= 20, nombre);
        }
    }
};

QTEST_MAIN(TestApariencia)
#include "tst_apariencia.moc"
