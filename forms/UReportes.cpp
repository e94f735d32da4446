/*
 * Issues documents for candidate employees. `QConsultas` holds the candidate list, built from the
 * filter controls by statement helpers, and the grid lets only the Elegido column be edited. The
 * filter button passes a copy of the current statement to `FElegir`, whose own Filtrar puts a
 * narrowed statement back into `QConsultas`. "Ir al registro actual" moves the employee screen to
 * the selected candidate. Every way of closing goes through `done`, which first runs a statement
 * through `QMostrar` that clears the marks. `TAreas` feeds the direction list.
 */
#include "UReportes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>

#include "AjusteColumnas.h"
#include "DataControls.h"
#include "DataGrid.h"
#include "Listas.h"
#include "Messages.h"
#include "PantallaComun.h"
#include "UElegir.h"
#include "UPrincipal.h"
#include "Udm.h"

using namespace kastrel;

// Stays null until assigned. The employee screen and `FElegir` both use it.
TForm1* Form1 = nullptr;

namespace {

// The filters' and the period's lists: fixed items, typed text only chooses.
QComboBox* lista(QWidget* parent, const char* name, const QString& accesible,
                 const QStringList& items, int actual) {
    auto* c = nombrar(new QComboBox(parent), name, accesible);
    c->setEditable(true);
    // Typed text can only select an existing item; it never adds one.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(items);
    c->setCurrentIndex(actual);
    return c;
}

// Pictures of the three small buttons, drawn so that they scale cleanly.
QIcon dibujo(char kind) {
    // The picture is drawn on a transparent 24×24 pixmap, matching the icon size set in
    // `botonRapido`.
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1.2));
    if (kind == 'f') {  // funnel
        p.setBrush(QColor(70, 120, 190));
        p.drawPolygon(QPolygonF({{3, 4}, {21, 4}, {14, 13}, {14, 20}, {10, 22}, {10, 13}}));
    } else if (kind == 'x') {  // sheet with a green band
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5, 3, 16, 18));
        for (int y = 8; y < 21; y += 4) p.drawLine(QPointF(5, y), QPointF(21, y));
        p.drawLine(QPointF(12, 3), QPointF(12, 21));
        p.setBrush(QColor(30, 120, 60));
        p.drawRect(QRectF(2, 7, 10, 10));
        p.setPen(QPen(Qt::white, 1.8));
        p.drawLine(QPointF(4.5, 9.5), QPointF(9.5, 14.5));
        p.drawLine(QPointF(9.5, 9.5), QPointF(4.5, 14.5));
    } else {  // blank page with a folded corner
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({{5, 2}, {15, 2}, {20, 7}, {20, 22}, {5, 22}}));
        p.drawPolyline(QPolygonF({{15, 2}, {15, 7}, {20, 7}}));
    }
    return QIcon(pm);
}

// Unlike the employee screen's flat buttons these take the application's
// button look, as they always have on this screen.
QToolButton* botonRapido(QWidget* parent, const char* name, const QString& accesible, char kind) {
    auto* b = nombrar(new QToolButton(parent), name, accesible);
    b->setIcon(dibujo(kind));
    b->setIconSize(QSize(24, 24));
    b->setAutoRaise(true);
    // With no focus policy the buttons stay out of the tab chain built in `ordenarTabulacion`.
    b->setFocusPolicy(Qt::NoFocus);
    if (kind != 'b') b->setToolTip(accesible);
    return b;
}

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QDialog(parent),
      TAreas(&dm->Conector, QStringLiteral("CatAreas")),
      QConsultas(&dm->Conector),
      QMostrar(&dm->Conector) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Emitir Documento"));
    resize(758, 424);
    // The list gets a statement without being opened here. `FElegir` may copy this statement
    // before any search has run.
    QConsultas.setSQL(sentenciaInicialCandidatos());

    crearFiltros();
    JvDBUltimGrid1 = nombrar(new DBGrid(this), "JvDBUltimGrid1", QStringLiteral("Candidatos"));
    JvDBUltimGrid1->setDataSource(&DSConsulta);
    // Employees' data changes only on the employee screen, where it is logged.
    JvDBUltimGrid1->setOnlyEditable({QStringLiteral("Elegido")});
    ajustarColumnasAlAbrir(JvDBUltimGrid1, &DSConsulta, 260);
    crearPie();

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(8, 6, 8, 6);
    top->setSpacing(4);
    auto* fila1 = new QHBoxLayout;
    fila1->addWidget(CBDireccion);
    fila1->addWidget(LCBDireccion, 1);
    auto* fila2 = new QHBoxLayout;
    fila2->addWidget(CBNombre);
    for (QLineEdit* e : {ENombre, EAPaterno, EAMaterno}) fila2->addWidget(e, 1);
    auto* fila3 = new QHBoxLayout;
    fila3->addWidget(Label3);
    fila3->addWidget(CBTipoPuesto);
    fila3->addStretch();
    auto* fila4 = new QHBoxLayout;
    fila4->addWidget(CBJefes);
    fila4->addSpacing(12);
    fila4->addWidget(BitBtn2);
    fila4->addSpacing(12);
    for (QToolButton* b : {SpeedButton1, SpeedButton2, SpeedButton3}) fila4->addWidget(b);
    fila4->addStretch();
    auto* fondo = new QHBoxLayout;
    fondo->addWidget(BitBtn3);
    fondo->addSpacing(12);
    fondo->addWidget(Label1);
    fondo->addWidget(CBPeriodo);
    fondo->addWidget(CBMesesJefe);
    fondo->addWidget(Label2);
    fondo->addWidget(CBAnio);
    fondo->addStretch();
    fondo->addWidget(BitBtn1);
    fondo->addWidget(BitBtn4);
    for (QHBoxLayout* l : {fila1, fila2, fila3, fila4}) top->addLayout(l);
    top->addWidget(JvDBUltimGrid1, 1);
    top->addLayout(fondo);
    ordenarTabulacion();

    // FormCreate
    guarded([this] { TAreas.Open(); });
    // The list source is set after `TAreas` has been opened just above.
    LCBDireccion->setListSource(&DSAreas, QStringLiteral("ide"), {QStringLiteral("Area")});
}

