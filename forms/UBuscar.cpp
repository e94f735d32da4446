/*
 * Finds employees by part of the full name. The constructor starts `QBuscar` on a base statement
 * and shows it through `DSBuscar` in a read-only grid. Each edit of `txtNombre` closes the query,
 * swaps in a statement built from the typed text and reopens it, so the grid always shows the
 * matches for what is typed so far. The employee screen reopens `QBuscar` before each `exec()`.
 * When the result is 1 it locates the employee by the `ide` of the grid's current row.
 */
#include "UBuscar.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "DataGrid.h"
#include "Messages.h"
#include "PantallaComun.h"
#include "Sentencias.h"
#include "Udm.h"

using namespace kastrel;

// Stays null until assigned; the employee screen's Buscar button dereferences it, so it must be
// set before that button is used.
TFBuscar* FBuscar = nullptr;

TFBuscar::TFBuscar(QWidget* parent) : QDialog(parent), QBuscar(&dm->Conector) {
    setObjectName(QStringLiteral("FBuscar"));
    setWindowTitle(QStringLiteral("Buscar..."));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(661, 357);
    move(342, 219);
    // Gives the grid rows before anything is typed; a later keystroke replaces this statement.
    QBuscar.setSQL(sentenciaBaseBuscar());

    Label1 = etiqueta(this, "Label1", QStringLiteral("Buscar:"));
    Label1->setFont(QFont(QStringLiteral("Tahoma"), 12, QFont::Bold));
    txtNombre = editLibre(this, "txtNombre", Label1);

    JvDBUltimGrid1 = new DBGrid(this);
    JvDBUltimGrid1->setObjectName(QStringLiteral("JvDBUltimGrid1"));
    JvDBUltimGrid1->setAccessibleName(QStringLiteral("Empleados encontrados"));
    JvDBUltimGrid1->setDataSource(&DSBuscar);
    JvDBUltimGrid1->setReadOnly(true);
    // Tab leaves the grid for "Aceptar" instead of walking its cells.
    JvDBUltimGrid1->setTabKeyNavigation(false);
    // One line a row: no wrapping layout on each repaint while typing.
    JvDBUltimGrid1->setWordWrap(false);
    JvDBUltimGrid1->setColumns({{QStringLiteral("ide"), QStringLiteral("ID"), 30},
                                {QStringLiteral("NombreCom"), QStringLiteral("Empleado"), 220},
                                {QStringLiteral("Puesto"), QString(), 152},
                                {QStringLiteral("Area"), QString(), 250}});
    JvDBUltimGrid1->verticalHeader()->setDefaultSectionSize(17);
    JvDBUltimGrid1->horizontalHeader()->setFixedHeight(17);

    BitBtn1 = boton(this, "BitBtn1", QStringLiteral("Aceptar"), QStyle::SP_DialogOkButton);
    // Only result 1 makes the employee screen move to the chosen row.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(1); });
    BitBtn2 = boton(this, "BitBtn2", QStringLiteral("Cancelar"), QStyle::SP_DialogCancelButton);
    botonPorDefecto(this, BitBtn1);
    // Result 8 is not 1, so the caller leaves its current employee alone.
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(8); });

    auto* botones = new QHBoxLayout;
    botones->addWidget(BitBtn1);
    botones->addStretch();
    botones->addWidget(BitBtn2);
    auto* todo = new QVBoxLayout(this);
    todo->addWidget(Label1);
    todo->addWidget(txtNombre);
    todo->addWidget(JvDBUltimGrid1, 1);
    todo->addLayout(botones);

    // The three calls close a loop: grid, Aceptar, Cancelar, name field, then back to the grid.
    setTabOrder(JvDBUltimGrid1, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, txtNombre);
    sinEscape(this);

    connect(txtNombre, &QLineEdit::textChanged, this,
            [this] { guarded([this] { txtNombreChange(); }); });
}

// `Close` comes first so that the new statement takes effect on the following `Open`. Typing "ANA"
// runs three queries, one for each character, each replacing the last.
void TFBuscar::txtNombreChange() {
    QBuscar.Close();
    QBuscar.setSQL(sentenciaBuscar(txtNombre->text()));
    QBuscar.Open();
}

void TFBuscar::FormActivate() { txtNombre->setFocus(); }

void TFBuscar::reject() { done(2); }

// The name field takes focus each time the dialog is shown, so the user can type at once.
void TFBuscar::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormActivate();
}

void TFBuscar::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    // Returning to the dialog from another window puts the cursor back in the name field.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}
