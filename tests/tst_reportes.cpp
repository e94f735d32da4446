// The issue screen: the rows each filter returns, the message for a missing
// area, "Ir al registro actual", the reset on closing and the export.
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "DataControls.h"
#include "KastrelTestDb.h"
#include "Messages.h"
#include "Modales.h"
#include "UElegir.h"
#include "UPrincipal.h"
#include "UReportes.h"
#include "Udm.h"
#include "Upass.h"
#include "Ventanas.h"
#include "XlsxReadBack.h"

using namespace kastrel;
using testdb::ides;

// Tests for the issue screen Form1 on the candidatos fixture; failures collects reported errors,
// and dir holds the exported files for the whole run.
class TstReportes : public QObject {
    Q_OBJECT
    QStringList failures;
    QTemporaryDir dir;

    // Counts ticked employees straight from the database.
    int marked() {
        Query q(&dm->Conector);
        q.setSQL(QStringLiteral("SELECT COUNT(*) AS n FROM Empleados WHERE Elegido"));
        q.Open();
        return int(q.FieldByName(QStringLiteral("n")).AsInteger());
    }

    void chooseArea(const QVariant& key) {
        // Selects an area by the key held in its UserRole data; a null key sets index -1, which
        // leaves no area chosen.
        const int i = key.isNull() ? -1 : Form1->LCBDireccion->findData(key, Qt::UserRole);
        Form1->LCBDireccion->setCurrentIndex(i);
    }

    // Sets every filter control and presses "Buscar".
    void search(bool porDireccion, bool porNombre, bool jefes, const QString& apaterno,
                const QString& tipo = QStringLiteral("SERVICIOS")) {
        // Area 7 is chosen before every search, so the area tick filters by it.
        chooseArea(7);
        Form1->CBDireccion->setChecked(porDireccion);
        Form1->CBNombre->setChecked(porNombre);
        // All three name boxes are emptied, then only the first surname is typed, with keystrokes
        // as a user would.
        Form1->ENombre->clear();
        Form1->EAPaterno->clear();
        Form1->EAMaterno->clear();
        QTest::keyClicks(Form1->EAPaterno, apaterno);
        Form1->CBTipoPuesto->setCurrentText(tipo);
        // A real click, and only when the state differs, so whatever is connected to the click
        // runs just as it does for a user.
        if (Form1->CBJefes->isChecked() != jefes) QTest::mouseClick(Form1->CBJefes, Qt::LeftButton);
        QTest::mouseClick(Form1->BitBtn2, Qt::LeftButton);
    }

