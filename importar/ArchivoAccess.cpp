/*
 * Reads an Access file through libmdb. ArchivoAccess opens it, checks that its size is a whole
 * number of pages and loads the table catalogue. abrir then builds a TablaAccess for one table,
 * with a map from the file's columns to the positions asked for. TablaAccess::siguiente fetches
 * rows one at a time, cracks each into its fields and turns every requested field into a Celda,
 * throwing ErrorOrigen when rows or memo texts are missing. Both objects share one MdbHandle that
 * only ArchivoAccess closes, so a table must not be read once its file is gone.
 */
#include "ArchivoAccess.h"

// glib must come before mdbtools.h, which includes it inside extern "C".
#include <glib.h>
#include <mdbtools.h>

#include <QDate>
#include <QFileInfo>
#include <cmath>

namespace kastrel {

namespace {
// Row offsets on a data page carry flags in their top bits.
constexpr int kMascaraDesplazamiento = 0x1fff;
}  // namespace

// Example: -1.25 truncates to day -1 and a fraction of 0.25 (21600 seconds), giving 1899-12-29
// 06:00:00; 2.5 gives 1900-01-01 12:00:00.
QString textoFecha(double dias) {
    // Access keeps the day in the whole part and the time of day, unsigned,
    // in the fraction, also before 1899-12-30.
    double entero = std::trunc(dias);
    qint64 segundos = std::llround(std::fabs(dias - entero) * 86400.0);
    qint64 dia = qint64(entero);
    // Rounding can reach a whole day: 0.9999999 gives 86400 seconds, which becomes day 1 at
    // 00:00:00 instead of 24:00:00.
    if (segundos >= 86400) {
        segundos -= 86400;
        ++dia;
    }
    const QDate fecha = QDate(1899, 12, 30).addDays(dia);
    char texto[32];
    std::snprintf(texto, sizeof texto, "%04d-%02d-%02d %02d:%02d:%02d", fecha.year(), fecha.month(),
                  fecha.day(), int(segundos / 3600), int(segundos / 60 % 60), int(segundos % 60));
    return QString::fromLatin1(texto);
}

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so a multi-byte character
// counts once: "año" is four bytes and three characters.
int caracteresUtf8(const QByteArray& texto) {
    int n = 0;
    for (char c : texto)
        if ((static_cast<unsigned char>(c) & 0xc0) != 0x80) ++n;
    return n;
}

struct ArchivoAccess::Datos {
    MdbHandle* mdb = nullptr;
    ~Datos() {
        if (mdb) mdb_close(mdb);
    }
};

// Borrows the MdbHandle without closing it and frees only the table definition; leidas counts rows
// returned so far, pedidas the columns asked for, and campos is the buffer mdb_crack_row fills.
struct TablaAccess::Datos {
    MdbHandle* mdb = nullptr;
    MdbTableDef* tabla = nullptr;
    QString archivo;
    // For each column of the file, where its cell goes in the row asked
    // for; -1 when it is not asked for.
    std::vector<int> destino;
    std::vector<MdbField> campos;
    size_t pedidas = 0;
    qint64 leidas = 0;
    ~Datos() {
        if (tabla) mdb_free_tabledef(tabla);
    }
};

TablaAccess::TablaAccess(std::unique_ptr<Datos> datos) : d(std::move(datos)) {}
TablaAccess::~TablaAccess() = default;

qint64 TablaAccess::filasDeclaradas() const { return d->tabla->num_rows; }

bool TablaAccess::siguiente(std::vector<Celda>& fila) {
    MdbTableDef* t = d->tabla;
    MdbHandle* mdb = d->mdb;
    // Running out of rows before the count the definition declares means a damaged file; with as
    // many rows read as declared, the end is normal.
    if (!mdb_fetch_row(t)) {
        if (d->leidas < qint64(t->num_rows))
            throw ErrorOrigen(QStringLiteral("El archivo %1 está dañado: la tabla %2 anuncia %3 "
                                             "filas y sólo se pudieron leer %4.")
                                  .arg(d->archivo, QString::fromUtf8(t->name))
                                  .arg(t->num_rows)
                                  .arg(d->leidas));
        return false;
    }
    ++d->leidas;
    // The library fills bound columns with texts in which a null and an
    // empty text look alike; the row's own fields tell them apart.
    int inicio = 0;
    size_t largo = 0;
    // The row just fetched is looked up as cur_row - 1, giving its start and length within the
    // page in pg_buf.
    if (mdb_find_row(mdb, int(t->cur_row) - 1, &inicio, &largo) != 0)
        throw ErrorOrigen(QStringLiteral("El archivo %1 está dañado: no se puede leer una fila "
                                         "de la tabla %2.")
                              .arg(d->archivo, QString::fromUtf8(t->name)));
    const int n = mdb_crack_row(t, inicio & kMascaraDesplazamiento, largo, d->campos.data());
    fila.resize(d->pedidas);
    // Every cell is reset first, so a null field or a column the row does not supply comes out
    // Nulo instead of keeping the previous row's value.
    for (Celda& c : fila) c = Celda();
    for (int i = 0; i < n; ++i) {
        const MdbField& f = d->campos[size_t(i)];
        // Fields outside the table's columns, or of columns not asked for (destino -1), are
        // skipped.
        if (f.colnum < 0 || size_t(f.colnum) >= d->destino.size()) continue;
        const int k = d->destino[size_t(f.colnum)];
        if (k < 0) continue;
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, f.colnum));
        Celda& c = fila[size_t(k)];
        if (col->col_type == MDB_BOOL) {
            // A yes/no value lives in the null mask: set means yes.
            c.tipo = Celda::Tipo::Entero;
            c.entero = f.is_null ? 0 : 1;
            continue;
        }
        if (f.is_null) continue;
        switch (col->col_type) {
            // Numbers are read straight from the page bytes at the field's start; a date keeps its
            // raw day count and becomes text later through textoFecha.
            case MDB_BYTE:
                c.tipo = Celda::Tipo::Entero;
                c.entero = mdb_get_byte(mdb->pg_buf, f.start);
                break;
            case MDB_INT:
                c.tipo = Celda::Tipo::Entero;
                c.entero = mdb_get_int16(mdb->pg_buf, f.start);
                break;
            case MDB_LONGINT:
                c.tipo = Celda::Tipo::Entero;
                c.entero = mdb_get_int32(mdb->pg_buf, f.start);
                break;
            case MDB_FLOAT:
                c.tipo = Celda::Tipo::Real;
                c.real = mdb_get_single(mdb->pg_buf, f.start);
                break;
            case MDB_DOUBLE:
                c.tipo = Celda::Tipo::Real;
                c.real = mdb_get_double(mdb->pg_buf, f.start);
                break;
            case MDB_DATETIME:
                c.tipo = Celda::Tipo::Fecha;
                c.real = mdb_get_double(mdb->pg_buf, f.start);
                break;
            default: {
                // A memo's text lives on pages of its own; one beyond a cut
                // comes back empty although the row says how long it is.
                const long largoMemo = col->col_type == MDB_MEMO && f.siz >= 4
                                           ? mdb_get_int32(mdb->pg_buf, f.start) & 0x3fffffff
                                           : 0;
                // The string is copied and then freed with g_free; a null result becomes an empty
                // text, which the memo check below treats as missing when the row declared a
                // length.
                char* s = mdb_col_to_string(mdb, mdb->pg_buf, f.start, col->col_type, f.siz);
                c.tipo = Celda::Tipo::Texto;
                c.texto = QByteArray(s ? s : "");
                g_free(s);
                if (largoMemo > 0 && c.texto.isEmpty())
                    throw ErrorOrigen(
                        QStringLiteral("El archivo %1 está dañado: falta el texto de la fila %2 "
                                       "de la tabla %3.")
                            .arg(d->archivo)
                            .arg(d->leidas)
                            .arg(QString::fromUtf8(t->name)));
            }
        }
    }
    return true;
}

