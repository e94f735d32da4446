/*
 * Copies the five tables of an old Access file into a newly created register. importarAccess
 * checks the source and destination and creates the register in a hidden temporary file beside the
 * destination. It then hands each table, in the order of tablasDelRegistro, to Importador::tabla
 * inside one transaction. Importador rejects texts longer than the register's columns and rows the
 * database refuses, inserts the rest and counts references to keys it has not seen. After commit,
 * the rejected-rows CSV and then the register are renamed into place. Temporales removes any
 * leftover file on an early return or exception.
 */
#include "Importacion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>
#include <memory>
#include <optional>

#include "Actualizacion.h"
#include "ArchivoAccess.h"
#include "Connection.h"
#include "DataSet.h"
#include "DatabaseError.h"
#include "RechazadosCsv.h"
#include "Schema.h"
#include "Transaction.h"

namespace kastrel {

// In this order, so that the catalogues' and users' keys are known when the
// rows that point at them arrive. The log has no key in the old file.
const std::vector<DefTabla>& tablasDelRegistro() {
    // Built on the first call and shared by every later one, so its order is also the order of
    // Informe::tablas.
    static const std::vector<DefTabla> t = {
        {QStringLiteral("Usuarios"), {"ide", "Usuario", "pass"}},
        {QStringLiteral("CatAreas"), {"ide", "Area", "Encargado", "PuestoEnc", "Directivos"}},
        {QStringLiteral("CatPuestos"), {"ide", "Puesto", "Tipo"}},
        {QStringLiteral("Empleados"),
         {"ide", "Nombre", "Apaterno", "AMaterno", "Direccion", "Puesto", "jefe", "firmadir",
          "Elegido"}},
        {QStringLiteral("Historial"), {"Fecha", "Usuario", "Accion"}},
    };
    return t;
}

namespace {

// Thrown when the progress callback returns false, to unwind out of the table loop and the open
// transaction; importarAccess reports it as Interrumpida.
struct Interrumpida {};

// The temporary register and rejected-rows file; removed unless kept.
struct Temporales {
    QString base, csv;
    // A name that importarAccess clears is kept; empty names are skipped.
    ~Temporales() {
        for (const QString& f : {base, base + QStringLiteral("-journal"), csv})
            if (!f.isEmpty()) QFile::remove(f);
    }
};

// Reserves a unique hidden name in the destination's own folder, so the final rename stays in one
// directory. Example: /datos/reg.db gives /datos/.reg.db.importando- plus six unique characters;
// empty when the file cannot be created.
QString nombreTemporal(const QString& destino) {
    const QFileInfo d(destino);
    QTemporaryFile f(d.absoluteDir().filePath(QLatin1Char('.') + d.fileName() +
                                              QStringLiteral(".importando-XXXXXX")));
    f.setAutoRemove(true);
    if (!f.open()) return QString();
    return f.fileName();  // removed on return; the register is made there
}

// A null cell becomes an invalid QVariant; a date is bound as the text of textoFecha.
QVariant valor(const Celda& c) {
    switch (c.tipo) {
        case Celda::Tipo::Nulo:
            return QVariant();
        case Celda::Tipo::Entero:
            return QVariant(qlonglong(c.entero));
        case Celda::Tipo::Real:
            return QVariant(c.real);
        case Celda::Tipo::Fecha:
            return textoFecha(c.real);
        case Celda::Tipo::Texto:
            return QString::fromUtf8(c.texto);
    }
    return QVariant();
}

// Text limits of the register's columns, as the screens read them.
std::vector<int> limites(Connection& conn, const DefTabla& def) {
    Table t(&conn);
    t.setTableName(def.nombre);
    t.Open();
    std::vector<int> l;
    for (const QString& c : def.columnas) {
        const int i = t.FindFieldIndex(c);
        // Only text fields get a limit; a missing or non-text column gets 0, which skips the
        // length check.
        l.push_back(i >= 0 && t.fieldDef(i).type == FieldType::Text ? t.fieldDef(i).size : 0);
    }
    return l;
}

// Keeps the user, area and position keys imported so far across all tables, so one Importador must
// serve the whole import in table order.
class Importador {
  public:
    Importador(Informe& informe, const OpcionesImportacion& o) : inf(informe), op(o) {}

