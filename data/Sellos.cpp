#include "Sellos.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QtEndian>
#include <charconv>
#include <cstring>
#include <optional>

#include "Connection.h"
#include "DatabaseError.h"
#include "Transaction.h"

namespace kastrel {

namespace {

// Changing the canonical form means a new tag, so old seals still verify
// under the form they were made with.
constexpr char kVersion[] = "KASTREL-SELLO-1";

// The canonical form being written, in a buffer kept from row to row and
// filled through a pointer: appending to a QByteArray piece by piece cost
// as much as reading the row.
class Forma {
  public:
    void empezar(QByteArrayView cabeza) {
        n = 0;
        poner(cabeza.data(), cabeza.size());
    }
    void nulo() { poner("", 1); }
    void bytes(const char* datos, qsizetype largo) {
        char prefijo[5] = {'\1'};
        qToBigEndian(quint32(largo), prefijo + 1);
        poner(prefijo, 5);
        poner(datos, largo);
    }
    void entero(qint64 x) {
        char cifras[24];
        const auto r = std::to_chars(cifras, cifras + sizeof cifras, x);
        bytes(cifras, r.ptr - cifras);
    }
    void real(double x) {
        const QByteArray texto = QByteArray::number(x, 'g', 17);
        bytes(texto.constData(), texto.size());
    }
    QByteArrayView vista() const { return {buf.data(), n}; }