ArchivoAccess::ArchivoAccess(const QString& ruta) : d(std::make_unique<Datos>()), camino(ruta) {
    const QFileInfo info(ruta);
    if (!info.exists())
        throw ErrorOrigen(QStringLiteral("No existe el archivo de origen: %1").arg(ruta));
    if (!info.isFile() || !info.isReadable())
        throw ErrorOrigen(QStringLiteral("No se puede leer el archivo de origen: %1").arg(ruta));
    d->mdb = mdb_open(QFile::encodeName(ruta).constData(), MDB_NOFLAGS);
    if (!d->mdb)
        throw ErrorOrigen(
            QStringLiteral("El archivo %1 no es una base de datos de Access.").arg(ruta));
    // A copy that stopped half-way ends inside a page; reading on would
    // give some rows and silently lose the rest.
    const qint64 pagina = d->mdb->fmt->pg_size;
    // Example: with 4096-byte pages, a 10000-byte file fails because 10000 is not a multiple of
    // 4096, and a 4096-byte file because it holds fewer than two pages.
    if (pagina <= 0 || info.size() % pagina != 0 || info.size() < 2 * pagina)
        throw ErrorOrigen(
            QStringLiteral("El archivo %1 está cortado o dañado: su tamaño (%2 bytes) no es el de "
                           "una base de datos completa.")
                .arg(ruta)
                .arg(info.size()));
    if (!mdb_read_catalog(d->mdb, MDB_TABLE))
        throw ErrorOrigen(
            QStringLiteral("El archivo %1 está dañado: no se puede leer su lista de tablas.")
                .arg(ruta));
}

