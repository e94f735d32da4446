// The candidate statements must come out character for character as the
// issue screen has always built them: report templates and people who read
// the statements rely on them.

#include <QtTest>

#include "Candidatos.h"

using kastrel::FiltroCandidatos;

namespace {

// The search statement's base: left joins keep employees that have no post or area. TipoPuesto
// gives heads JEFE DE DEPARTAMENTO, SERVICIOS posts GRUPO DE SERVICIOS and the rest GRUPO
// ADMINISTRATIVO. Every expected search statement is this text plus a suffix.
const QString kBase = QStringLiteral(
    "SELECT Empleados.ide, Empleados.Nombre, Empleados.Apaterno, Empleados.AMaterno, "
    "CatPuestos.Puesto, IIF(Empleados.Jefe,'JEFE DE DEPARTAMENTO' , IIf (CatPuestos.Tipo= "
    "'SERVICIOS', 'GRUPO DE SERVICIOS', 'GRUPO ADMINISTRATIVO' ))    As TipoPuesto, "
    "CatAreas.Area, CatAreas.Encargado, CatAreas.PuestoEnc, IIF(CatAreas.Area = 'COMISIONADO',' "
    "','ZEB ESTATAL' ) as Dependencia, Empleados.Elegido, Empleados.firmadir FROM (Empleados "
    "LEFT JOIN CatPuestos ON Empleados.Puesto = CatPuestos.ide) LEFT JOIN CatAreas ON "
    "Empleados.Direccion = CatAreas.ide");

// The initial statement shares the search base's post-group expression, so
// forms issued before any search print "GRUPO DE SERVICIOS" too.
const QString kInicial = QStringLiteral(
    "SELECT Empleados.ide, Empleados.Nombre, Empleados.Apaterno, Empleados.AMaterno, "
    "CatPuestos.Puesto, IIF(Empleados.Jefe,'JEFE DE DEPARTAMENTO' , IIf (CatPuestos.Tipo= "
    "'SERVICIOS', 'GRUPO DE SERVICIOS', 'GRUPO ADMINISTRATIVO' ))    As TipoPuesto, "
    "CatAreas.Area, CatAreas.Encargado, CatAreas.PuestoEnc, IIF(CatAreas.Area = 'COMISIONADO',' "
    "','ZEB ESTATAL' ) as Dependencia, Empleados.Elegido, Empleados.firmadir \n"
    "FROM (Empleados LEFT JOIN CatPuestos ON Empleados.Puesto = CatPuestos.ide) LEFT JOIN "
    "CatAreas ON Empleados.Direccion = CatAreas.ide");

// Every search ends with this ordering; sentenciaSoloElegidos puts its condition in front of it.
const QString kOrden = QStringLiteral(" Order by Empleados.Apaterno, Empleados.Amaterno");

// The three name conditions always appear together. An untyped part gives LIKE '%%', which matches
// any non-null value. Note the single space after each AND inside the group, against two spaces
// between the groups.
const QString kNombres = QStringLiteral(
    " (Empleados.Nombre LIKE '%JUAN%') AND (Empleados.Apaterno LIKE '%GAR%') AND "
    "(Empleados.AMaterno LIKE '%%')");

// Only the three flags vary. The values are set whether or not they are used, and amaterno keeps
// its default, which prints as '%%'.
FiltroCandidatos filtro(bool direccion, bool nombre, bool jefes) {
    FiltroCandidatos f;
    f.porDireccion = direccion;
    f.direccion = 7;  // chosen in the box whether ticked or not
    f.porNombre = nombre;
    f.nombre = QStringLiteral("JUAN");
    f.apaterno = QStringLiteral("GAR");
    f.soloJefes = jefes;
    return f;
}

}  // namespace

class TstCandidatosSql : public QObject {
    Q_OBJECT

  private slots:
    void inicial() {
        QCOMPARE(kastrel::sentenciaInicialCandidatos(), kInicial);
        // The two bases differ only in the line break before FROM in the initial statement.
        QCOMPARE(kastrel::baseBusquedaCandidatos(), kBase);
    }

