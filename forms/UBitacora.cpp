/*
 * Shows the day's action log. A date box and a search button sit above a read-only grid, and the
 * current row's action text and user appear below through the same data source. QHistorial runs on
 * the data module's connection and starts with its initial statement. Each search closes the
 * query, swaps in the chosen day's statement and reopens it. Every way out of the dialog passes
 * through done, which closes the query. Esc is swallowed, and each showing puts the focus on the
 * action text box.
 */
#include "UBitacora.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "CajaFecha.h"
#include "DataControls.h"
#include "DataGrid.h"
#include "Messages.h"
#include "PantallaComun.h"
#include "Sentencias.h"
#include "Udm.h"

using namespace kastrel;

TFBitacora* FBitacora = nullptr;

// QHistorial takes dm's connection here, so dm must already point to the data module when this
// screen is built.
TFBitacora::TFBitacora(QWidget* parent) : QDialog(parent), QHistorial(&dm->Conector) {
    setObjectName(QStringLiteral("FBitacora"));
    setWindowTitle(QStringLiteral("Bitácora de Acciones"));
    resize(664, 425);
    QHistorial.setSQL(sentenciaHistorial());

    Label1 = etiqueta(this, "Label1", QStringLiteral("Buscar por Fecha"));
    DateTimePicker1 = new CajaFecha(QDate(2012, 4, 25), this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setAccessibleName(Label1->text());
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setMinimumWidth(130);
    // Gives the date box the label's mnemonic.
    Label1->setBuddy(DateTimePicker1);
    BitBtn1 =
        boton(this, "BitBtn1", QStringLiteral("Buscar..."), QStyle::SP_FileDialogContentsView);
    // Wrapped by alPulsar, so a failing search is reported rather than lost.
    alPulsar(BitBtn1, this, &TFBitacora::BitBtn1Click);

    JvDBUltimGrid1 = new DBGrid(this);
    JvDBUltimGrid1->setObjectName(QStringLiteral("JvDBUltimGrid1"));
    JvDBUltimGrid1->setAccessibleName(QStringLiteral("Acciones del día"));
    JvDBUltimGrid1->setDataSource(&DSHistorial);
    // The log is an audit trail: nothing in it is changed from here.
    JvDBUltimGrid1->setReadOnly(true);
    // Rows and header are both 17 pixels high, for a dense list.
    JvDBUltimGrid1->verticalHeader()->setDefaultSectionSize(17);
    JvDBUltimGrid1->horizontalHeader()->setFixedHeight(17);
    // Columns are picked by field name, with widths 80, 400 and 130 pixels.
    JvDBUltimGrid1->setColumns({{QStringLiteral("fecha"), QString(), 80},
                                {QStringLiteral("Accion"), QString(), 400},
                                {QStringLiteral("Usuario"), QString(), 130}});
    JvDBUltimGrid1->setWordWrap(false);

    Label2 = etiqueta(this, "Label2", QStringLiteral("Acción"));
    DBRichEdit1 = new DBRichEdit(this);
    DBRichEdit1->setObjectName(QStringLiteral("DBRichEdit1"));
    DBRichEdit1->setAccessibleName(Label2->text());
    // Shows the Accion field of whichever row is current in the grid.
    DBRichEdit1->setDataSource(&DSHistorial, QStringLiteral("Accion"));
    DBRichEdit1->setLineWrapMode(QTextEdit::WidgetWidth);
    Label2->setBuddy(DBRichEdit1);
    Label3 = etiqueta(this, "Label3", QStringLiteral("Responsable de la acción:"));
    DBText1 = new DBText(this);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    DBText1->setAccessibleName(Label3->text());
    DBText1->setFont(fuenteRotulo());
    DBText1->setWordWrap(true);
    // Shows the Usuario field of the current row, through the same DSHistorial as the grid.
    DBText1->setDataSource(&DSHistorial, QStringLiteral("Usuario"));
    Label3->setBuddy(DBText1);
    BitBtn2 = boton(this, "BitBtn2", QStringLiteral("Salir"), QStyle::SP_DialogCloseButton);
    alPulsar(BitBtn2, this, &TFBitacora::BitBtn2Click);

    auto* busca = new QHBoxLayout;
    busca->addWidget(Label1);
    busca->addWidget(DateTimePicker1);
    busca->addWidget(BitBtn1);
    busca->addStretch();
    auto* responsable = new QHBoxLayout;
    responsable->addWidget(Label3);
    responsable->addWidget(DBText1, 1);
    auto* pie = new QHBoxLayout;
    pie->addStretch();
    pie->addWidget(BitBtn2);
    auto* todo = new QVBoxLayout(this);
    todo->addLayout(busca);
    todo->addWidget(JvDBUltimGrid1, 3);
    todo->addWidget(Label2);
    todo->addWidget(DBRichEdit1, 2);
    todo->addLayout(responsable);
    todo->addLayout(pie);

    // Consecutive pairs chain the five controls: four setTabOrder calls, from the action text to
    // the grid.
    QWidget* orden[] = {DBRichEdit1, DateTimePicker1, BitBtn2, BitBtn1, JvDBUltimGrid1};
    for (size_t i = 0; i + 1 < std::size(orden); ++i) setTabOrder(orden[i], orden[i + 1]);
    // Strong focus lets the action text box take the focus by both tab and click, as the first
    // control in the order.
    DBRichEdit1->setFocusPolicy(Qt::StrongFocus);
    sinEscape(this);
}

// Closing the query first lets its statement be replaced, and reopening loads only the rows of the
// picked day.
void TFBitacora::BitBtn1Click() {
    QHistorial.Close();
    QHistorial.setSQL(sentenciaBitacora(DateTimePicker1->date()));
    QHistorial.Open();
}

void TFBitacora::BitBtn2Click() { close(); }

// Each showing starts at the first control of the tab order, wherever the
// focus was left last time.
void TFBitacora::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    DBRichEdit1->setFocus();
}

// Leaves the query closed, so a later showing does not display the last search.
void TFBitacora::FormClose() { QHistorial.Close(); }

void TFBitacora::done(int r) {
    // A failure while closing is reported, and QDialog::done still runs, so the dialog closes
    // anyway.
    guarded([this] { FormClose(); });
    QDialog::done(r);
}