    void tabla(ArchivoAccess& archivo, Connection& conn, const DefTabla& def, CuentaTabla& cuenta,
               RechazadosCsv* csv) {
        // Columns come back in the order of def.columnas, so fila[k], limite[k] and the k-th
        // placeholder refer to the same column.
        auto origen = archivo.abrir(def.nombre, def.columnas);
        const qint64 total = origen->filasDeclaradas();
        const std::vector<int> limite = limites(conn, def);
        QStringList marcas;
        for (qsizetype i = 0; i < def.columnas.size(); ++i) marcas << QStringLiteral("?");
        Statement insertar(conn, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                     .arg(def.nombre, def.columnas.join(QLatin1String(", ")),
                                          marcas.join(QLatin1String(", "))));
        const bool conClave = def.columnas.first() == QLatin1String("ide");
        std::vector<Celda> fila;
        std::vector<QVariant> valores(size_t(def.columnas.size()));
        while (origen->siguiente(fila)) {
            ++cuenta.leidas;
            // A key is reported only when ide holds an integer; Historial, or a null ide, gives an
            // empty key.
            const QString clave = conClave && fila[0].tipo == Celda::Tipo::Entero
                                      ? QString::number(fila[0].entero)
                                      : QString();
            bool rechazada = false;
            // Each column over its limit adds its own Rechazo, so one row may add several entries
            // but counts once in rechazadas. Example: 53 characters against a limit of 50 records
            // largo 53, limite 50.
            for (size_t k = 0; k < fila.size(); ++k) {
                if (fila[k].tipo != Celda::Tipo::Texto || limite[k] <= 0) continue;
                const int largo = caracteresUtf8(fila[k].texto);
                if (largo <= limite[k]) continue;
                inf.rechazos.push_back({def.nombre, cuenta.leidas, clave,
                                        def.columnas[qsizetype(k)], largo, limite[k], QString()});
                rechazada = true;
            }
            // A row already rejected for length is never inserted; a DatabaseError rejects only
            // that row, with the database's message, and the loop goes on.
            if (!rechazada) {
                for (size_t k = 0; k < fila.size(); ++k) valores[k] = valor(fila[k]);
                try {
                    insertar.reset();
                    insertar.bindAll(valores);
                    insertar.step();
                } catch (const DatabaseError& e) {
                    inf.rechazos.push_back(
                        {def.nombre, cuenta.leidas, clave, QString(), 0, 0, e.message()});
                    rechazada = true;
                }
            }
            // Only imported rows feed contarReferencias, so the key of a rejected catalogue row
            // stays unknown and references to it count as missing.
            if (rechazada) {
                ++cuenta.rechazadas;
                if (csv) csv->fila(def.nombre, def.columnas, cuenta.leidas, fila);
            } else {
                ++cuenta.importadas;
                contarReferencias(def.nombre, fila);
            }
            // Example: 1200 rows call the callback at 500, 1000 and, after the loop, 1200; a false
            // return at any of them throws Interrumpida.
            if (cuenta.leidas % 500 == 0 && op.avance &&
                !op.avance(def.nombre, cuenta.leidas, total))
                throw Interrumpida();
        }
        if (op.avance && !op.avance(def.nombre, cuenta.leidas, total)) throw Interrumpida();
    }

  private:
    // Catalogue and user keys are few; the big tables are never held.
    void contarReferencias(const QString& tabla, const std::vector<Celda>& f) {
        auto falta = [](const Celda& c, const QSet<qint64>& claves) {
            return c.tipo == Celda::Tipo::Entero && !claves.contains(c.entero);
        };
        // Relies on the table order: the key sets are filled before Empleados and Historial are
        // checked. Only an integer missing from its set counts, so a null reference is not
        // counted.
        if (tabla == QLatin1String("Usuarios"))
            usuarios.insert(f[0].entero);
        else if (tabla == QLatin1String("CatAreas"))
            areas.insert(f[0].entero);
        else if (tabla == QLatin1String("CatPuestos"))
            puestos.insert(f[0].entero);
        else if (tabla == QLatin1String("Empleados")) {
            inf.sinArea += falta(f[4], areas);
            inf.sinPuesto += falta(f[5], puestos);
        } else if (tabla == QLatin1String("Historial"))
            inf.sinUsuario += falta(f[1], usuarios);
    }