ArchivoAccess::~ArchivoAccess() = default;

static MdbCatalogEntry* entrada(MdbHandle* mdb, const QString& nombre) {
    // Linear search over the catalogue: only table entries count, names compare without letter
    // case, and the first match wins.
    for (guint i = 0; i < mdb->num_catalog; ++i) {
        auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (e->object_type == MDB_TABLE &&
            QString::fromUtf8(e->object_name).compare(nombre, Qt::CaseInsensitive) == 0)
            return e;
    }
    return nullptr;
}

bool ArchivoAccess::tieneTabla(const QString& nombre) const {
    return entrada(d->mdb, nombre) != nullptr;
}

std::unique_ptr<TablaAccess> ArchivoAccess::abrir(const QString& tabla,
                                                  const QStringList& columnas) {
    MdbCatalogEntry* e = entrada(d->mdb, tabla);
    if (!e)
        throw ErrorOrigen(QStringLiteral("El archivo %1 no tiene la tabla %2.").arg(camino, tabla));
    auto datos = std::make_unique<TablaAccess::Datos>();
    datos->mdb = d->mdb;
    datos->archivo = camino;
    // If either read fails, the exception destroys datos, which frees any definition already read.
    datos->tabla = mdb_read_table(e);
    if (!datos->tabla || !mdb_read_columns(datos->tabla))
        throw ErrorOrigen(QStringLiteral("El archivo %1 está dañado: no se puede leer la tabla %2.")
                              .arg(camino, tabla));
    MdbTableDef* t = datos->tabla;
    // Each requested name marks every file column matching it without letter case with its
    // position k. Example: asking for {ide, Usuario} on columns Usuario, pass, IDE gives destino
    // {1, -1, 0}.
    datos->destino.assign(t->num_cols, -1);
    for (int k = 0; k < columnas.size(); ++k) {
        bool hallada = false;
        for (guint i = 0; i < t->num_cols; ++i) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
            if (QString::fromUtf8(col->name).compare(columnas[k], Qt::CaseInsensitive) == 0) {
                datos->destino[i] = k;
                hallada = true;
            }
        }
        if (!hallada)
            throw ErrorOrigen(QStringLiteral("La tabla %1 del archivo %2 no tiene la columna %3.")
                                  .arg(tabla, camino, columnas[k]));
    }
    datos->pedidas = size_t(columnas.size());
    // At least 256 entries and at least one per column, as the buffer mdb_crack_row writes into.
    datos->campos.resize(std::max<size_t>(256, t->num_cols));
    // So the first siguiente returns the table's first row.
    mdb_rewind_table(t);
    return std::unique_ptr<TablaAccess>(new TablaAccess(std::move(datos)));
}

}  // namespace kastrel