void TForm1::crearFiltros() {
    CBDireccion = casilla(this, "CBDireccion", QStringLiteral("Por Dirección:"));
    CBDireccion->setToolTip(QStringLiteral("Debe elegirlo para filtrar por área"));
    LCBDireccion = nombrar(new DBLookupComboBox(this), "LCBDireccion", QStringLiteral("Dirección"));

    CBNombre = casilla(this, "CBNombre", QStringLiteral("Por Nombre:"));
    auto edit = [this](const char* name, const QString& accesible) {
        auto* e = nombrar(new QLineEdit(this), name, accesible);
        e->setValidator(new UpperValidator(e));  // names are kept in capitals
        e->setPlaceholderText(accesible);
        return e;
    };
    ENombre = edit("ENombre", QStringLiteral("Nombre"));
    EAPaterno = edit("EAPaterno", QStringLiteral("Apellido paterno"));
    EAMaterno = edit("EAMaterno", QStringLiteral("Apellido materno"));

    Label3 = etiqueta(this, "Label3", QStringLiteral("Tipo de Puesto:"));
    // The first filter item is selected at start.
    CBTipoPuesto = lista(this, "CBTipoPuesto", Label3->text(), tiposPuestoFiltro(), 0);
    CBTipoPuesto->setMinimumContentsLength(22);
    Label3->setBuddy(CBTipoPuesto);

    CBJefes = casilla(this, "CBJefes", QStringLiteral("Sólo jefes:"));
    // As the check box's click event always did, this follows any change of
    // the tick, also one made by the program.
    connect(CBJefes, &QCheckBox::toggled, this, [this] { guarded([this] { CBJefesClick(); }); });
    BitBtn2 = boton(this, "BitBtn2", QStringLiteral("Buscar"), QStyle::SP_FileDialogContentsView);
    alPulsar(BitBtn2, this, &TForm1::BitBtn2Click);
    SpeedButton1 = botonRapido(this, "SpeedButton1", QStringLiteral("Filtrar resultados"), 'f');
    alPulsar(SpeedButton1, this, &TForm1::SpeedButton1Click);
    SpeedButton2 = botonRapido(this, "SpeedButton2", QStringLiteral("Exportar a Excel"), 'x');
    alPulsar(SpeedButton2, this, &TForm1::SpeedButton2Click);
    SpeedButton3 = botonRapido(this, "SpeedButton3", QStringLiteral("Formato en blanco"), 'b');
    alPulsar(SpeedButton3, this, &TForm1::SpeedButton3Click);
}