    Informe& inf;
    const OpcionesImportacion& op;
    QSet<qint64> usuarios, areas, puestos;
};

}  // namespace

// Example: /datos/reg.db gives /datos/reg-rechazados.csv; completeBaseName drops only the last
// suffix.
QString rutaRechazados(const QString& destino) {
    const QFileInfo d(destino);
    return d.absoluteDir().filePath(d.completeBaseName() + QStringLiteral("-rechazados.csv"));
}

Informe importarAccess(const QString& origen, const QString& destino,
                       const OpcionesImportacion& op) {
    Informe inf;
    inf.origen = origen;
    inf.destino = destino;
    // Same order as tablasDelRegistro, so inf.tablas[i] counts table i.
    for (const DefTabla& t : tablasDelRegistro()) inf.tablas.push_back({t.nombre});
    auto fallo = [&](Informe::Final f, const QString& causa) {
        inf.final = f;
        inf.error = causa;
        return inf;
    };
    if (QFileInfo::exists(destino))
        return fallo(Informe::Final::Error,
                     QStringLiteral("El destino %1 ya existe y no se sobrescribe.").arg(destino));
    // These checks run before anything is created, so this Error writes nothing.
    if (op.omitirRechazados && QFileInfo::exists(rutaRechazados(destino)))
        return fallo(Informe::Final::Error,
                     QStringLiteral("El archivo de filas rechazadas %1 ya existe y no se "
                                    "sobrescribe.")
                         .arg(rutaRechazados(destino)));
    // Declared outside the try so its destructor runs after every return and catch below.
    Temporales tmp;
    try {
        ArchivoAccess archivo(origen);
        // Every table is checked before the register exists, so a source missing one leaves
        // nothing behind.
        for (const DefTabla& t : tablasDelRegistro())
            if (!archivo.tieneTabla(t.nombre))
                return fallo(
                    Informe::Final::Error,
                    QStringLiteral("El archivo %1 no tiene la tabla %2.").arg(origen, t.nombre));
        tmp.base = nombreTemporal(destino);
        if (tmp.base.isEmpty())
            return fallo(
                Informe::Final::Error,
                QStringLiteral("No se puede escribir en la carpeta del destino %1.").arg(destino));
        try {
            if (op.esquema.isEmpty())
                createDatabase(tmp.base);
            else
                createDatabase(tmp.base, op.esquema);
        } catch (const DatabaseError& e) {
            return fallo(
                Informe::Final::Error,
                QStringLiteral("No se puede crear el destino %1: %2").arg(destino, e.message()));
        }
        // Written under a temporary name until the import succeeds; failure to create it arrives
        // as a DatabaseError.
        std::optional<RechazadosCsv> csv;
        if (op.omitirRechazados) {
            tmp.csv = tmp.base + QStringLiteral(".csv");
            csv.emplace(tmp.csv);
        }
        Importador importador(inf, op);
        {
            Connection conn;
            conn.Open(tmp.base);
            Transaction tx(conn);
            for (size_t i = 0; i < tablasDelRegistro().size(); ++i)
                importador.tabla(archivo, conn, tablasDelRegistro()[i], inf.tablas[i],
                                 csv ? &*csv : nullptr);
            // Without omitirRechazados one rejection refuses everything: the method returns before
            // commit and Temporales removes the register.
            if (!inf.rechazos.empty() && !op.omitirRechazados) {
                inf.final = Informe::Final::Rechazada;
                return inf;
            }
            // The log comes in whole, so it is sealed as it stands.
            sellarBitacoraExistente(conn);
            tx.commit();
        }
        // The rejected rows go into place first: a register without them
        // would lose them silently.
        if (csv) {
            csv->cerrar();
            // With no rejections the CSV keeps its temporary name and Temporales removes it.
            if (!inf.rechazos.empty()) {
                inf.csvRechazados = rutaRechazados(destino);
                if (!QFile::rename(tmp.csv, inf.csvRechazados))
                    return fallo(Informe::Final::FalloEscritura,
                                 QStringLiteral("No se pudo escribir %1.").arg(inf.csvRechazados));
                // tmp.csv now names the final CSV, so if the register's rename fails, the CSV is
                // removed too and csvRechazados is cleared, leaving neither file.
                tmp.csv = inf.csvRechazados;
            }
        }
        if (!QFile::rename(tmp.base, destino)) {
            inf.csvRechazados.clear();
            return fallo(Informe::Final::FalloEscritura,
                         QStringLiteral("No se pudo poner el registro en %1.").arg(destino));
        }
        // Clearing both names keeps the renamed files when Temporales is destroyed.
        tmp.base.clear();
        tmp.csv.clear();
        inf.final = inf.rechazos.empty() ? Informe::Final::Completa : Informe::Final::ConRechazos;
    } catch (const ErrorOrigen& e) {
        return fallo(Informe::Final::Error, e.mensaje());
    } catch (const DatabaseError& e) {
        // Any DatabaseError escaping the copy, including those RechazadosCsv throws, counts as a
        // write failure.
        return fallo(
            Informe::Final::FalloEscritura,
            QStringLiteral("No se pudo escribir el registro %1: %2").arg(destino, e.message()));
    } catch (const Interrumpida&) {
        // The temporary files still carry their names here, so nothing written survives.
        inf.final = Informe::Final::Interrumpida;
    }
    return inf;
}

}  // namespace kastrel
