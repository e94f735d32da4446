/*
 * Edits either the areas catalogue or the positions catalogue through one table, `Tcomodin`, shown
 * in a read-only grid and edited through the fields above it. `prepararAreas` and
 * `prepararPuestos` close the table, point it at the other catalogue, rebind and relabel the
 * fields, reopen it and size the columns. Navigation-bar clicks go to `NavegarTabla`. When the
 * data source enters Edit state, for example when the user types into a field, this is handled as
 * if the bar's Editar button had been pressed.
 */
#include "UCatalogos.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "DataControls.h"
#include "DataGrid.h"
#include "Listas.h"
#include "Messages.h"
#include "NavBar.h"
#include "PantallaComun.h"
#include "Uconexion.h"
#include "Udm.h"

using namespace kastrel;

TFCatalogos* FCatalogos = nullptr;

TFCatalogos::TFCatalogos(QWidget* parent)
    : QDialog(parent), Tcomodin(&dm->Conector, QStringLiteral("CatAreas")) {
    setObjectName(QStringLiteral("FCatalogos"));
    setWindowTitle(QStringLiteral("Catálogos"));
    resize(704, 351);

    Panel1 = new NavBar(this);
    Label1 = etiqueta(this, "Label1", QStringLiteral("Area:"));
    DBEdit1 = editDatos(this, "DBEdit1", Label1);
    Label2 = etiqueta(this, "Label2", QStringLiteral("Encargado:"));
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    DBEdit2 = editDatos(this, "DBEdit2", Label2);
    DBComboBox1 = new DBComboBox(this);
    DBComboBox1->setObjectName(QStringLiteral("DBComboBox1"));
    // The type list is used only for positions; it stays hidden until `prepararPuestos` shows it.
    DBComboBox1->addItems(tiposPuesto());
    DBComboBox1->setUpperCase(true);
    DBComboBox1->setAccessibleName(QStringLiteral("Tipo"));
    DBComboBox1->hide();
    Label3 = etiqueta(this, "Label3", QStringLiteral("Puesto:"));
    DBEdit3 = editDatos(this, "DBEdit3", Label3);
    for (DBEdit* e : {DBEdit1, DBEdit2, DBEdit3}) e->setUpperCase(true);
    DBEdit1->setDataSource(&DSComodin, QStringLiteral("Area"));
    DBEdit2->setDataSource(&DSComodin, QStringLiteral("Encargado"));
    DBEdit3->setDataSource(&DSComodin, QStringLiteral("PuestoEnc"));

    DBGrid1 = new DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("Catálogo"));
    DBGrid1->setDataSource(&DSComodin);
    DBGrid1->setReadOnly(true);

    BitBtn1 = boton(this, "BitBtn1", QStringLiteral("&Salir"), QStyle::SP_DialogCloseButton);
    alPulsar(BitBtn1, this, &TFCatalogos::BitBtn1Click);

    auto* campos = new QGridLayout;
    campos->addWidget(Label1, 0, 0);
    campos->addWidget(DBEdit1, 0, 1, 1, 3);
    campos->addWidget(Label2, 1, 0);
    campos->addWidget(DBEdit2, 1, 1, 1, 3);
    // The combo and `DBEdit2` share one grid cell; each `preparar` method shows exactly one of
    // them.
    campos->addWidget(DBComboBox1, 1, 1, 1, 3);
    campos->addWidget(Label3, 2, 0);
    campos->addWidget(DBEdit3, 2, 1, 1, 3);
    campos->setColumnStretch(1, 1);
    auto* pie = new QHBoxLayout;
    pie->addStretch();
    pie->addWidget(BitBtn1);
    auto* todo = new QVBoxLayout(this);
    todo->setContentsMargins(0, 0, 8, 8);
    todo->addWidget(Panel1);
    auto* cuerpo = new QVBoxLayout;
    cuerpo->setContentsMargins(8, 4, 0, 0);
    cuerpo->addLayout(campos);
    cuerpo->addWidget(DBGrid1, 1);
    cuerpo->addLayout(pie);
    todo->addLayout(cuerpo, 1);

    sinEscape(this);
    Panel1->setClickHandler([this](QToolButton* b) { btnPrimeroClick(b); });
    // Routes state changes to `DSComodinStateChange`, which handles typing that begins an edit.
    DSComodin.OnStateChange = [this] { DSComodinStateChange(); };
}