    // Types a name into the save dialog and presses its Save button.
    static void typeFileName(QFileDialog* d, const QString& name) {
        // Without fileNameEdit the dialog stays open, and the caller rejects it.
        auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!edit) return;
        edit->setText(name);
        static_cast<QDialog*>(d)->accept();
    }

    // Ticks rows straight in the database; where is appended to the statement as given.
    void marcar(const QString& where) {
        dm->Conector.execNative(QStringLiteral("UPDATE Empleados SET Elegido = 1 WHERE ") + where);
    }

  private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        setFailureReporter([this](const QString& t) { failures << t; });
        testdb::create(testdb::besideExecutable(),
                       testdb::fixture(QStringLiteral("candidatos.sql")));
        QVERIFY(crearVentanas());
        // The main screen's employee table must be open for goToCurrentRecord to move it.
        if (!FPrincipal->TEmpleados.Active()) FPrincipal->TEmpleados.Open();
    }

    void init() { failures.clear(); }

    // The screen as built, before any search: the query holds the initial statement but is closed.
    void screenAsDescribed() {
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Emitir Documento"));
        QCOMPARE(Form1->QConsultas.SQL(), sentenciaInicialCandidatos());
        QVERIFY(!Form1->QConsultas.Active());
        QCOMPARE(&Form1->frxDBDataset1(), static_cast<DataSet*>(&Form1->QConsultas));
        QCOMPARE(Form1->CBTipoPuesto->currentText(), QStringLiteral("SERVICIOS"));
        QCOMPARE(Form1->CBPeriodo->currentText(), QStringLiteral("Primero"));
        QCOMPARE(Form1->CBMesesJefe->currentText(), QStringLiteral("MARZO"));
        QCOMPARE(Form1->CBAnio->count(), 17);
        QCOMPARE(Form1->CBAnio->itemText(16), QStringLiteral("2028"));
        QVERIFY(Form1->BitBtn3->isDefault());
        // Three areas are listed and none is chosen at first.
        QCOMPARE(Form1->LCBDireccion->count(), 3);
        QVERIFY(Form1->LCBDireccion->keyValue().isNull());
        QCOMPARE(Form1->SpeedButton2->toolTip(), QStringLiteral("Exportar a Excel"));
        QCOMPARE(Form1->SpeedButton3->accessibleName(), QStringLiteral("Formato en blanco"));
        // Tab order begins with "Emitir Cédulas" and the area box.
        QCOMPARE(Form1->BitBtn1->nextInFocusChain(), static_cast<QWidget*>(Form1->LCBDireccion));
        QCOMPARE(Form1->EAMaterno->nextInFocusChain(), static_cast<QWidget*>(Form1->BitBtn2));
        Form1->show();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        // Showing the screen puts focus on BitBtn1.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form1->BitBtn1));
        Form1->hide();
    }

    // Every combination of the three ticks and the two worked examples, on a
    // fixture where Spanish order differs from byte order.
    void rowsOfEachFilter_data() {
        QTest::addColumn<bool>("dir");
        QTest::addColumn<bool>("nombre");
        QTest::addColumn<bool>("jefes");
        QTest::addColumn<QString>("apaterno");
        QTest::addColumn<QString>("tipo");
        // rows lists the expected ide values in order. With no ticks and SERVICIOS there are six,
        // [9, 6, 1, 7, 3, 4]; the area tick keeps those in area 7, [9, 6, 1, 3]; with jefes the
        // type is ignored, so NADA still returns [5, 2].
        QTest::addColumn<QList<int>>("rows");
        const QString s = QStringLiteral("SERVICIOS");
        QTest::newRow("sin marcas")
            << false << false << false << "" << s << QList<int>{9, 6, 1, 7, 3, 4};
        QTest::newRow("dirección") << true << false << false << "" << s << QList<int>{9, 6, 1, 3};
        // '%%' leaves out ÑÚÑEZ, who has no second surname.
        QTest::newRow("nombre") << false << true << false << "" << s << QList<int>{9, 6, 1, 7, 4};
        QTest::newRow("dirección y nombre")
            << true << true << false << "" << s << QList<int>{9, 6, 1};
        QTest::newRow("jefes (ejemplo 1)") << false << false << true << "" << s << QList<int>{5, 2};
        QTest::newRow("dirección y jefes") << true << false << true << "" << s << QList<int>{5};
        QTest::newRow("nombre y jefes") << false << true << true << "" << s << QList<int>{5, 2};
        QTest::newRow("las tres") << true << true << true << "" << s << QList<int>{5};
        QTest::newRow("ejemplo 2: GAR tecleado en minúsculas")
            << true << true << false << "gar" << s << QList<int>{9, 6};
        QTest::newRow("tipo ignorado con jefes") << false << false << true << ""
                                                 << "NADA" << QList<int>{5, 2};
        QTest::newRow("administrativos, nunca jefes") << false << false << false << ""
                                                      << "ADMINISTRATIVO" << QList<int>{8, 10};
        QTest::newRow("JEFE DE DEPARTAMENTO como tipo") << false << false << false << ""
                                                        << "JEFE DE DEPARTAMENTO" << QList<int>{};
        // A quote is matched as plain text: o'b finds ide 10 and X'Y finds nothing.
        QTest::newRow("comilla en el apellido") << false << true << false << "o'b"
                                                << "ADMINISTRATIVO" << QList<int>{10};
        QTest::newRow("comilla en el tipo") << false << false << false << ""
                                            << "X'Y" << QList<int>{};
    }
    void rowsOfEachFilter() {
        QFETCH(bool, dir);
        QFETCH(bool, nombre);
        QFETCH(bool, jefes);
        QFETCH(QString, apaterno);
        QFETCH(QString, tipo);
        QFETCH(QList<int>, rows);
        // A search must report no failure, show the typed surname in upper case, use the statement
        // built from the screen's filter and return the rows in order.
        search(dir, nombre, jefes, apaterno, tipo);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
        QCOMPARE(Form1->EAPaterno->text(), apaterno.toUpper());
        QCOMPARE(Form1->QConsultas.SQL(), sentenciaBusquedaCandidatos(Form1->filtro()));
        QCOMPARE(ides(Form1->QConsultas), rows);
    }

    // The computed columns, and the initial statement giving services staff
    // the same post group as a search does.
    void columnsOfTheList() {
        Form1->QConsultas.setSQL(sentenciaInicialCandidatos());
        Form1->QConsultas.Open();
        QStringList names;
        for (int f = 0; f < Form1->QConsultas.FieldCount(); ++f)
            names << Form1->QConsultas.fieldDef(f).name;
        QCOMPARE(names, columnasCandidatos());
        QCOMPARE(Form1->QConsultas.RecordCount(), 10);
        // Moves to the row with the given ide and reads a column; a missing row yields the text
        // "(sin fila)", so the comparison fails visibly.
        auto at = [](int ide, const char* column) {
            if (!Form1->QConsultas.Locate(QStringLiteral("ide"), ide))
                return QVariant("(sin fila)");
            return Form1->QConsultas.FieldByName(QString::fromLatin1(column)).Value();
        };
        QCOMPARE(at(1, "TipoPuesto").toString(), QStringLiteral("GRUPO DE SERVICIOS"));
        QCOMPARE(at(2, "TipoPuesto").toString(), QStringLiteral("JEFE DE DEPARTAMENTO"));
        QCOMPARE(at(2, "Dependencia").toString(), QStringLiteral(" "));
        // Area missing from the catalogue.
        QCOMPARE(at(4, "Dependencia").toString(), QStringLiteral("ZEB ESTATAL"));
        QVERIFY(at(4, "Area").isNull());
        QCOMPARE(at(8, "TipoPuesto").toString(), QStringLiteral("GRUPO ADMINISTRATIVO"));
    }

    void areaNotChosen() {
        // A valid search first gives a known statement and rows to compare against.
        search(false, false, true, QString());
        const QString before = Form1->QConsultas.SQL();
        chooseArea(QVariant());
        Form1->CBDireccion->setChecked(true);
        QString shown;
        // Searching with the area tick on but no area shows a message box; its text is kept and
        // the box closed.
        QVERIFY(modales::siguiente([] { QTest::mouseClick(Form1->BitBtn2, Qt::LeftButton); },
                                   [&](QWidget* w) {
                                       auto* box = qobject_cast<QMessageBox*>(w);
                                       if (box) shown = box->text();
                                       w->close();
                                   }));
        QCOMPARE(shown, QStringLiteral("Debe elegir una dirección"));
        // The refused search changes neither the statement nor the rows.
        QCOMPARE(Form1->QConsultas.SQL(), before);
        QCOMPARE(ides(Form1->QConsultas), QList<int>({5, 2}));
        // The tick is undone so later tests start without it.
        Form1->CBDireccion->setChecked(false);
    }

    // The employee screen reopens the areas before each opening.
    void areaChoiceSurvivesReopen() {
        // Area 9 stays chosen after its table is closed and reopened.
        chooseArea(9);
        Form1->TAreas.Close();
        Form1->TAreas.Open();
        QCOMPARE(Form1->LCBDireccion->keyValue().toInt(), 9);
        QCOMPARE(Form1->LCBDireccion->currentText(), QStringLiteral("DIRECCIÓN JURÍDICA"));
    }

    void jefesSwapsPeriodForMonth() {
        // The jefes tick hides the period box and shows the month box with its own label, and a
        // second click reverses it.
        search(false, false, true, QString());
        QVERIFY(Form1->CBPeriodo->isHidden());
        QVERIFY(!Form1->CBMesesJefe->isHidden());
        QCOMPARE(Form1->Label1->text(), QStringLiteral("Mes: "));
        QTest::mouseClick(Form1->CBJefes, Qt::LeftButton);
        QVERIFY(!Form1->CBPeriodo->isHidden());
        QVERIFY(Form1->CBMesesJefe->isHidden());
        QCOMPARE(Form1->Label1->text(), QStringLiteral("Período:"));
    }

    void goToCurrentRecord() {
        search(false, false, false, QString());
        // RecNo counts from 1, so record 4 of [9, 6, 1, 7, 3, 4] is ide 7.
        Form1->QConsultas.setRecNo(4);  // NUÑEZ
        // The employee table starts at its first row so the move can be seen.
        FPrincipal->TEmpleados.First();
        Form1->show();
        QTest::mouseClick(Form1->BitBtn3, Qt::LeftButton);
        QVERIFY(failures.isEmpty());
        QVERIFY(!Form1->isVisible());
        // BitBtn3 hides the screen and moves the employee table to ide 7.
        QCOMPARE(FPrincipal->TEmpleados.FieldByName(QStringLiteral("ide")).AsInteger(), 7);
        QCOMPARE(FPrincipal->TEmpleados.FieldByName(QStringLiteral("Apaterno")).AsString(),
                 QStringLiteral("NUÑEZ"));

        // An empty list: nothing found, the employee stays, the screen closes.
        search(false, true, false, QStringLiteral("ZZZ"));
        // No surname matches ZZZ, so the list is empty.
        Form1->show();
        QApplication::setActiveWindow(Form1);
        Form1->ENombre->setFocus();                       // after "Buscar" had it
        QTest::keyClick(Form1->ENombre, Qt::Key_Return);  // Enter presses this button
        QVERIFY(!Form1->isVisible());
        // Still ide 7: an empty list moves nothing.
        QCOMPARE(FPrincipal->TEmpleados.FieldByName(QStringLiteral("ide")).AsInteger(), 7);

        // A list never opened: the data layer's error, and the screen stays.
        Form1->QConsultas.Close();
        // With the query closed, the press reports one failure and the screen stays open.
        Form1->show();
        QTest::mouseClick(Form1->BitBtn3, Qt::LeftButton);
        QCOMPARE(failures.size(), 1);
        QVERIFY(Form1->isVisible());
        Form1->hide();
    }

    void everyClosingClearsTheMarks_data() {
        QTest::addColumn<QString>("route");
        QTest::newRow("Salir") << "salir";
        QTest::newRow("Esc") << "esc";
        QTest::newRow("cerrar la ventana") << "close";
        QTest::newRow("Ir al registro actual") << "ir";
    }
    void everyClosingClearsTheMarks() {
        QFETCH(QString, route);
        search(false, false, false, QString());
        // Four employees are ticked straight in the database, and each way of closing must untick
        // all of them.
        marcar(QStringLiteral("ide IN (1, 3, 5, 8)"));
        QCOMPARE(marked(), 4);
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        if (route == QLatin1String("salir")) QTest::mouseClick(Form1->BitBtn4, Qt::LeftButton);
        if (route == QLatin1String("esc")) QTest::keyClick(Form1, Qt::Key_Escape);
        if (route == QLatin1String("close")) Form1->close();
        if (route == QLatin1String("ir")) QTest::mouseClick(Form1->BitBtn3, Qt::LeftButton);
        QVERIFY(!Form1->isVisible());
        QCOMPARE(marked(), 0);
        QVERIFY(failures.isEmpty());
    }

    // Choosing a file in the save dialog as a user would.
    void exportFromTheScreen() {
        search(false, false, false, QString());
        // The current row, 3, must be unchanged after exporting.
        Form1->QConsultas.setRecNo(3);
        const QString target = dir.filePath(QStringLiteral("candidatos"));
        QStringList filters;
        // Clicks the export button and handles the next window: for a file dialog it records the
        // filters and, if asked, the offered file, then types name and saves, rejecting the dialog
        // if it is still open; any other window is closed.
        auto save = [&](const QString& name, QString* offered = nullptr) {
            return modales::siguiente(
                [] { QTest::mouseClick(Form1->SpeedButton2, Qt::LeftButton); },
                [&](QWidget* w) {
                    auto* d = qobject_cast<QFileDialog*>(w);
                    if (!d) return w->close();
                    filters = d->nameFilters();
                    if (offered) *offered = d->selectedFiles().value(0);
                    typeFileName(d, name);
                    if (d->isVisible()) d->reject();
                    return true;
                });
        };
        // The name has no extension, and the file appears with .xlsx added.
        QVERIFY(save(target));
        QCOMPARE(filters, QStringList{QStringLiteral("Documento de Excel (*.xlsx)")});
        QCOMPARE(Form1->QConsultas.RecNo(), 3);
        const auto rows = xlsxread::sheetRows(target + QStringLiteral(".xlsx"));
        // The header plus the six rows of the search.
        QCOMPARE(rows.size(), 7);
        for (int c = 0; c < 12; ++c)
            QCOMPARE(xlsxread::cellAt(rows[0], c).text, columnasCandidatos().at(c));
        const auto first = rows[1];  // GARCÍA ANAYA
        // In the sheet format an absent cell type marks a number, and "b" marks a boolean.
        QCOMPARE(xlsxread::cellAt(first, 0).type, QString());
        QCOMPARE(xlsxread::cellAt(first, 0).text, QStringLiteral("9"));
        QCOMPARE(xlsxread::cellAt(first, 2).text, QStringLiteral("GARCÍA"));
        QCOMPARE(xlsxread::cellAt(first, 10).type, QStringLiteral("b"));
        QCOMPARE(xlsxread::cellAt(first, 11).type, QStringLiteral("b"));
        // No cell is written for a null second surname, so its ref is empty.
        QCOMPARE(xlsxread::cellAt(rows[5], 3).ref, QString());  // ÑÚÑEZ: no second surname

        // Again: the last name is offered and the file replaced without a question.
        search(false, true, false, QStringLiteral("ZZZ"));
        // This time an empty list is exported over the same file.
        QString offered;
        QVERIFY(save(target + QStringLiteral(".xlsx"), &offered));
        QCOMPARE(offered, target + QStringLiteral(".xlsx"));
        // Only the header remains, and no second file was made.
        QCOMPARE(xlsxread::sheetRows(target + QStringLiteral(".xlsx")).size(), 1);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    }

    void exportFailuresAreShown() {
        // No list yet: said so, no dialog.
        Form1->QConsultas.Close();
        // With the query closed the button only reports it; modales::cerrar closes that box and
        // its text is read.
        const QString shown =
            modales::siguiente([] { QTest::mouseClick(Form1->SpeedButton2, Qt::LeftButton); },
                               modales::cerrar)
                .texto;
        QVERIFY2(shown.startsWith(QStringLiteral("No hay lista")), qPrintable(shown));

        // A folder where the file should go: the writer's message, through
        // the general error handler.
        search(false, false, true, QString());
        // A folder named like the target file blocks writing it.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("carpeta.xlsx")));
        QVERIFY(modales::siguiente([] { QTest::mouseClick(Form1->SpeedButton2, Qt::LeftButton); },
                                   [&](QWidget* w) {
                                       auto* d = qobject_cast<QFileDialog*>(w);
                                       if (!d) return w->close();
                                       d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                                           ->setText(dir.filePath(QStringLiteral("carpeta.xlsx")));
                                       // The qualified call skips QFileDialog's own accept
                                       // handling, so the folder name is taken as typed.
                                       d->QDialog::done(QDialog::Accepted);
                                       return true;
                                   }));
        // Exactly one failure, the writer's, and the folder stays empty.
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures[0].startsWith(QStringLiteral("No se pudo guardar")),
                 qPrintable(failures[0]));
        QVERIFY(QDir(dir.filePath(QStringLiteral("carpeta.xlsx"))).isEmpty());
    }

    void cleanupTestCase() { destruirVentanas(); }
};

QTEST_MAIN(TstReportes)
#include "tst_reportes.moc"
