/*
 * Maintains the user accounts through a table of its own on the data module's connection, which
 * the grid and the bound edit boxes show. Scrolling copies the stored password into the unbound
 * confirmation box. Before a post, the password box must match that confirmation box or the post
 * is stopped. Entering edit state, and every navigation-bar click, goes through NavegarTabla.
 */
#include "Uusuarios.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "DataControls.h"
#include "DataGrid.h"
#include "Messages.h"
#include "NavBar.h"
#include "PantallaComun.h"
#include "UBitacora.h"
#include "Uconexion.h"
#include "Udm.h"

using namespace kastrel;

// Created by crearPantallas, freed by destruirVentanas.
TFUsuarios* FUsuarios = nullptr;

TFUsuarios::TFUsuarios(QWidget* parent)
    : QDialog(parent), TUsuarios(&dm->Conector, QStringLiteral("Usuarios")) {
    setObjectName(QStringLiteral("FUsuarios"));
    setWindowTitle(QStringLiteral("Control de Usuarios del Sistema"));
    resize(759, 438);

    Panel1 = new NavBar(this);
    Label1 = etiqueta(this, "Label1", QStringLiteral("Usuario:"));
    DBEdit2 = editDatos(this, "DBEdit2", Label1);
    DBEdit2->setDataSource(&DSUsuarios, QStringLiteral("Usuario"));
    Label2 = etiqueta(this, "Label2", QStringLiteral("Contraseña:"));
    DBEdit1 = editDatos(this, "DBEdit1", Label2);
    DBEdit1->setEchoMode(QLineEdit::Password);
    DBEdit1->setDataSource(&DSUsuarios, QStringLiteral("pass"));
    Label3 = etiqueta(this, "Label3", QStringLiteral("Repita Contraseña:"));
    Edit1 = editLibre(this, "Edit1", Label3);
    Edit1->setEchoMode(QLineEdit::Password);

    DBGrid1 = new DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("Usuarios"));
    DBGrid1->setDataSource(&DSUsuarios);
    // The grid only selects a row; changes are typed into the boxes above it.
    DBGrid1->setReadOnly(true);
    DBGrid1->setColumns(
        {{QStringLiteral("ide"), QString(), -1}, {QStringLiteral("Usuario"), QString(), 318}});

    BitBtn1 = boton(this, "BitBtn1", QStringLiteral("Salir"), QStyle::SP_DialogCloseButton);
    alPulsar(BitBtn1, this, &TFUsuarios::BitBtn1Click);
    BitBtn2 = boton(this, "BitBtn2", QStringLiteral("Revisar Historial"),
                    QStyle::SP_FileDialogDetailedView);
    alPulsar(BitBtn2, this, &TFUsuarios::BitBtn2Click);

    auto* campos = new QGridLayout;
    campos->addWidget(Label1, 0, 0);
    campos->addWidget(DBEdit2, 0, 1);
    campos->addWidget(Label2, 1, 0);
    campos->addWidget(DBEdit1, 1, 1);
    campos->addWidget(Label3, 2, 0);
    campos->addWidget(Edit1, 2, 1);
    campos->setColumnStretch(2, 1);
    campos->setColumnMinimumWidth(1, 260);
    auto* pie = new QHBoxLayout;
    pie->addWidget(BitBtn1);
    pie->addStretch();
    pie->addWidget(BitBtn2);
    auto* cuerpo = new QVBoxLayout;
    cuerpo->setContentsMargins(8, 4, 8, 8);
    cuerpo->addLayout(campos);
    cuerpo->addWidget(DBGrid1, 1);
    cuerpo->addLayout(pie);
    auto* todo = new QVBoxLayout(this);
    todo->setContentsMargins(0, 0, 0, 0);
    todo->addWidget(Panel1);
    todo->addLayout(cuerpo, 1);

    // The cursor stands in the confirmation box when the screen first shows.
    QWidget* orden[] = {Edit1, DBEdit1, DBEdit2, DBGrid1, BitBtn1, BitBtn2, Panel1->btnPrimero};
    // Each widget is chained to the next, so the seven entries give six setTabOrder calls, ending
    // at the navigation bar's first button.
    for (size_t i = 0; i + 1 < std::size(orden); ++i) setTabOrder(orden[i], orden[i + 1]);
    Edit1->setFocus();
    sinEscape(this);

    // The hooks are set before FormCreate opens the table, so they are already in place when it
    // opens.
    TUsuarios.AfterScroll = [this](DataSet& ds) { TUsuariosAfterScroll(ds); };
    TUsuarios.BeforePost = [this](DataSet& ds) { TUsuariosBeforePost(ds); };
    Panel1->setClickHandler([this](QToolButton* b) { btnPrimeroClick(b); });
    DSUsuarios.OnStateChange = [this] { DSUsuariosStateChange(); };
    guarded([this] { FormCreate(); });
}

void TFUsuarios::FormCreate() { TUsuarios.Open(); }

// While browsing, the confirmation holds the stored password, so a row whose
// password is not touched saves without retyping it.
void TFUsuarios::TUsuariosAfterScroll(DataSet& DataSet) {
    // While editing or inserting, Edit1 holds what the user typed, so it is left untouched.
    if (DataSet.State() == DataSetState::Edit || DataSet.State() == DataSetState::Insert) return;
    Edit1->setText(DataSet.FieldByName(QStringLiteral("pass")).AsString());
}

void TFUsuarios::TUsuariosBeforePost(DataSet&) {
    // Both boxes hold the stored password after scrolling, so an unchanged row passes. Changing
    // only the password box makes the texts differ and stops the post.
    if (DBEdit1->text() == Edit1->text()) return;
    showError(QStringLiteral("La contraseña no es la misma"));
    // Abort leaves the hook by a throw, so the post does not go ahead.
    throw Abort{};
}

void TFUsuarios::btnPrimeroClick(QToolButton* Sender) { NavegarTabla(Sender, TUsuarios, *Panel1); }

void TFUsuarios::DSUsuariosStateChange() {
    // A switch to Edit state, such as from typing in a bound box, is handled as if the navigation
    // bar's edit button had been pressed.
    if (TUsuarios.State() == DataSetState::Edit) btnPrimeroClick(Panel1->BtnEditar);
}

void TFUsuarios::BitBtn1Click() { close(); }

// FBitacora is made after this screen in crearPantallas, but before any click can reach here.
void TFUsuarios::BitBtn2Click() { FBitacora->exec(); }