    // Each row gives the text expected after kBase. Conditions come in a fixed order: area, then
    // names, then either (Empleados.jefe) when soloJefes is set, or the post type and jefe = 0
    // otherwise. Where is followed by three spaces, and the groups are joined by " AND " with two
    // spaces after AND.
    void busqueda_data() {
        QTest::addColumn<FiltroCandidatos>("filtro");
        QTest::addColumn<QString>("tras_base");

        // With nothing set, tipoPuesto's default still yields the SERVICIOS condition.
        QTest::newRow("ninguno") << filtro(false, false, false)
                                 << " Where   (CatPuestos.Tipo = 'SERVICIOS') AND  "
                                    "(Empleados.jefe = 0)" +
                                        kOrden;
        QTest::newRow("direccion")
            << filtro(true, false, false)
            << " Where   (Empleados.Direccion = 7) AND  (CatPuestos.Tipo = 'SERVICIOS') AND  "
               "(Empleados.jefe = 0)" +
                   kOrden;
        QTest::newRow("nombre") << filtro(false, true, false)
                                << " Where  " + kNombres +
                                       " AND  (CatPuestos.Tipo = 'SERVICIOS') AND  "
                                       "(Empleados.jefe = 0)" +
                                       kOrden;
        QTest::newRow("direccion+nombre")
            << filtro(true, true, false)
            << " Where   (Empleados.Direccion = 7) AND " + kNombres +
                   " AND  (CatPuestos.Tipo = 'SERVICIOS') AND  (Empleados.jefe = 0)" + kOrden;
        QTest::newRow("jefes") << filtro(false, false, true)
                               << " Where   (Empleados.jefe)" + kOrden;
        QTest::newRow("direccion+jefes")
            << filtro(true, false, true)
            << " Where   (Empleados.Direccion = 7) AND  (Empleados.jefe)" + kOrden;
        QTest::newRow("nombre+jefes") << filtro(false, true, true)
                                      << " Where  " + kNombres + " AND  (Empleados.jefe)" + kOrden;
        QTest::newRow("todos") << filtro(true, true, true)
                               << " Where   (Empleados.Direccion = 7) AND " + kNombres +
                                      " AND  (Empleados.jefe)" + kOrden;

        // The two worked examples, as written down for the screen.
        FiltroCandidatos jefes;
        jefes.soloJefes = true;
        // With soloJefes set the post type is left out of the statement.
        jefes.tipoPuesto = QStringLiteral("ADMINISTRATIVO");  // ignored for heads
        QTest::newRow("ejemplo jefes")
            << jefes
            << QStringLiteral(
                   " Where   (Empleados.jefe) Order by Empleados.Apaterno, "
                   "Empleados.Amaterno");
        FiltroCandidatos gar;
        gar.porDireccion = true;
        // The area key is a qlonglong inside the filter's direccion field.
        gar.direccion = qlonglong(7);
        gar.porNombre = true;
        gar.apaterno = QStringLiteral("GAR");
        QTest::newRow("ejemplo GAR")
            << gar
            << QStringLiteral(
                   " Where   (Empleados.Direccion = 7) AND  (Empleados.Nombre LIKE '%%') AND "
                   "(Empleados.Apaterno LIKE '%GAR%') AND (Empleados.AMaterno LIKE '%%') AND  "
                   "(CatPuestos.Tipo = 'SERVICIOS') AND  (Empleados.jefe = 0) Order by "
                   "Empleados.Apaterno, Empleados.Amaterno");

        FiltroCandidatos grande;
        grande.porDireccion = true;
        // A large key is printed as plain digits: 1234567 with no separators.
        grande.direccion = qlonglong(1234567);
        // A head's post type is still used as an ordinary type when soloJefes is not set, and it
        // keeps the jefe = 0 condition.
        grande.tipoPuesto = QStringLiteral("JEFE DE DEPARTAMENTO");
        QTest::newRow("clave grande, puesto de jefe sin ser jefe")
            << grande
            << " Where   (Empleados.Direccion = 1234567) AND  (CatPuestos.Tipo = 'JEFE DE "
               "DEPARTAMENTO') AND  (Empleados.jefe = 0)" +
                   kOrden;

        // Typed quotes are doubled: searched for, never executed.
        FiltroCandidatos comillas;
        comillas.porNombre = true;
        comillas.nombre = QStringLiteral("O'BRIEN");
        // Each quote is doubled, so '') OR (1=1 becomes '''') OR (1=1 and stays inside the
        // literal.
        comillas.amaterno = QStringLiteral("'') OR (1=1");
        comillas.tipoPuesto = QStringLiteral("SERVI'CIOS");
        QTest::newRow("comillas")
            << comillas
            << " Where   (Empleados.Nombre LIKE '%O''BRIEN%') AND (Empleados.Apaterno LIKE '%%') "
               "AND (Empleados.AMaterno LIKE '%'''') OR (1=1%') AND  (CatPuestos.Tipo = "
               "'SERVI''CIOS') AND  (Empleados.jefe = 0)" +
                   kOrden;

        FiltroCandidatos acentos;
        acentos.porNombre = true;
        // Accented letters pass through unchanged.
        acentos.nombre = QStringLiteral("MUÑOZ");
        QTest::newRow("acentos") << acentos
                                 << " Where   (Empleados.Nombre LIKE '%MUÑOZ%') AND "
                                    "(Empleados.Apaterno LIKE '%%') AND (Empleados.AMaterno LIKE "
                                    "'%%') AND  (CatPuestos.Tipo = 'SERVICIOS') AND  "
                                    "(Empleados.jefe = 0)" +
                                        kOrden;
    }