void TForm1::crearPie() {
    BitBtn3 = boton(this, "BitBtn3", QStringLiteral("Ir al registro actual"), QStyle::SP_ArrowBack);
    alPulsar(BitBtn3, this, &TForm1::BitBtn3Click);

    Label1 = etiqueta(this, "Label1", QStringLiteral("Período:"));
    CBPeriodo = lista(this, "CBPeriodo", QStringLiteral("Período"), periodos(), 0);
    // The month list starts hidden; only the Sólo jefes tick shows it, in place of the period
    // list.
    CBMesesJefe = lista(this, "CBMesesJefe", QStringLiteral("Mes"), meses(), 2);
    CBMesesJefe->hide();
    Label1->setBuddy(CBPeriodo);

    Label2 = etiqueta(this, "Label2", QStringLiteral("Año:"));
    QStringList anios;
    // Seventeen consecutive years; index 0, the earliest, starts selected.
    for (int a = 2012; a <= 2028; ++a) anios << QString::number(a);
    CBAnio = lista(this, "CBAnio", QStringLiteral("Año"), anios, 0);
    Label2->setBuddy(CBAnio);

    BitBtn1 =
        boton(this, "BitBtn1", QStringLiteral("Emitir Cédulas"), QStyle::SP_FileDialogDetailedView);
    alPulsar(BitBtn1, this, &TForm1::BitBtn1Click);
    BitBtn4 = boton(this, "BitBtn4", QStringLiteral("&Salir"), QStyle::SP_DialogCloseButton);
    alPulsar(BitBtn4, this, &TForm1::BitBtn4Click);
    // Enter runs "Ir al registro actual", which closes the screen on the employee screen's current
    // candidate.
    botonPorDefecto(this, BitBtn3);
}

void TForm1::ordenarTabulacion() {
    // Each widget is chained to the next, so Tab follows this list and ends at the grid. Focus
    // starts on Emitir Cédulas.
    const QList<QWidget*> orden{BitBtn1, LCBDireccion, CBDireccion,  CBNombre,
                                ENombre, EAPaterno,    EAMaterno,    BitBtn2,
                                BitBtn3, BitBtn4,      CBPeriodo,    CBAnio,
                                CBJefes, CBMesesJefe,  CBTipoPuesto, JvDBUltimGrid1};
    for (int i = 1; i < orden.size(); ++i) setTabOrder(orden[i - 1], orden[i]);
    BitBtn1->setFocus();
}

// A snapshot of every control, including those whose box is unticked.
// `sentenciaBusquedaCandidatos` decides what each tick means.
FiltroCandidatos TForm1::filtro() const {
    FiltroCandidatos f;
    f.porDireccion = CBDireccion->isChecked();
    f.direccion = LCBDireccion->keyValue();
    f.porNombre = CBNombre->isChecked();
    f.nombre = ENombre->text();
    f.apaterno = EAPaterno->text();
    f.amaterno = EAMaterno->text();
    f.tipoPuesto = CBTipoPuesto->currentText();
    f.soloJefes = CBJefes->isChecked();
    return f;
}

void TForm1::BitBtn2Click() {
    QString sentencia;
    try {
        sentencia = sentenciaBusquedaCandidatos(filtro());
    } catch (const FiltroIncompleto& e) {
        // The user's slip, told in the screen's own box: the search is
        // abandoned and the list keeps its statement and rows.
        showError(e.message());
        return;
    }
    // The statement is replaced and reopened only after it was built without an error.
    QConsultas.setSQL(sentencia);
    QConsultas.Open();
}

// When ticked, the month list takes the period list's place, the label reads "Mes: " and its
// shortcut moves to the month list. When unticked, all of this is reversed.
void TForm1::CBJefesClick() {
    const bool jefes = CBJefes->isChecked();
    CBMesesJefe->setVisible(jefes);
    CBPeriodo->setVisible(!jefes);
    Label1->setText(jefes ? QStringLiteral("Mes: ") : QStringLiteral("Período:"));
    Label1->setBuddy(jefes ? CBMesesJefe : CBPeriodo);
}

void TForm1::BitBtn3Click() {
    // A closed list has no ide column: the data layer's error stops here.
    const qint64 ide = QConsultas.FieldByName(QStringLiteral("ide")).AsInteger();
    // The employee screen moves to the same employee, and this screen then closes.
    FPrincipal->TEmpleados.Locate(QStringLiteral("ide"), ide);
    close();
}

void TForm1::SpeedButton1Click() {
    // `FElegir` works on its own copy of the current statement; its Filtrar button writes a
    // narrowed statement back into `QConsultas` and reopens it.
    FElegir->QElegir.Close();
    FElegir->QElegir.setSQL(QConsultas.SQL());
    FElegir->QElegir.Open();
    FElegir->exec();
}

void TForm1::BitBtn4Click() { close(); }

void TForm1::FormClose() {
    // Runs the statement from `sentenciaBorrarElegidos` on every close of this screen.
    QMostrar.Close();
    QMostrar.setSQL(sentenciaBorrarElegidos());
    QMostrar.ExecSQL();
}

// Salir, the close box and `BitBtn3Click` all end in `done`. The clearing statement is attempted
// before the dialog closes.
void TForm1::done(int r) {
    guarded([this] { FormClose(); });
    QDialog::done(r);
}
