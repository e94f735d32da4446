#include "Sellos.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QtEndian>

#include "Connection.h"
#include "DatabaseError.h"
#include "Transaction.h"

namespace kastrel {

namespace {

// Changing the canonical form means a new tag, so old seals still verify
// under the form they were made with.
constexpr char kVersion[] = "KASTREL-SELLO-1";

void agregarCampo(QByteArray& out, const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        out.append('\0');
        return;
    }
    QByteArray texto;
    switch (v.typeId()) {
        case QMetaType::QDateTime:
        case QMetaType::QDate:
            texto = v.toDateTime().toString(QLatin1String(storedDateFormat())).toUtf8();
            break;
        case QMetaType::Double:
            texto = QByteArray::number(v.toDouble(), 'g', 17);
            break;
        case QMetaType::QByteArray:
            texto = v.toByteArray();
            break;
        default:
            texto = v.toString().toUtf8();
    }
    out.append('\1');
    char largo[4];
    qToBigEndian(quint32(texto.size()), largo);
    out.append(largo, 4);
    out.append(texto);
}

QString lista(const QStringList& columnas, const QString& prefijo) {
    QStringList out;
    for (const QString& c : columnas) out << prefijo + c;
    return out.join(QStringLiteral(", "));
}

// The last seal of the chain: its row's ide and the raw bytes; ide -1 when
// the chain is empty.
std::pair<qint64, QByteArray> ultimo(Connection& conn, const Cadena& c) {
    std::pair<qint64, QByteArray> r{-1, QByteArray()};
    conn.forEachRow(
        QStringLiteral("SELECT ide, Sello FROM %1 ORDER BY ide DESC LIMIT 1").arg(c.tablaSellos),
        {}, [&](const std::vector<QVariant>& f) {
            r = {f[0].toLongLong(), QByteArray::fromHex(f[1].toString().toLatin1())};
        });
    return r;
}

void guardarSello(Connection& conn, const Cadena& c, qint64 ide, qint64 anterior,
                  const QByteArray& sello) {
    conn.execNative(
        QStringLiteral("INSERT INTO %1 (ide, Anterior, Sello) VALUES (?, ?, ?)").arg(c.tablaSellos),
        {ide, anterior < 0 ? QVariant() : QVariant(anterior), QString::fromLatin1(sello.toHex())});
}

}  // namespace

const Cadena& cadenaHistorial() {
    static const Cadena c{
        QStringLiteral("Historial"),
        QStringLiteral("HistorialSellos"),
        {QStringLiteral("Fecha"), QStringLiteral("Usuario"), QStringLiteral("Accion")},
        QStringLiteral("Fecha"),
        QStringLiteral("la bitácora")};
    return c;
}

const Cadena& cadenaEmisiones() {
    static const Cadena c{
        QStringLiteral("Emisiones"),
        QStringLiteral("EmisionesSellos"),
        {QStringLiteral("Fecha"), QStringLiteral("Usuario"), QStringLiteral("Plantilla"),
         QStringLiteral("Periodo"), QStringLiteral("Anio"), QStringLiteral("Filtros"),
         QStringLiteral("Cedulas"), QStringLiteral("Empleados")},
        QStringLiteral("Fecha"),
        QStringLiteral("el registro de cédulas emitidas"),
        false};
    return c;
}

QByteArray formaCanonica(const Cadena& cadena, const std::vector<QVariant>& fila) {
    QByteArray out;
    out.reserve(64 + 16 * int(fila.size()));
    out.append(kVersion, int(sizeof kVersion));
    agregarCampo(out, cadena.tabla);
    for (const QVariant& v : fila) agregarCampo(out, v);
    return out;
}

QByteArray siguienteSello(const QByteArray& anterior, const QByteArray& canonica) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    static const QByteArray cero(32, '\0');
    h.addData(anterior.isEmpty() ? cero : anterior);
    h.addData(canonica);
    return h.result();
}

bool tieneSellos(Connection& conn, const Cadena& cadena) {
    return conn.hasTable(cadena.tablaSellos) && conn.hasTable(cadena.tabla);
}

