#include "Sellos.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QtEndian>
#include <charconv>

#include "Connection.h"
#include "DatabaseError.h"
#include "Transaction.h"

namespace kastrel {

namespace {

// Changing the canonical form means a new tag, so old seals still verify
// under the form they were made with.
constexpr char kVersion[] = "KASTREL-SELLO-1";

void agregarBytes(QByteArray& out, const char* datos, qsizetype n) {
    char largo[5] = {'\1'};
    qToBigEndian(quint32(n), largo + 1);
    out.append(largo, 5);
    out.append(datos, n);
}

void agregarCampo(QByteArray& out, const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        out.append('\0');
        return;
    }
    switch (v.typeId()) {
        case QMetaType::QByteArray: {
            // Texts read as their stored UTF-8 bytes: the common case, no copy.
            const auto* b = static_cast<const QByteArray*>(v.constData());
            agregarBytes(out, b->constData(), b->size());
            return;
        }
        case QMetaType::LongLong:
        case QMetaType::Int: {
            char cifras[24];
            const auto r = std::to_chars(cifras, cifras + sizeof cifras, v.toLongLong());
            agregarBytes(out, cifras, r.ptr - cifras);
            return;
        }
        default:
            break;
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
        default:
            texto = v.toString().toUtf8();
    }
    agregarBytes(out, texto.constData(), texto.size());
}

// The raw seal against its stored hexadecimal text, without building one.
bool igualHex(const QByteArray& crudo, const QByteArray& hex) {
    static constexpr char digitos[] = "0123456789abcdef";
    if (hex.size() != 2 * crudo.size()) return false;
    for (qsizetype i = 0; i < crudo.size(); ++i) {
        const auto b = uchar(crudo[i]);
        if (hex[2 * i] != digitos[b >> 4] || hex[2 * i + 1] != digitos[b & 15]) return false;
    }
    return true;
}

// The version tag and the table's name, the same for every row of a chain.
QByteArray encabezado(const Cadena& c) {
    QByteArray out(kVersion, qsizetype(sizeof kVersion));
    agregarCampo(out, c.tabla);
    return out;
}

// The canonical form of `n` fields into `out`, reusing its memory.
void canonica(QByteArray& out, const QByteArray& cabeza, const QVariant* campos, size_t n) {
    out.resize(0);
    out.append(cabeza);
    for (size_t i = 0; i < n; ++i) agregarCampo(out, campos[i]);
}

// Names quoted in the statements: a server keeps the tables' mixed case
// only for a quoted name, and a file takes either.
QString q(const QString& nombre) { return QLatin1Char('"') + nombre + QLatin1Char('"'); }

QString lista(const QStringList& columnas, const QString& prefijo) {
    QStringList out;
    for (const QString& c : columnas) out << prefijo + q(c);
    return out.join(QStringLiteral(", "));
}

// The last seal of the chain: its row's ide and the raw bytes; ide -1 when
// the chain is empty.
std::pair<qint64, QByteArray> ultimo(Connection& conn, const Cadena& c) {
    std::pair<qint64, QByteArray> r{-1, QByteArray()};
    conn.forEachRow(QStringLiteral("SELECT ide, \"Sello\" FROM %1 ORDER BY ide DESC LIMIT 1")
                        .arg(q(c.tablaSellos)),
                    {}, [&](const std::vector<QVariant>& f) {
                        r = {f[0].toLongLong(), QByteArray::fromHex(f[1].toString().toLatin1())};
                    });
    return r;
}

void guardarSello(Connection& conn, const Cadena& c, qint64 ide, qint64 anterior,
                  const QByteArray& sello) {
    conn.execNative(
        QStringLiteral("INSERT INTO %1 (ide, \"Anterior\", \"Sello\") VALUES (?, ?, ?)")
            .arg(q(c.tablaSellos)),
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
    canonica(out, encabezado(cadena), fila.data(), fila.size());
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
    // The row and the chain's last seal in one statement: a save pays for
    // as few round trips as can be.
    const int n = int(c.columnas.size()) + 1;
    QByteArray canonica, anterior;
    qint64 anteriorIde = -1;
    conn.forEachRow(
        QStringLiteral("SELECT h.ide, %1, s.ide, s.\"Sello\" FROM %2 h LEFT JOIN "
                       "(SELECT ide, \"Sello\" FROM %3 ORDER BY ide DESC LIMIT 1) s "
                       "ON 1 = 1 WHERE h.ide = ?")
            .arg(lista(c.columnas, QStringLiteral("h.")), q(c.tabla), q(c.tablaSellos)),
        {ide},
        [&](const std::vector<QVariant>& f) {
            canonica.resize(0);
            canonica = formaCanonica(c, std::vector<QVariant>(f.begin(), f.begin() + n));
            if (!f[size_t(n)].isNull()) {
                anteriorIde = f[size_t(n)].toLongLong();
                anterior = QByteArray::fromHex(f[size_t(n) + 1].toByteArray());
            }
        },
        true);
    if (canonica.isEmpty())
        throw DatabaseError(QStringLiteral("No se puede sellar: no existe la fila %1 de %2.")
                                .arg(ide)
                                .arg(c.tabla));
    if (anteriorIde >= ide)
        throw DatabaseError(
            QStringLiteral("No se puede sellar la fila %1 de %2: ya hay filas selladas después.")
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
                        .arg(q(c.tabla), lista(c.columnas.mid(0, int(valores.size())), QString()),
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
    conn.forEachRow(
        QStringLiteral("SELECT ide, %1 FROM %2 ORDER BY ide")
            .arg(lista(c.columnas, QString()), q(c.tabla)),
        {},
        [&](const std::vector<QVariant>& f) {
            const qint64 ide = f[0].toLongLong();
            anterior = siguienteSello(anterior, formaCanonica(c, f));
            guardarSello(conn, c, ide, anteriorIde, anterior);
            anteriorIde = ide;
            ++filas;
        },
        true);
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
    qint64 primera = -1;
    const QByteArray cabeza = encabezado(c);
    QByteArray forma;
    conn.forEachRow(
        QStringLiteral("SELECT h.ide, %1, s.\"Anterior\", s.\"Sello\" FROM %2 h LEFT JOIN "
                       "%3 s ON s.ide = h.ide ORDER BY h.ide")
            .arg(lista(c.columnas, QStringLiteral("h.")), q(c.tabla), q(c.tablaSellos)),
        {},
        [&](const std::vector<QVariant>& f) {
            if (v.rotura != Rotura::Ninguna) return;
            const qint64 ide = f[0].toLongLong();
            const QVariant& enlace = f[size_t(nCols)];
            const QVariant& sello = f[size_t(nCols) + 1];
            if (sello.isNull()) return romper(Rotura::Insertada, ide);
            const qint64 previo = enlace.isNull() ? -1 : enlace.toLongLong();
            if (previo != anteriorIde)
                return romper(previo > anteriorIde ? Rotura::Eliminada : Rotura::Insertada,
                              previo > anteriorIde ? previo : ide);
            canonica(forma, cabeza, f.data(), size_t(nCols));
            const QByteArray calculado = siguienteSello(anterior, forma);
            if (!igualHex(calculado, sello.toByteArray())) {
                const QByteArray fecha = f[size_t(iFecha)].toByteArray();
                fechaRota = f[size_t(iFecha)].isNull()
                                ? QVariant()
                                : QVariant(QByteArray(fecha.constData(), fecha.size()));
                return romper(Rotura::Cambiada, ide);
            }
            if (v.filas == 0) primera = ide;
            ++v.filas;
            anterior = calculado;
            anteriorIde = ide;
        },
        true);
    // The dates of the first and last rows, read once the walk is over.
    if (v.filas > 0)
        conn.forEachRow(QStringLiteral("SELECT %1 FROM %2 WHERE ide IN (?, ?) ORDER BY ide")
                            .arg(q(c.columnaFecha), q(c.tabla)),
                        {primera, anteriorIde}, [&](const std::vector<QVariant>& f) {
                            (v.primeraFecha.isNull() ? v.primeraFecha : v.ultimaFecha) =
                                f[0].toString();
                        });
    if (v.ultimaFecha.isNull()) v.ultimaFecha = v.primeraFecha;
    // A seal whose row is gone: the row was deleted. When every row had its
    // seal and there are no more seals than rows, there is none to look for.
    qint64 sellos = 0;
    if (v.rotura == Rotura::Ninguna)
        conn.forEachRow(QStringLiteral("SELECT count(*) FROM %1").arg(q(c.tablaSellos)), {},
                        [&](const std::vector<QVariant>& f) { sellos = f[0].toLongLong(); });
    if (v.rotura != Rotura::Ninguna || sellos != v.filas)
        conn.forEachRow(QStringLiteral("SELECT s.ide FROM %1 s LEFT JOIN %2 h ON h.ide = s.ide "
                                       "WHERE h.ide IS NULL ORDER BY s.ide LIMIT 1")
                            .arg(q(c.tablaSellos), q(c.tabla)),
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
                            .arg(q(c.tabla), q(c.columnaFecha)),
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