  private:
    void poner(const char* p, qsizetype k) {
        if (size_t(n + k) > buf.size()) buf.resize(std::max(2 * buf.size(), size_t(n + k) + 256));
        std::memcpy(buf.data() + n, p, size_t(k));
        n += k;
    }
    std::vector<char> buf;
    qsizetype n = 0;
};

void agregarCampo(Forma& out, const QVariant& v) {
    if (!v.isValid() || v.isNull()) return out.nulo();
    switch (v.typeId()) {
        case QMetaType::QByteArray: {
            // Texts read as their stored UTF-8 bytes: the common case, no copy.
            const auto* b = static_cast<const QByteArray*>(v.constData());
            return out.bytes(b->constData(), b->size());
        }
        case QMetaType::LongLong:
        case QMetaType::Int:
            return out.entero(v.toLongLong());
        case QMetaType::Double:
            return out.real(v.toDouble());
        default:
            break;
    }
    const QByteArray texto =
        v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate
            ? v.toDateTime().toString(QLatin1String(storedDateFormat())).toUtf8()
            : v.toString().toUtf8();
    out.bytes(texto.constData(), texto.size());
}

// The same field straight from the statement's row, as its stored bytes: a
// text read this way seals exactly as the QVariant over those bytes above.
void agregarColumna(Forma& out, const Statement& st, int i) {
    switch (st.kind(i)) {
        case ValueKind::Null:
            return out.nulo();
        case ValueKind::Integer:
            return out.entero(st.integer(i));
        case ValueKind::Float:
            return out.real(st.real(i));
        case ValueKind::Text: {
            const auto [texto, largo] = st.text(i);
            return out.bytes(texto, largo);
        }
    }
}

// The canonical form of the row's columns [0, n).
QByteArrayView canonica(Forma& out, const QByteArray& cabeza, const Statement& st, int n) {
    out.empezar(cabeza);
    for (int i = 0; i < n; ++i) agregarColumna(out, st, i);
    return out.vista();
}

// The raw seal against its stored hexadecimal text, without building one.
bool igualHex(QByteArrayView crudo, std::pair<const char*, int> hex) {
    static constexpr char digitos[] = "0123456789abcdef";
    if (hex.second != 2 * crudo.size()) return false;
    for (qsizetype i = 0; i < crudo.size(); ++i) {
        const auto b = uchar(crudo[i]);
        if (hex.first[2 * i] != digitos[b >> 4] || hex.first[2 * i + 1] != digitos[b & 15])
            return false;
    }
    return true;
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

// Writes one seal through `guardar`, the chain's prepared insert.
void guardarSello(Statement& guardar, qint64 ide, qint64 anterior, QByteArrayView sello) {
    guardar.bind(1, ide);
    guardar.bind(2, anterior < 0 ? QVariant() : QVariant(anterior));
    guardar.bindText(3, sello.toByteArray().toHex());
    while (guardar.step()) {
    }
    guardar.reset();
}

// The chain with its statements and fixed start made once.
Cadena preparada(Cadena c) {
    Forma cabeza;
    cabeza.empezar(QByteArrayView(kVersion, qsizetype(sizeof kVersion)));
    agregarCampo(cabeza, c.tabla);
    c.cabeza = cabeza.vista().toByteArray();
    // The row, then the chain's last seal: one statement, so a save pays for
    // as few round trips as can be.
    c.leerFila = QStringLiteral(
                     "SELECT h.ide, %1, s.ide, s.\"Sello\" FROM %2 h LEFT JOIN %3 s "
                     "ON s.ide = (SELECT max(ide) FROM %3) WHERE h.ide = ?")
                     .arg(lista(c.columnas, QStringLiteral("h.")), q(c.tabla), q(c.tablaSellos));
    c.guardarSello =
        QStringLiteral("INSERT INTO %1 (ide, \"Anterior\", \"Sello\") VALUES (?, ?, ?)")
            .arg(q(c.tablaSellos));
    c.recorrer = QStringLiteral(
                     "SELECT h.ide, %1, s.\"Anterior\", s.\"Sello\" FROM %2 h LEFT JOIN "
                     "%3 s ON s.ide = h.ide ORDER BY h.ide")
                     .arg(lista(c.columnas, QStringLiteral("h.")), q(c.tabla), q(c.tablaSellos));
    return c;
}

// The seal that follows the raw `anterior` (32 bytes, zeros before the
// first row) over `forma`, in `h`; valid until `h` is used again.
QByteArrayView encadenar(QCryptographicHash& h, QByteArrayView anterior, QByteArrayView forma) {
    h.reset();
    h.addData(anterior);
    h.addData(forma);
    return h.resultView();
}

const QByteArray& sinAnterior() {
    static const QByteArray cero(32, '\0');
    return cero;
}

}  // namespace

const Cadena& cadenaHistorial() {
    static const Cadena c =
        preparada({QStringLiteral("Historial"),
                   QStringLiteral("HistorialSellos"),
                   {QStringLiteral("Fecha"), QStringLiteral("Usuario"), QStringLiteral("Accion")},
                   QStringLiteral("Fecha"),
                   QStringLiteral("la bitácora")});
    return c;
}

const Cadena& cadenaEmisiones() {
    static const Cadena c =
        preparada({QStringLiteral("Emisiones"),
                   QStringLiteral("EmisionesSellos"),
                   {QStringLiteral("Fecha"), QStringLiteral("Usuario"), QStringLiteral("Plantilla"),
                    QStringLiteral("Periodo"), QStringLiteral("Anio"), QStringLiteral("Filtros"),
                    QStringLiteral("Cedulas"), QStringLiteral("Empleados")},
                   QStringLiteral("Fecha"),
                   QStringLiteral("el registro de cédulas emitidas"),
                   false});
    return c;
}

QByteArray formaCanonica(const Cadena& cadena, const std::vector<QVariant>& fila) {
    Forma out;
    out.empezar(cadena.cabeza);
    for (const QVariant& v : fila) agregarCampo(out, v);
    return out.vista().toByteArray();
}

QByteArray siguienteSello(const QByteArray& anterior, const QByteArray& canonica) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    return encadenar(h, anterior.isEmpty() ? sinAnterior() : anterior, canonica).toByteArray();
}

bool tieneSellos(Connection& conn, const Cadena& cadena) {
    return conn.hasTable(cadena.tablaSellos) && conn.hasTable(cadena.tabla);
}

void sellarFila(Connection& conn, const Cadena& c, qint64 ide) {
    if (!tieneSellos(conn, c)) return;
    // Inside a save on a file, the row was written in the caller's
    // transaction, which so holds the write lock; a savepoint would add two
    // statements and nothing else, as a failed insert undoes itself there.
    // A server's failed statement spoils the transaction, so it keeps one.
    std::optional<Transaction> tx;
    if (conn.transactionDepth() == 0 || conn.engine() != Engine::SQLite)
        tx.emplace(conn, Transaction::Mode::Immediate);
    const int n = int(c.columnas.size()) + 1;
    Forma forma;
    QByteArray anterior = sinAnterior();
    qint64 anteriorIde = -1;
    {
        Statement st(conn, c.leerFila);
        st.bind(1, ide);
        if (!st.step())
            throw DatabaseError(QStringLiteral("No se puede sellar: no existe la fila %1 de %2.")
                                    .arg(ide)
                                    .arg(c.tabla));
        canonica(forma, c.cabeza, st, n);
        if (st.kind(n) != ValueKind::Null) {
            anteriorIde = st.integer(n);
            const auto [hex, largo] = st.text(n + 1);
            anterior = QByteArray::fromHex(QByteArray::fromRawData(hex, largo));
        }
    }
    if (anteriorIde >= ide)
        throw DatabaseError(
            QStringLiteral("No se puede sellar la fila %1 de %2: ya hay filas selladas después.")
                .arg(ide)
                .arg(c.tabla));
    QCryptographicHash h(QCryptographicHash::Sha256);
    Statement guardar(conn, c.guardarSello);
    guardarSello(guardar, ide, anteriorIde, encadenar(h, anterior, forma.vista()));
    if (tx) tx->commit();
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
    QCryptographicHash h(QCryptographicHash::Sha256);
    QByteArray anterior = sinAnterior();
    Forma forma;
    qint64 anteriorIde = -1;
    int filas = 0;
    Statement st(conn, QStringLiteral("SELECT ide, %1 FROM %2 ORDER BY ide")
                           .arg(lista(c.columnas, QString()), q(c.tabla)));
    const int n = int(c.columnas.size()) + 1;
    // One insert prepared for the whole log: an import seals every row.
    Statement guardar(conn, c.guardarSello);
    while (st.step()) {
        const qint64 ide = st.integer(0);
        anterior = encadenar(h, anterior, canonica(forma, c.cabeza, st, n)).toByteArray();
        guardarSello(guardar, ide, anteriorIde, anterior);
        anteriorIde = ide;
        ++filas;
    }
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
    // The walk reads each row's stored bytes in place and hashes them with
    // one hash object: per row it costs little more than the hashing.
    QCryptographicHash h(QCryptographicHash::Sha256);
    char anterior[32] = {};
    qint64 anteriorIde = -1;
    auto romper = [&](Rotura r, qint64 ide) {
        v.rotura = r;
        v.filaRota = ide;
    };
    QVariant fechaRota;
    qint64 primera = -1;
    Forma forma;
    {
        Statement st(conn, c.recorrer);
        while (v.rotura == Rotura::Ninguna && st.step()) {
            const qint64 ide = st.integer(0);
            if (st.kind(nCols + 1) == ValueKind::Null) {
                romper(Rotura::Insertada, ide);
                break;
            }
            const qint64 previo = st.kind(nCols) == ValueKind::Null ? -1 : st.integer(nCols);
            if (previo != anteriorIde) {
                romper(previo > anteriorIde ? Rotura::Eliminada : Rotura::Insertada,
                       previo > anteriorIde ? previo : ide);
                break;
            }
            const QByteArrayView calculado = encadenar(h, QByteArrayView(anterior, sizeof anterior),
                                                       canonica(forma, c.cabeza, st, nCols));
            if (!igualHex(calculado, st.text(nCols + 1))) {
                if (st.kind(iFecha) != ValueKind::Null) {
                    const auto [fecha, largo] = st.text(iFecha);
                    fechaRota = QByteArray(fecha, largo);
                }
                romper(Rotura::Cambiada, ide);
                break;
            }
            if (v.filas == 0) primera = ide;
            ++v.filas;
            std::memcpy(anterior, calculado.data(), sizeof anterior);
            anteriorIde = ide;
        }
    }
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
        v.ultimoSello = QString::fromLatin1(
            v.filas > 0 ? QByteArray(anterior, sizeof anterior).toHex() : QByteArray());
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