void sellarFila(Connection& conn, const Cadena& c, qint64 ide) {
    if (!tieneSellos(conn, c)) return;
    Transaction tx(conn, Transaction::Mode::Immediate);
    const auto [anteriorIde, anterior] = ultimo(conn, c);
    if (anteriorIde >= ide)
        throw DatabaseError(
            QStringLiteral("No se puede sellar la fila %1 de %2: ya hay filas selladas después.")
                .arg(ide)
                .arg(c.tabla));
    QByteArray canonica;
    conn.forEachRow(QStringLiteral("SELECT ide, %1 FROM %2 WHERE ide = ?")
                        .arg(lista(c.columnas, QString()), c.tabla),
                    {ide}, [&](const std::vector<QVariant>& f) { canonica = formaCanonica(c, f); });
    if (canonica.isEmpty())
        throw DatabaseError(QStringLiteral("No se puede sellar: no existe la fila %1 de %2.")
                                .arg(ide)
                                .arg(c.tabla));
    guardarSello(conn, c, ide, anteriorIde, siguienteSello(anterior, canonica));
    tx.commit();
}

qint64 agregarSellado(Connection& conn, const Cadena& c, const std::vector<QVariant>& valores) {
    QStringList marcas;
    for (size_t i = 0; i < valores.size(); ++i) marcas << QStringLiteral("?");
    // The row is written inside the lock too, so keys and seals keep one order.
    Transaction tx(conn, Transaction::Mode::Immediate);
    qint64 ide = -1;
    conn.forEachRow(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING ide")
                        .arg(c.tabla, lista(c.columnas.mid(0, int(valores.size())), QString()),
                             marcas.join(QStringLiteral(", "))),
                    valores, [&](const std::vector<QVariant>& f) { ide = f[0].toLongLong(); });
    sellarFila(conn, c, ide);
    tx.commit();
    return ide;
}

int sellarExistentes(Connection& conn, const Cadena& c) {
    Transaction tx(conn, Transaction::Mode::Immediate);
    if (ultimo(conn, c).first >= 0) return -1;
    QByteArray anterior;
    qint64 anteriorIde = -1;
    int filas = 0;
    conn.forEachRow(QStringLiteral("SELECT ide, %1 FROM %2 ORDER BY ide")
                        .arg(lista(c.columnas, QString()), c.tabla),
                    {}, [&](const std::vector<QVariant>& f) {
                        const qint64 ide = f[0].toLongLong();
                        anterior = siguienteSello(anterior, formaCanonica(c, f));
                        guardarSello(conn, c, ide, anteriorIde, anterior);
                        anteriorIde = ide;
                        ++filas;
                    });
    tx.commit();
    return filas;
}

Verificacion verificar(Connection& conn, const Cadena& c) {
    Verificacion v;
    if (!tieneSellos(conn, c)) return v;
    v.actualizada = true;
    // One read transaction, so a desk saving meanwhile cannot show a
    // half-written row and seal.
    Transaction tx(conn, Transaction::Mode::Deferred);
    const int nCols = int(c.columnas.size()) + 1;
    const int iFecha = int(c.columnas.indexOf(c.columnaFecha)) + 1;
    QByteArray anterior;
    qint64 anteriorIde = -1;
    auto romper = [&](Rotura r, qint64 ide) {
        v.rotura = r;
        v.filaRota = ide;
    };
    QVariant fechaRota;
    std::vector<QVariant> fila;
    conn.forEachRow(
        QStringLiteral("SELECT h.ide, %1, s.Anterior, s.Sello FROM %2 h LEFT JOIN %3 s "
                       "ON s.ide = h.ide ORDER BY h.ide")
            .arg(lista(c.columnas, QStringLiteral("h.")), c.tabla, c.tablaSellos),
        {}, [&](const std::vector<QVariant>& f) {
            if (v.rotura != Rotura::Ninguna) return;
            const qint64 ide = f[0].toLongLong();
            const QVariant& enlace = f[size_t(nCols)];
            const QVariant& sello = f[size_t(nCols) + 1];
            if (sello.isNull()) return romper(Rotura::Insertada, ide);
            const qint64 previo = enlace.isNull() ? -1 : enlace.toLongLong();
            if (previo != anteriorIde)
                return romper(previo > anteriorIde ? Rotura::Eliminada : Rotura::Insertada,
                              previo > anteriorIde ? previo : ide);
            fila.assign(f.begin(), f.begin() + nCols);
            const QByteArray calculado = siguienteSello(anterior, formaCanonica(c, fila));
            if (calculado.toHex() != sello.toString().toLatin1()) {
                fechaRota = f[size_t(iFecha)];
                return romper(Rotura::Cambiada, ide);
            }
            if (v.filas == 0) v.primeraFecha = f[size_t(iFecha)].toString();
            v.ultimaFecha = f[size_t(iFecha)].toString();
            ++v.filas;
            anterior = calculado;
            anteriorIde = ide;
        });
    // A seal whose row is gone: the row was deleted.
    conn.forEachRow(QStringLiteral("SELECT s.ide FROM %1 s LEFT JOIN %2 h ON h.ide = s.ide "
                                   "WHERE h.ide IS NULL ORDER BY s.ide LIMIT 1")
                        .arg(c.tablaSellos, c.tabla),
                    {}, [&](const std::vector<QVariant>& f) {
                        const qint64 ide = f[0].toLongLong();
                        if (v.rotura == Rotura::Ninguna || ide < v.filaRota)
                            romper(Rotura::Eliminada, ide);
                    });
    // A changed row whose date no longer fits between its neighbours' was
    // moved rather than rewritten.
    if (v.rotura == Rotura::Cambiada && iFecha > 0 && !fechaRota.isNull()) {
        bool fuera = false;
        conn.forEachRow(QStringLiteral("SELECT 1 FROM %1 WHERE (ide < ? AND %2 > ?) OR "
                                       "(ide > ? AND %2 < ?) LIMIT 1")
                            .arg(c.tabla, c.columnaFecha),
                        {v.filaRota, fechaRota, v.filaRota, fechaRota},
                        [&](const std::vector<QVariant>&) { fuera = true; });
        if (fuera) v.rotura = Rotura::FueraDeOrden;
    }
    if (v.rotura == Rotura::Ninguna) {
        v.ultimaFila = anteriorIde;
        v.ultimoSello = QString::fromLatin1(anterior.toHex());
    }
    tx.commit();
    return v;
}

