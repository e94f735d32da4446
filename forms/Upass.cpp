#include "Upass.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "DataControls.h"
#include "Messages.h"
#include "PantallaComun.h"
#include "UPrincipal.h"
#include "Uconexion.h"
#include "Udm.h"
#include "Ventanas.h"

using namespace kastrel;

TPasswordDlg* PasswordDlg = nullptr;

namespace {

// A key ring before two user figures.
QPixmap keysAndUsers() {
    QPixmap pm(92, 105);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    auto person = [&](QPointF at, QColor c) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QRectF(at.x() - 10, at.y(), 20, 20));
        p.drawRoundedRect(QRectF(at.x() - 17, at.y() + 22, 34, 34), 12, 12);
    };
    person({58, 10}, QColor(70, 110, 170));
    person({34, 22}, QColor(40, 80, 140));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(200, 160, 40), 4));
    p.drawEllipse(QRectF(8, 66, 26, 26));
    p.setPen(QPen(QColor(170, 130, 20), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(30, 84), QPointF(70, 96));
    p.drawLine(QPointF(60, 93), QPointF(58, 101));
    p.drawLine(QPointF(68, 95), QPointF(66, 103));
    return pm;
}

}  // namespace

TPasswordDlg::TPasswordDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PasswordDlg"));
    setWindowTitle(QStringLiteral("Sistema de Gestión de Calidad, Identifíquese"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(463, 191);

    const QFont labelFont = fuenteRotulo();
    QFont boxFont(QStringLiteral("Arial"), 12);

    Label2 = new QLabel(QStringLiteral("Elija al usuario"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(labelFont);
    DBLookupComboBox1 = new DBLookupComboBox(this);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setFont(boxFont);
    DBLookupComboBox1->setAccessibleName(Label2->text());
    Label2->setBuddy(DBLookupComboBox1);

    Label1 = new QLabel(QStringLiteral("Ingrese la contraseña:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(labelFont);
    Password = new QLineEdit(this);
    Password->setObjectName(QStringLiteral("Password"));
    Password->setFont(boxFont);
    Password->setEchoMode(QLineEdit::Password);
    Password->setAccessibleName(Label1->text());
    Label1->setBuddy(Password);

    BitBtn1 = new QPushButton(QStringLiteral("Aceptar"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setIcon(iconoEstandar(this, QStyle::SP_DialogOkButton));
    BitBtn1->setDefault(true);
    BitBtn1->setAutoDefault(true);
    BitBtn1->setAccessibleName(QStringLiteral("Aceptar"));
    CancelBtn = new QPushButton(QStringLiteral("Cancelar"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setIcon(iconoEstandar(this, QStyle::SP_DialogCancelButton));
    // Enter presses the focused button; "Aceptar" when no button has the focus.
    CancelBtn->setAutoDefault(true);
    CancelBtn->setAccessibleName(QStringLiteral("Cancelar"));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(keysAndUsers());
    Image1->setFixedSize(92, 105);
    Image1->setAccessibleName(QStringLiteral("Llaves y usuarios"));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 12, 12, 12);
    grid->setVerticalSpacing(4);
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(DBLookupComboBox1, 1, 0);
    grid->addWidget(Label1, 2, 0);
    grid->addWidget(Password, 3, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(CancelBtn);
    buttons->addStretch();
    grid->addLayout(buttons, 4, 0);
    grid->addWidget(Image1, 0, 1, 5, 1, Qt::AlignCenter);
    grid->setColumnStretch(0, 1);

    setTabOrder(Password, CancelBtn);
    setTabOrder(CancelBtn, DBLookupComboBox1);
    setTabOrder(DBLookupComboBox1, BitBtn1);
    Password->setFocus();

    alPulsar(BitBtn1, this, &TPasswordDlg::BitBtn1Click);
    alPulsar(CancelBtn, this, &TPasswordDlg::CancelBtnClick);
    DBLookupComboBox1->OnCloseUp = [this] { DBLookupComboBox1CloseUp(); };

    QString motivo;
    if (AbrirConexion(dm->Conector, QStringLiteral("Kastrelia"), QString(),
                      QStringLiteral("kiw572"), &motivo)) {
        guarded([] { dm->Tusuarios.Open(); });
    } else {
        showError(motivo);
    }
    DBLookupComboBox1->setListSource(&dm->DSUsuarios, QStringLiteral("ide"),
                                     {QStringLiteral("Usuario")});
}

// The list's popup closes while the children are destroyed, after this
// class's part is gone: its hook must not reach back into the dialog.
TPasswordDlg::~TPasswordDlg() { DBLookupComboBox1->OnCloseUp = nullptr; }

void TPasswordDlg::DBLookupComboBox1CloseUp() { Password->setFocus(); }

void TPasswordDlg::BitBtn1Click() {
    const QString name =
        DBLookupComboBox1->currentIndex() < 0 ? QString() : DBLookupComboBox1->currentText();
    const bool found =
        dm->Tusuarios.Active() &&
        dm->Tusuarios.Locate(QStringLiteral("Usuario;pass"), {name, Password->text()});
    if (!found) {
        showError(QStringLiteral("Acceso Denegado"));
        return;
    }
    hide();
    crearPantallas();  // already made after the first paint, unless faster hands came first
    FPrincipal->show();
}

void TPasswordDlg::CancelBtnClick() { close(); }

// Esc and the close box end the program like "Cancelar": this is the main
// window until a login hides it.
void TPasswordDlg::reject() { close(); }

void TPasswordDlg::closeEvent(QCloseEvent* e) {
    e->accept();
    QCoreApplication::quit();
}
