/*
 * Main window for the employee register. `TEmpleados` is shown one row at a time, with lookup
 * columns filled from the `TAreas` and `TPuestos` queries, and a `BitacoraEmpleados` log writes
 * changes to `THistorial`. The constructor sets the catalogue statements, the lookups and the
 * dataset hooks, then builds and lays out the controls, and finally opens the tables. The edit,
 * post and delete events of `TEmpleados` each forward to one log method. The buttons open the
 * other global dialogs, and the catalogue lists are reopened after their editor closes. Closing
 * this window ends the program.
 */
#include "UPrincipal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "DataControls.h"
#include "ImagenesPrincipal.h"
#include "Messages.h"
#include "NavBar.h"
#include "PantallaComun.h"
#include "Sentencias.h"
#include "UAcerca.h"
#include "UBuscar.h"
#include "UCatalogos.h"
#include "UReportes.h"
#include "Uconexion.h"
#include "Udm.h"
#include "Uusuarios.h"

using namespace kastrel;

// Stays null until assigned; other screens (the issue screen's `BitBtn3Click`) reach the employee
// table through it.
TFPrincipal* FPrincipal = nullptr;

TFPrincipal::TFPrincipal(QWidget* parent)
    : QWidget(parent),
      TEmpleados(&dm->Conector, QStringLiteral("Empleados")),
      TAreas(&dm->Conector),
      TPuestos(&dm->Conector),
      THistorial(&dm->Conector, QStringLiteral("Historial")),
      log(TEmpleados, THistorial, [] { return dm->usuarioActual(); }) {
    setObjectName(QStringLiteral("FPrincipal"));
    setWindowTitle(QStringLiteral("Control de Datos de los Empleados"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    resize(774, 408);
    // Centres the window on the available area. On a 1920×1040 area, for example, the centre
    // (960,520) minus the rectangle's centre (386,203) moves the window to (574,317). Nothing
    // moves when there is no primary screen.
    if (const QScreen* pantalla = QGuiApplication::primaryScreen())
        move(pantalla->availableGeometry().center() - rect().center());

    TAreas.setSQL(sentenciaAreas());
    TPuestos.setSQL(sentenciaPuestos());
    // Lookup column Area is matched through Direccion against `TAreas`' ide and shows its Area;
    // Oficio does the same through Puesto against `TPuestos`.
    TEmpleados.addLookupField(QStringLiteral("Area"), QStringLiteral("Direccion"), &TAreas,
                              QStringLiteral("ide"), QStringLiteral("Area"), 50);
    TEmpleados.addLookupField(QStringLiteral("Oficio"), QStringLiteral("Puesto"), &TPuestos,
                              QStringLiteral("ide"), QStringLiteral("Puesto"), 50);
    // The hooks are set before `FormCreate` opens the table, so the first edit is already logged.
    TEmpleados.BeforeEdit = [this](DataSet&) { log.alEditar(); };
    TEmpleados.BeforePost = [this](DataSet&) { TEmpleadosBeforePost(); };
    TEmpleados.AfterPost = [this](DataSet&) { TEmpleadosAfterPost(); };
    TEmpleados.BeforeDelete = [this](DataSet&) { TEmpleadosBeforeDelete(); };
    TEmpleados.AfterDelete = [this](DataSet&) { TEmpleadosAfterDelete(); };
    DSEmpleados.OnStateChange = [this] { DSEmpleadosStateChange(); };

    crearControles();
    colocarControles();
    // Runs last, because opening the tables fills controls that must already exist and be bound.
    guarded([this] { FormCreate(); });
}

void TFPrincipal::crearControles() {
    // Text fields bound to an employee column, in capitals.
    auto edicion = [&](const char* name, QLabel* label, const char* field) {
        auto* e = editDatos(this, name, label);
        e->setDataSource(&DSEmpleados, QLatin1String(field));
        e->setUpperCase(true);
        return e;
    };
    // Lists store the catalogue's ide in the employee column and show the given catalogue columns.
    auto lista = [&](const char* name, QLabel* label, const char* field, DataSource* list,
                     const QStringList& columns) {
        auto* c = listaDatos(this, name, label);
        c->setDataSource(&DSEmpleados, QLatin1String(field));
        c->setListSource(list, QStringLiteral("ide"), columns);
        return c;
    };
    auto casilla = [&](const char* name, const QString& text, const char* field) {
        auto* c = casillaDatos(this, name, text);
        c->setDataSource(&DSEmpleados, QLatin1String(field));
        return c;
    };

    Panel1 = new NavBar(this);
    Panel1->setClickHandler([this](QToolButton* b) { btnPrimeroClick(b); });
    BitBtn4 = boton(this, "BitBtn4", QStringLiteral("&Buscar..."),
                    imagenPrincipal(ImagenPrincipal::Buscar));

    Label1 = etiqueta(this, "Label1", QStringLiteral("Nombre:"));
    Label2 = etiqueta(this, "Label2", QStringLiteral("Apellido Paterno:"));
    Label3 = etiqueta(this, "Label3", QStringLiteral("Apellido Materno:"));
    DBEdit1 = edicion("DBEdit1", Label1, "Nombre");
    DBEdit2 = edicion("DBEdit2", Label2, "Apaterno");
    DBEdit3 = edicion("DBEdit3", Label3, "AMaterno");

    Label4 = etiqueta(this, "Label4", QStringLiteral("Dirección:"));
    SpeedButton1 = botonPlano(this, "SpeedButton1", QStringLiteral("Catálogo de áreas"),
                              imagenPrincipal(ImagenPrincipal::Catalogo));
    DBLookupComboBox1 = lista("DBLookupComboBox1", Label4, "Direccion", &DSAreas,
                              {QStringLiteral("Area"), QStringLiteral("Encargado")});
    Label5 = etiqueta(this, "Label5", QStringLiteral("Puesto:"));
    SpeedButton2 = botonPlano(this, "SpeedButton2", QStringLiteral("Catálogo de puestos"),
                              imagenPrincipal(ImagenPrincipal::Catalogo));
    DBLookupComboBox2 =
        lista("DBLookupComboBox2", Label5, "Puesto", &DSPuestos, {QStringLiteral("Puesto")});

    DBCheckBox1 = casilla("DBCheckBox1", QStringLiteral("¿Es jefe de Área?"), "jefe");
    DBCheckBox2 =
        casilla("DBCheckBox2", QStringLiteral("Se usa Firma del Dir. Administrativo"), "firmadir");

    BitBtn2 = boton(this, "BitBtn2", QStringLiteral("Buscar o Crear Cédula"),
                    imagenPrincipal(ImagenPrincipal::Cedula));
    BitBtn3 = boton(this, "BitBtn3", QStringLiteral("Control de usuarios"),
                    imagenPrincipal(ImagenPrincipal::Usuarios));
    SpeedButton3 = botonPlano(this, "SpeedButton3", QStringLiteral("Acerca de..."),
                              imagenPrincipal(ImagenPrincipal::Acerca));
    SpeedButton3->setIconSize(QSize(32, 32));
    BitBtn1 =
        boton(this, "BitBtn1", QStringLiteral("&Salir"), imagenPrincipal(ImagenPrincipal::Salir));
    // This screen's buttons are taller than the dialogs', with larger pictures.
    for (QPushButton* b : {BitBtn4, BitBtn2, BitBtn3, BitBtn1}) {
        b->setIconSize(QSize(24, 24));
        b->setMinimumHeight(34);
    }

    alPulsar(BitBtn4, this, &TFPrincipal::BitBtn4Click);
    alPulsar(BitBtn2, this, &TFPrincipal::BitBtn2Click);
    alPulsar(BitBtn3, this, &TFPrincipal::BitBtn3Click);
    alPulsar(SpeedButton1, this, &TFPrincipal::SpeedButton1Click);
    alPulsar(SpeedButton2, this, &TFPrincipal::SpeedButton2Click);
    alPulsar(SpeedButton3, this, &TFPrincipal::SpeedButton3Click);
    alPulsar(BitBtn1, this, &TFPrincipal::BitBtn1Click);
}

void TFPrincipal::colocarControles() {
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    raiz->addWidget(Panel1);

    auto* cuerpo = new QVBoxLayout;
    cuerpo->setContentsMargins(10, 6, 10, 8);
    cuerpo->setSpacing(4);
    raiz->addLayout(cuerpo, 1);

    // The search button sits alone at the left of its row.
    auto* buscar = new QHBoxLayout;
    buscar->addWidget(BitBtn4);
    buscar->addStretch();
    cuerpo->addLayout(buscar);

    // The first name takes what the window gains; the surnames keep their
    // width and their distance from the right edge.
    auto* nombres = new QGridLayout;
    nombres->setHorizontalSpacing(10);
    nombres->setVerticalSpacing(2);
    nombres->addWidget(Label1, 0, 0);
    nombres->addWidget(Label2, 0, 1);
    nombres->addWidget(Label3, 0, 2);
    nombres->addWidget(DBEdit1, 1, 0);
    nombres->addWidget(DBEdit2, 1, 1);
    nombres->addWidget(DBEdit3, 1, 2);
    DBEdit2->setFixedWidth(220);
    DBEdit3->setFixedWidth(220);
    nombres->setColumnStretch(0, 1);
    cuerpo->addLayout(nombres);
    cuerpo->addSpacing(6);

    // Each catalogue button sits next to its label, and the list takes the full width below them.
    auto listaConBoton = [&](QLabel* label, QToolButton* boton, QWidget* lista) {
        auto* fila = new QHBoxLayout;
        fila->addWidget(label);
        fila->addWidget(boton);
        fila->addStretch();
        cuerpo->addLayout(fila);
        cuerpo->addWidget(lista);
    };
    listaConBoton(Label4, SpeedButton1, DBLookupComboBox1);
    listaConBoton(Label5, SpeedButton2, DBLookupComboBox2);
    cuerpo->addSpacing(8);

    auto* casillas = new QHBoxLayout;
    casillas->addWidget(DBCheckBox1);
    casillas->addSpacing(40);
    casillas->addWidget(DBCheckBox2);
    casillas->addStretch();
    cuerpo->addLayout(casillas);
    cuerpo->addStretch(1);

    auto* abajo = new QHBoxLayout;
    abajo->addWidget(BitBtn2);
    abajo->addWidget(BitBtn3);
    abajo->addStretch();
    abajo->addWidget(SpeedButton3);
    abajo->addWidget(BitBtn1);
    cuerpo->addLayout(abajo);

    // Consecutive pairs are chained, so k widgets need k−1 calls. The bar's buttons come between
    // `BitBtn4` and `DBCheckBox2`, and `DBCheckBox2` is the last stop.
    std::vector<QWidget*> orden = {DBEdit1,           DBEdit2, DBEdit3, DBLookupComboBox1,
                                   DBLookupComboBox2, BitBtn1, BitBtn2, DBCheckBox1,
                                   BitBtn3,           BitBtn4};
    for (QToolButton* b : Panel1->tabOrder()) orden.push_back(b);
    orden.push_back(DBCheckBox2);
    for (size_t i = 0; i + 1 < orden.size(); ++i) setTabOrder(orden[i], orden[i + 1]);
    DBEdit1->setFocus();
}

void TFPrincipal::FormCreate() {
    TEmpleados.Open();
    TAreas.Open();
    TPuestos.Open();
    THistorial.Open();
    // The log starts with no change pending, whatever state opening the tables left it in.
    log.estado = BitacoraEmpleados::sinCambio;
}

void TFPrincipal::btnPrimeroClick(QAbstractButton* Sender) {
    NavegarTabla(Sender, TEmpleados, *Panel1);
}

// Typing into a field, choosing from a list or ticking a box of the current
// employee switches the bar as "Editar" would; an insert is the bar's own.
void TFPrincipal::DSEmpleadosStateChange() {
    if (TEmpleados.State() == DataSetState::Edit) btnPrimeroClick(Panel1->BtnEditar);
}

// Reopening re-runs whatever statement the search dialog last held, now with fresh data. The
// employee is located only when the dialog returns 1, using the `ide` of its current row.
void TFPrincipal::BitBtn4Click() {
    FBuscar->QBuscar.Close();
    FBuscar->QBuscar.Open();
    if (FBuscar->exec() == 1)
        TEmpleados.Locate(QStringLiteral("ide"),
                          FBuscar->QBuscar.FieldByName(QStringLiteral("ide")).AsInteger());
}

void TFPrincipal::BitBtn2Click() {
    // Reopened so that areas edited in the catalogue appear in the issue screen's direction list.
    Form1->TAreas.Close();
    Form1->TAreas.Open();
    Form1->exec();
}

void TFPrincipal::BitBtn3Click() { FUsuarios->exec(); }

void TFPrincipal::SpeedButton1Click() {
    // The screen is prepared before `exec()`; afterwards the areas query is reopened, so that the
    // list and the Area lookup column show new or renamed areas.
    FCatalogos->prepararAreas();
    FCatalogos->exec();
    TAreas.Close();
    TAreas.Open();
}

void TFPrincipal::SpeedButton2Click() {
    // Same as for areas, with the positions query refreshed for the Puesto list and the Oficio
    // lookup column.
    FCatalogos->prepararPuestos();
    FCatalogos->exec();
    TPuestos.Close();
    TPuestos.Open();
}

void TFPrincipal::SpeedButton3Click() { Acerca->exec(); }

void TFPrincipal::BitBtn1Click() { close(); }

// The four dataset hooks only forward to the log, which keeps the before and after snapshots in
// order.
void TFPrincipal::TEmpleadosBeforePost() { log.antesDeGuardar(); }
void TFPrincipal::TEmpleadosAfterPost() { log.despuesDeGuardar(); }
void TFPrincipal::TEmpleadosBeforeDelete() { log.antesDeEliminar(); }
void TFPrincipal::TEmpleadosAfterDelete() { log.despuesDeEliminar(); }

// After the login the hidden login dialog is still the main window, so this
// screen ends the program itself; a pending change is dropped, not saved.
void TFPrincipal::closeEvent(QCloseEvent* e) {
    e->accept();
    QCoreApplication::quit();
}
