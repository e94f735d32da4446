#include "UElegir.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "AjusteColumnas.h"
#include "Candidatos.h"
#include "Connection.h"
#include "DataGrid.h"
#include "DatabaseError.h"
#include "Messages.h"
#include "PantallaComun.h"
#include "Transaction.h"
#include "UReportes.h"
#include "Uconexion.h"
#include "Udm.h"

using namespace kastrel;

TFElegir* FElegir = nullptr;

TFElegir::TFElegir(QWidget* parent) : QDialog(parent), QElegir(&dm->Conector) {
    setObjectName(QStringLiteral("FElegir"));
    setWindowTitle(QStringLiteral("FElegir"));
    resize(808, 446);

    Label1 = etiqueta(this, "Label1", QStringLiteral("Buscar por nombre:"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("Buscar por nombre"));
    Edit1->setFixedWidth(280);
    Label1->setBuddy(Edit1);
    BitBtn3 =
        boton(this, "BitBtn3", QStringLiteral("Seleccionar todos"), QStyle::SP_DialogYesButton);
    alPulsar(BitBtn3, this, &TFElegir::BitBtn3Click);
    BitBtn4 =
        boton(this, "BitBtn4", QStringLiteral("Deseleccionar todos"), QStyle::SP_DialogNoButton);
    alPulsar(BitBtn4, this, &TFElegir::BitBtn4Click);

    JvDBUltimGrid1 = new DBGrid(this);
    JvDBUltimGrid1->setObjectName(QStringLiteral("JvDBUltimGrid1"));
    JvDBUltimGrid1->setAccessibleName(QStringLiteral("Candidatos"));
    JvDBUltimGrid1->setDataSource(&DSElegir);
    // Employees' data changes only on the employee screen, where it is logged.
    JvDBUltimGrid1->setOnlyEditable({QStringLiteral("Elegido")});
    QList<GridColumn> columnas;
    for (const QString& c : columnasCandidatos())
        if (c != QLatin1String("firmadir"))
            columnas << GridColumn{c, QString(), c == QLatin1String("Elegido") ? 65 : -1};
    columnas.move(10, 4);  // Elegido right after the names
    JvDBUltimGrid1->setColumns(columnas);
    ajustarColumnasAlAbrir(JvDBUltimGrid1, &DSElegir, 260, {{4, 65}});
    // The grid keeps its size when the window grows, as the screen always had.
    JvDBUltimGrid1->setFixedSize(788, 340);

    BitBtn1 = boton(this, "BitBtn1", QStringLiteral("Filtrar"), QStyle::SP_DialogApplyButton);
    alPulsar(BitBtn1, this, &TFElegir::BitBtn1Click);
    BitBtn2 = boton(this, "BitBtn2", QStringLiteral("Salir"), QStyle::SP_DialogCloseButton);
    alPulsar(BitBtn2, this, &TFElegir::BitBtn2Click);

    auto* l = new QGridLayout(this);
    l->setContentsMargins(10, 8, 10, 8);
    l->addWidget(Label1, 0, 0, 1, 3, Qt::AlignLeft);
    l->addWidget(Edit1, 1, 0);
    l->addWidget(BitBtn3, 1, 1);
    l->addWidget(BitBtn4, 1, 2);
    l->addWidget(JvDBUltimGrid1, 2, 0, 1, 4, Qt::AlignLeft | Qt::AlignTop);
    auto* fondo = new QHBoxLayout;
    fondo->addWidget(BitBtn1);
    fondo->addWidget(BitBtn2);
    fondo->addStretch();
    l->addLayout(fondo, 3, 0, 1, 4);
    l->setColumnStretch(3, 1);
    l->setRowStretch(4, 1);

    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, Edit1);
    setTabOrder(Edit1, BitBtn4);
    setTabOrder(BitBtn4, BitBtn3);
    setTabOrder(BitBtn3, JvDBUltimGrid1);

    connect(Edit1, &QLineEdit::textChanged, this, [this] { guarded([this] { Edit1Change(); }); });
}

void TFElegir::Edit1Change() {
    if (!QElegir.Active()) return;
    QElegir.Locate(QStringLiteral("nombre"), Edit1->text(), loCaseInsensitive | loPartialKey);
}

// Each row is posted before the next, so a failure leaves the earlier marks
// stored and stops at the row that failed. One transaction around the walk
// spares the disk a flush per row (seconds on a list of a few hundred).
void TFElegir::marcarTodos(bool elegido) {
    // A copy first when the settings ask: a walk changes every listed row.
    RespaldarSiSePide(*QElegir.connection());
    Transaction tx(*QElegir.connection());
    try {
        QElegir.First();
        while (!QElegir.Eof()) {
            QElegir.Edit();
            QElegir.FieldByName(QStringLiteral("Elegido")).setAsBoolean(elegido);
            QElegir.Post();
            QElegir.Next();
        }
    } catch (...) {
        // The marks before the failing row stay; the failure is what the
        // user sees, even if keeping them fails too.
        try {
            tx.commit();
        } catch (const DatabaseError&) {
        }
        throw;
    }
    tx.commit();
}

void TFElegir::BitBtn3Click() { marcarTodos(true); }
void TFElegir::BitBtn4Click() { marcarTodos(false); }

void TFElegir::BitBtn1Click() {
    // The user's last tick counts: post it before the marks are read.
    QElegir.CheckBrowseMode();
    Form1->QConsultas.Close();
    Form1->QConsultas.setSQL(sentenciaSoloElegidos(QElegir.SQL()));
    Form1->QConsultas.Open();
    close();
}

void TFElegir::BitBtn2Click() { close(); }

void TFElegir::done(int r) {
    guarded([this] {
        if (QElegir.Active()) QElegir.CheckBrowseMode();
    });
    QDialog::done(r);
}