    void busqueda() {
        QFETCH(FiltroCandidatos, filtro);
        QFETCH(QString, tras_base);
        QCOMPARE(kastrel::sentenciaBusquedaCandidatos(filtro), kBase + tras_base);
    }

    // Three ways for the area box to hold no choice: an empty QVariant, a typed null qlonglong and
    // an empty string.
    void sinDireccionElegida_data() {
        QTest::addColumn<QVariant>("direccion");
        QTest::newRow("nada elegido") << QVariant();
        QTest::newRow("nulo tipado") << QVariant(QMetaType::fromType<qlonglong>());
        QTest::newRow("texto vacío") << QVariant(QString());
    }

    void sinDireccionElegida() {
        QFETCH(QVariant, direccion);
        FiltroCandidatos f = filtro(true, true, false);
        f.direccion = direccion;
        // With the area ticked, each of these makes the builder throw FiltroIncompleto instead of
        // returning a statement.
        QVERIFY_THROWS_EXCEPTION(kastrel::FiltroIncompleto,
                                 kastrel::sentenciaBusquedaCandidatos(f));
        f.porDireccion = false;  // unticked, the box is not read
        QVERIFY(!kastrel::sentenciaBusquedaCandidatos(f).isEmpty());
    }

    void borrarElegidos() {
        // Clears the Elegido mark on every employee, with no Where clause.
        QCOMPARE(kastrel::sentenciaBorrarElegidos(),
                 QStringLiteral("update Empleados set Elegido = 0"));
    }

    // With a Where clause present, the marked-only condition is joined by AND before the Order by.
    // The initial statement has no Where clause, so one is added at its end, and a trailing \r\n
    // is dropped first.
    void soloElegidos_data() {
        QTest::addColumn<QString>("sentencia");
        QTest::addColumn<QString>("filtrada");

        QTest::newRow("búsqueda")
            << kastrel::sentenciaBusquedaCandidatos(filtro(true, false, false))
            << kBase +
                   " Where   (Empleados.Direccion = 7) AND  (CatPuestos.Tipo = 'SERVICIOS') AND  "
                   "(Empleados.jefe = 0) AND (Empleados.Elegido)" +
                   kOrden;
        QTest::newRow("búsqueda de jefes")
            << kastrel::sentenciaBusquedaCandidatos(filtro(false, false, true))
            << kBase + " Where   (Empleados.jefe) AND (Empleados.Elegido)" + kOrden;
        QTest::newRow("inicial") << kInicial << kInicial + " Where (Empleados.Elegido)";
        QTest::newRow("inicial con salto final") << kInicial + "\r\n"
                                                 << kInicial + " Where (Empleados.Elegido)";
    }

    void soloElegidos() {
        QFETCH(QString, sentencia);
        QFETCH(QString, filtrada);
        const QString una = kastrel::sentenciaSoloElegidos(sentencia);
        QCOMPARE(una, filtrada);
        // Applying the filter twice gives the same text, so a condition already present is not
        // added again.
        QCOMPARE(kastrel::sentenciaSoloElegidos(una), filtrada);
    }

    void columnas() {
        // The names follow the SELECT's column order, including the TipoPuesto and Dependencia
        // aliases.
        QCOMPARE(
            kastrel::columnasCandidatos(),
            QStringList({"ide", "Nombre", "Apaterno", "AMaterno", "Puesto", "TipoPuesto", "Area",
                         "Encargado", "PuestoEnc", "Dependencia", "Elegido", "firmadir"}));
    }
};

QTEST_GUILESS_MAIN(TstCandidatosSql)
#include "tst_candidatos_sql.moc"
