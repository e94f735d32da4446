/*
 * Builds the login dialog and checks the credentials entered in it. Constructing it opens the
 * database connection and, only if that works, the data module's user table, which the user list
 * then shows. Aceptar looks up the chosen name and typed password together in that table; a match
 * hides the dialog, makes sure the other screens exist and shows the main screen. Every way of
 * closing the dialog ends the program.
 */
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

// Created by crearLogin and freed by destruirVentanas.
TPasswordDlg* PasswordDlg = nullptr;

namespace {

// A key ring before two user figures.
QPixmap keysAndUsers() {
    // The pixmap is 92 by 105, the same size Image1 is fixed to in crearControles, so the picture
    // is neither scaled nor clipped.
    QPixmap pm(92, 105);
    // The transparent fill lets only the drawn shapes show over the dialog's background.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Each figure is a 20-pixel head centred on at.x, with a rounded 34 by 34 body starting 22
    // pixels below the head's top.
    auto person = [&](QPointF at, QColor c) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QRectF(at.x() - 10, at.y(), 20, 20));
        p.drawRoundedRect(QRectF(at.x() - 17, at.y() + 22, 34, 34), 12, 12);
    };
    // The lighter figure is drawn first so the darker one at (34, 22) overlaps it and stands in
    // front.
    person({58, 10}, QColor(70, 110, 170));
    person({34, 22}, QColor(40, 80, 140));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(200, 160, 40), 4));
    // The ring outline; the lines after it draw the key's shank out to (70, 96) and its two teeth.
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
    // CustomizeWindowHint limits the title bar to the listed hints, so the window shows a title
    // and a close box and cannot be resized.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(463, 191);

    // The controls must exist before colocarControles places them and before the hook below is set
    // on the list.
    crearControles();
    colocarControles();
    DBLookupComboBox1->OnCloseUp = [this] { DBLookupComboBox1CloseUp(); };

    QString motivo;
    // The user table is opened only when the connection succeeds. Otherwise it stays closed and
    // BitBtn1Click refuses every login.
    if (AbrirConexion(dm->Conector, QStringLiteral("Kastrelia"), QString(),
                      QStringLiteral("kiw572"), &motivo)) {
        guarded([] { dm->Tusuarios.Open(); });
    } else {
        showError(motivo);
    }
    // The list shows the Usuario field of dm->DSUsuarios keyed by ide. It is bound even when the
    // table could not be opened.
    DBLookupComboBox1->setListSource(&dm->DSUsuarios, QStringLiteral("ide"),
                                     {QStringLiteral("Usuario")});
}

void TPasswordDlg::crearControles() {
    const QFont boxFont(QStringLiteral("Arial"), 12);
    Label2 = etiqueta(this, "Label2", QStringLiteral("Elija al usuario"));
    DBLookupComboBox1 = listaDatos(this, "DBLookupComboBox1", Label2);
    DBLookupComboBox1->setFont(boxFont);
    Label1 = etiqueta(this, "Label1", QStringLiteral("Ingrese la contraseña:"));
    Password = editLibre(this, "Password", Label1);
    Password->setFont(boxFont);
    Password->setEchoMode(QLineEdit::Password);

    BitBtn1 = boton(this, "BitBtn1", QStringLiteral("Aceptar"), QStyle::SP_DialogOkButton);
    CancelBtn = boton(this, "CancelBtn", QStringLiteral("Cancelar"), QStyle::SP_DialogCancelButton);
    botonPorDefecto(this, BitBtn1);
    alPulsar(BitBtn1, this, &TPasswordDlg::BitBtn1Click);
    alPulsar(CancelBtn, this, &TPasswordDlg::CancelBtnClick);

    Image1 = nombrar(new QLabel(this), "Image1", QStringLiteral("Llaves y usuarios"));
    Image1->setPixmap(keysAndUsers());
    Image1->setFixedSize(92, 105);
}

void TPasswordDlg::colocarControles() {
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

    // The tab order runs password, Cancelar, user list, Aceptar, and focus starts in the password
    // box.
    setTabOrder(Password, CancelBtn);
    setTabOrder(CancelBtn, DBLookupComboBox1);
    setTabOrder(DBLookupComboBox1, BitBtn1);
    Password->setFocus();
}

// The list's popup closes while the children are destroyed, after this
// class's part is gone: its hook must not reach back into the dialog.
TPasswordDlg::~TPasswordDlg() { DBLookupComboBox1->OnCloseUp = nullptr; }

// Picking a user from the list sends the cursor straight to the password box.
void TPasswordDlg::DBLookupComboBox1CloseUp() { Password->setFocus(); }

void TPasswordDlg::BitBtn1Click() {
    // With no user chosen, the name is a null string, and the lookup below still runs with it.
    const QString name =
        DBLookupComboBox1->currentIndex() < 0 ? QString() : DBLookupComboBox1->currentText();
    // Both fields are matched in one Locate. When the table is not open, the short-circuit skips
    // Locate and the login is refused.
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

// close() reaches closeEvent, which quits the program.
void TPasswordDlg::CancelBtnClick() { close(); }

// Esc and the close box end the program like "Cancelar": this is the main
// window until a login hides it.
void TPasswordDlg::reject() { close(); }

void TPasswordDlg::closeEvent(QCloseEvent* e) {
    // Accepting the event and quitting the application's event loop ends the program, whether the
    // close came from Cancelar, Esc or the close box.
    e->accept();
    QCoreApplication::quit();
}