QString Verificacion::descripcion(const Cadena& c) const {
    QString texto = frase(c);
    if (!texto.isEmpty()) texto[0] = texto[0].toUpper();
    return texto;
}

QString Verificacion::frase(const Cadena& c) const {
    const QString integra = c.femenino ? QStringLiteral("íntegra") : QStringLiteral("íntegro");
    const QString alterada = c.femenino ? QStringLiteral("alterada") : QStringLiteral("alterado");
    if (!actualizada)
        return QStringLiteral(
                   "La base de datos no ha sido actualizada: %1 no tiene sellos. "
                   "Ejecute «kastrel-admin actualizar» para sellarla.")
            .arg(c.nombre);
    switch (rotura) {
        case Rotura::Ninguna:
            if (filas == 0)
                return QStringLiteral("%1 está %2: no tiene filas.").arg(c.nombre, integra);
            return QStringLiteral("%1 está %7: %2 filas, del %3 al %4.\nÚltimo sello (fila %5): %6")
                .arg(c.nombre)
                .arg(filas)
                .arg(fechaLegible(primeraFecha), fechaLegible(ultimaFecha))
                .arg(ultimaFila)
                .arg(selloLegible(ultimoSello), integra);
        case Rotura::Cambiada:
            return QStringLiteral("%1 está %3: la fila %2 fue modificada después de sellarse.")
                .arg(c.nombre)
                .arg(filaRota)
                .arg(alterada);
        case Rotura::Eliminada:
            return QStringLiteral("%1 está %3: falta la fila %2, eliminada después de sellarse.")
                .arg(c.nombre)
                .arg(filaRota)
                .arg(alterada);
        case Rotura::Insertada:
            return QStringLiteral(
                       "%1 está %3: la fila %2 no tiene sello; fue insertada fuera del "
                       "programa.")
                .arg(c.nombre)
                .arg(filaRota)
                .arg(alterada);
        case Rotura::FueraDeOrden:
            return QStringLiteral(
                       "%1 está %3: la fila %2 está fuera de orden; su fecha no sigue a la de "
                       "las filas vecinas.")
                .arg(c.nombre)
                .arg(filaRota)
                .arg(alterada);
    }
    return QString();
}

QString selloLegible(const QString& hex) {
    QStringList grupos;
    for (int i = 0; i < hex.size(); i += 8) grupos << hex.mid(i, 8);
    return grupos.join(u' ');
}

QString fechaLegible(const QString& almacenada) {
    const QDateTime f = QDateTime::fromString(almacenada, QLatin1String(storedDateFormat()));
    if (!f.isValid()) return almacenada;
    return f.toString(f.time() == QTime(0, 0) ? QStringLiteral("dd/MM/yyyy")
                                              : QStringLiteral("dd/MM/yyyy HH:mm"));
}

}  // namespace kastrel