void TFCatalogos::rotular(QLabel* label, const QString& caption) {
    label->setText(caption);
    // A hidden box keeps the name it last had.
    if (QWidget* box = label->buddy(); box && !caption.isEmpty()) box->setAccessibleName(caption);
}

// Every control gets its column while the table is closed, and the table
// opens only once all of them have one.
void TFCatalogos::prepararAreas() {
    // The areas layout shows all three text fields.
    Label2->show();
    Label3->show();
    DBEdit2->show();
    DBEdit3->show();
    Tcomodin.Close();
    DBComboBox1->hide();
    // The combo is hidden and left without a field before the table switches to CatAreas.
    DBComboBox1->setDataSource(&DSComodin, QString());
    Tcomodin.setTableName(QStringLiteral("CatAreas"));
    rotular(Label1, QStringLiteral("Área"));
    DBEdit1->setDataSource(&DSComodin, QStringLiteral("Area"));
    // `prepararPuestos` points the label at the combo; this line points it back at the field that
    // is visible for areas.
    Label2->setBuddy(DBEdit2);
    rotular(Label2, QStringLiteral("Encargado"));
    DBEdit2->setDataSource(&DSComodin, QStringLiteral("Encargado"));
    rotular(Label3, QStringLiteral("Puesto"));
    DBEdit3->setDataSource(&DSComodin, QStringLiteral("PuestoEnc"));
    Tcomodin.Open();
    ajustarColumnas();
}

void TFCatalogos::prepararPuestos() {
    Label2->show();
    // The positions layout uses one text field for Puesto and the combo for Tipo. `DBEdit2` and
    // `DBEdit3` are hidden and given empty field names.
    Label3->hide();
    DBEdit2->hide();
    DBComboBox1->show();
    DBEdit3->hide();
    Tcomodin.Close();
    Tcomodin.setTableName(QStringLiteral("CatPuestos"));
    rotular(Label1, QStringLiteral("Puesto"));
    DBEdit1->setDataSource(&DSComodin, QStringLiteral("Puesto"));
    DBEdit2->setDataSource(&DSComodin, QString());
    Label2->setBuddy(DBComboBox1);
    rotular(Label2, QStringLiteral("Tipo"));
    DBComboBox1->setDataSource(&DSComodin, QStringLiteral("Tipo"));
    // With an empty caption, `rotular` keeps the hidden field's accessible name.
    rotular(Label3, QString());
    DBEdit3->setDataSource(&DSComodin, QString());
    Tcomodin.Open();
    ajustarColumnas();
}

// A catalogue is a few dozen rows: each column as wide as its longest name,
// within reason.
void TFCatalogos::ajustarColumnas() {
    // Each column width is clamped to between 40 and 320 pixels after an 8-pixel margin is added.
    // For example, a content width of 25 gives 40, 300 gives 308, and 400 gives 320.
    DBGrid1->resizeColumnsToContents();
    for (int c = 0; c < DBGrid1->model()->columnCount(); ++c)
        DBGrid1->setColumnWidth(c, qBound(40, DBGrid1->columnWidth(c) + 8, 320));
}

// The sender tells `NavegarTabla` which bar button was pressed; the bar is passed so that its
// buttons can be updated too.
void TFCatalogos::btnPrimeroClick(QToolButton* Sender) { NavegarTabla(Sender, Tcomodin, *Panel1); }

void TFCatalogos::DSComodinStateChange() {
    // Only Edit state is redirected; Insert is left to the bar's own button.
    if (Tcomodin.State() == DataSetState::Edit) btnPrimeroClick(Panel1->BtnEditar);
}

void TFCatalogos::BitBtn1Click() { close(); }
