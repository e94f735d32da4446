/*
 * Implements the PostgreSQL engine over libpq as plain functions around a connection handle and a
 * result handle. connect opens a session and sets it up, and every failure in this file becomes a
 * DatabaseError carrying a Spanish text built by describe. numberedMarks and paramText turn a
 * statement and its values into libpq form. run executes the statement through execWaiting, which
 * keeps calling the connection's wait hook while the server is busy, and wraps changes inside a
 * transaction in a savepoint. The accessors from changes to text read the returned result, and
 * clear frees it.
 */
#include "ServerEngine.h"

#include <libpq-fe.h>
#include <poll.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <cerrno>
#include <cstdlib>

#include "DatabaseError.h"

namespace kastrel::server {

namespace {

// Type oids of the server's catalogue (pg_type.dat); stable across versions.
enum : Oid {
    kBool = 16,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kUnknown = 705,
    kBpchar = 1042,
    kVarchar = 1043,
    kDate = 1082,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kNumeric = 1700
};

// A null pointer from libpq becomes an empty string, and surrounding whitespace, such as the
// newline at the end of libpq messages, is trimmed.
QString serverText(const char* t) { return QString::fromUtf8(t ? t : "").trimmed(); }

QString lostConnection(pg_conn* pg) {
    return QStringLiteral("Se perdió la conexión con el servidor de la base de datos.\n%1")
        .arg(serverText(PQerrorMessage(pg)));
}

// The same Spanish texts as the file engine gives for the same failure.
QString describe(const PGresult* r, pg_conn* pg) {
    // A missing result or a dropped connection is reported as a lost connection before any
    // diagnostic field is read.
    if (!r || PQstatus(pg) == CONNECTION_BAD) return lostConnection(pg);
    // The SQLSTATE field selects the message. A result with no state gives an empty string, which
    // matches no case and falls through to the generic text.
    const QString state = QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
    if (state == QLatin1String("23514"))
        return refusedByCheck(serverText(PQresultErrorField(r, PG_DIAG_CONSTRAINT_NAME)));
    if (state == QLatin1String("23502"))
        return refusedByNotNull(serverText(PQresultErrorField(r, PG_DIAG_TABLE_NAME)) +
                                QLatin1Char('.') +
                                serverText(PQresultErrorField(r, PG_DIAG_COLUMN_NAME)));
    // These four states all share the busy message.
    if (state == QLatin1String("55P03") || state == QLatin1String("40P01") ||
        state == QLatin1String("40001") || state == QLatin1String("57014"))
        return busyMessage();
    if (state == QLatin1String("25006")) return readOnlyMessage();
    if (state == QLatin1String("53100")) return diskFullMessage();
    // Any state of class 08 is treated the same as a dropped connection.
    if (state.startsWith(QLatin1String("08"))) return lostConnection(pg);
    return QStringLiteral("Error de la base de datos: %1")
        .arg(serverText(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)));
}

// Notice processor that drops every notice. connect installs it so that server notices are not
// printed to standard error.
void quiet(void*, const char*) {}

// PQexec accepts several statements separated by semicolons. The message is built before PQclear
// because describe reads the result.
void simple(pg_conn* pg, const char* sql) {
    PGresult* r = PQexec(pg, sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    const QString msg = ok ? QString() : describe(r, pg);
    PQclear(r);
    if (!ok) throw DatabaseError(msg);
}

// Only the first eight bytes are examined, after trimming and upper-casing. "  update t" gives
// "UPDATE" and counts as a change, while a SELECT does not.
bool isChange(const QByteArray& sql) {
    const QByteArray head = sql.left(8).trimmed().toUpper();
    return head.startsWith("INSERT") || head.startsWith("UPDATE") || head.startsWith("DELETE");
}

}  // namespace

pg_conn* connect(const QString& conninfo) {
    QByteArray info = conninfo.toUtf8();
    // A server that does not answer must not hang the window either.
    if (!info.contains("connect_timeout")) info += " connect_timeout=10";
    pg_conn* pg = PQconnectdb(info.constData());
    if (PQstatus(pg) != CONNECTION_OK) {
        const QString detail = serverText(PQerrorMessage(pg));
        PQfinish(pg);
        throw DatabaseError(
            QStringLiteral("No se pudo conectar con el servidor de la base de datos.\n%1")
                .arg(detail));
    }
    PQsetNoticeProcessor(pg, quiet, nullptr);
    try {
        // Dates come back as the text the file engine stores; a statement
        // waiting on another desk's lock gives up as SQLite's busy timeout does.
        simple(pg, QStringLiteral("SET client_encoding TO 'UTF8'; SET DateStyle TO ISO; "
                                  "SET lock_timeout TO %1")
                       .arg(Connection::busyTimeoutMs)
                       .toUtf8()
                       .constData());
    } catch (...) {
        // The handle is freed before rethrowing, so a session whose setup failed is not returned
        // and does not leak.
        PQfinish(pg);
        throw;
    }
    return pg;
}

void disconnect(pg_conn* pg) { PQfinish(pg); }

// True only while the current transaction holds a failed statement and can do nothing but roll
// back.
bool transactionFailed(pg_conn* pg) { return PQtransactionStatus(pg) == PQTRANS_INERROR; }

void script(pg_conn* pg, const QString& text) { simple(pg, text.toUtf8().constData()); }

// Keys are column numbers. The third field holds the digits after "<=" in the first check
// constraint that covers only that column, so "CHECK (char_length(x) <= 40)" gives 40, and a
// column without one gives 0. A failed query returns an empty hash instead of throwing.
QHash<int, ColumnOrigin> tableColumns(pg_conn* pg, unsigned tableOid) {
    static const char* sql =
        "SELECT a.attnum, c.relname, a.attname, COALESCE((SELECT substring("
        "pg_get_constraintdef(k.oid) FROM '<= *(\\d+)') FROM pg_constraint k "
        "WHERE k.conrelid = a.attrelid AND k.contype = 'c' AND k.conkey = ARRAY[a.attnum] "
        "LIMIT 1), '0') FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
        "WHERE a.attrelid = $1 AND a.attnum > 0 AND NOT a.attisdropped";
    const QByteArray oid = QByteArray::number(tableOid);
    const char* values[] = {oid.constData()};
    PGresult* r = PQexecParams(pg, sql, 1, nullptr, values, nullptr, nullptr, 0);
    QHash<int, ColumnOrigin> out;
    if (PQresultStatus(r) == PGRES_TUPLES_OK)
        for (int i = 0; i < PQntuples(r); ++i)
            out.insert(std::atoi(PQgetvalue(r, i, 0)),
                       ColumnOrigin{QString::fromUtf8(PQgetvalue(r, i, 1)),
                                    QString::fromUtf8(PQgetvalue(r, i, 2)),
                                    std::atoi(PQgetvalue(r, i, 3))});
    PQclear(r);
    return out;
}

// Each ? outside quotes is numbered in order, so "a = ? AND b = '?' AND c = ?" becomes "a = $1 AND
// b = '?' AND c = $2". A doubled quote closes the literal and reopens it, which keeps the quote
// state correct.
QString numberedMarks(const QString& sql) {
    QString out;
    out.reserve(sql.size() + 16);
    QChar quote;
    int n = 0;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?') {
            out += QLatin1Char('$') + QString::number(++n);
            continue;
        }
        out += c;
    }
    return out;
}

QByteArray paramText(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Bool:
            // Booleans are sent as 1 and 0 rather than as the words true and false.
            return value.toBool() ? "1" : "0";
        case QMetaType::Double:
        case QMetaType::Float:
            // Seventeen significant digits let every double read back as exactly the same value.
            return QByteArray::number(value.toDouble(), 'g', 17);
        case QMetaType::QDateTime:
        case QMetaType::QDate:
            return value.toDateTime().toString(QLatin1String(storedDateFormat())).toUtf8();
        default:
            return value.toString().toUtf8();
    }
}

namespace {

// Sends the statement and waits for its answer in short naps with the
// connection's wait hook between them, so that a window keeps painting while
// another desk holds a lock; the server's lock_timeout still bounds the wait.
PGresult* execWaiting(pg_conn* pg, const char* sql, int count, const char* const* values) {
    // A send that fails returns an empty result with fatal status, so run reports it through
    // describe like any other failure.
    if (!PQsendQueryParams(pg, sql, count, nullptr, values, nullptr, nullptr, 0))
        return PQmakeEmptyPGresult(pg, PGRES_FATAL_ERROR);
    QElapsedTimer waited;
    waited.start();
    // Polls in 20 ms slices. A timeout calls the wait hook with the milliseconds waited so far,
    // and a readable socket feeds PQconsumeInput. A poll error other than EINTR, or a failed
    // consume, leaves the loop.
    while (PQisBusy(pg)) {
        pollfd ready{PQsocket(pg), POLLIN, 0};
        const int n = poll(&ready, 1, 20);
        if (n < 0 && errno != EINTR) break;
        if (n == 0) {
            Connection::reportWait(int(waited.elapsed()));
            continue;
        }
        if (n > 0 && !PQconsumeInput(pg)) break;
    }
    // One statement, one result; an error, if any, is the one to keep.
    PGresult* kept = nullptr;
    // libpq needs every result fetched until PQgetResult returns null before it accepts another
    // command. The first result is kept unless a later one failed, in which case the failure
    // replaces it.
    while (PGresult* r = PQgetResult(pg)) {
        const ExecStatusType st = PQresultStatus(r);
        if (!kept || (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK)) {
            if (kept) PQclear(kept);
            kept = r;
        } else {
            PQclear(r);
        }
    }
    return kept ? kept : PQmakeEmptyPGresult(pg, PGRES_FATAL_ERROR);
}

}  // namespace

// nulls must have an entry for each entry in params. A true entry sends SQL NULL in place of the
// text.
pg_result* run(Connection& conn, const QByteArray& sql, const std::vector<QByteArray>& params,
               const std::vector<bool>& nulls) {
    pg_conn* pg = conn.serverHandle();
    // Only INSERT, UPDATE and DELETE inside an open transaction get the savepoint, and reads are
    // never wrapped.
    const bool guard = conn.transactionDepth() > 0 && isChange(sql);
    if (guard) simple(pg, "SAVEPOINT kstmt");
    std::vector<const char*> values(params.size());
    for (size_t i = 0; i < params.size(); ++i)
        values[i] = nulls[i] ? nullptr : params[i].constData();
    PGresult* r = execWaiting(pg, sql.constData(), int(values.size()), values.data());
    const ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK) {
        // The message is taken before PQclear because describe reads the result and the connection
        // state.
        const QString msg = describe(r, pg);
        PQclear(r);
        if (guard) {
            try {
                // Rolling back to the savepoint undoes only the failed change and lets the outer
                // transaction continue. A failure here is swallowed, so the caller sees the
                // original error.
                simple(pg, "ROLLBACK TO kstmt; RELEASE kstmt");
            } catch (const DatabaseError&) {
            }
        }
        throw DatabaseError(msg);
    }
    // Releasing on success keeps savepoints from piling up over a long transaction.
    if (guard) simple(pg, "RELEASE kstmt");
    return r;
}

void clear(pg_result* r) {
    if (r) PQclear(r);
}

// PQcmdTuples gives an empty string for commands without a row count, and atoi turns that into 0.
// A null result also counts 0.
int changes(const pg_result* r) {
    return r ? std::atoi(PQcmdTuples(const_cast<pg_result*>(r))) : 0;
}
int rowCount(const pg_result* r) { return PQntuples(r); }
int columnCount(const pg_result* r) { return PQnfields(r); }
QString columnName(const pg_result* r, int i) { return QString::fromUtf8(PQfname(r, i)); }
unsigned columnType(const pg_result* r, int i) { return PQftype(r, i); }
std::pair<unsigned, int> columnSource(const pg_result* r, int i) {
    return {PQftable(r, i), PQftablecol(r, i)};
}

// Yes/no columns are the schema's only smallint columns.
QString declaredType(unsigned type, int size) {
    switch (type) {
        case kBool:
        case kInt2:
            return QStringLiteral("BOOLEAN");
        case kInt4:
        case kInt8:
        case kOid:
            return QStringLiteral("INTEGER");
        case kFloat4:
        case kFloat8:
        case kNumeric:
            return QStringLiteral("DOUBLE");
        case kDate:
        case kTimestamp:
        case kTimestampTz:
            return QStringLiteral("DATETIME");
        case kText:
        case kVarchar:
        case kBpchar:
        case kUnknown:
            return size > 0 ? QStringLiteral("VARCHAR(%1)").arg(size) : QStringLiteral("TEXT");
        default:
            return QString();
    }
}

// Boolean oids read as integers, which matches integer() mapping t and f to 1 and 0. Every
// unlisted oid, dates included, reads as text.
ValueKind kindOf(unsigned type) {
    switch (type) {
        case kBool:
        case kInt2:
        case kInt4:
        case kInt8:
        case kOid:
            return ValueKind::Integer;
        case kFloat4:
        case kFloat8:
        case kNumeric:
            return ValueKind::Float;
        default:
            return ValueKind::Text;
    }
}

bool isNull(const pg_result* r, int row, int i) { return PQgetisnull(r, row, i); }

qint64 integer(const pg_result* r, int row, int i) {
    const char* p = PQgetvalue(r, row, i);
    // Boolean columns arrive in text format as "t" or "f". Anything else is parsed as a base-10
    // integer.
    if (*p == 't') return 1;
    if (*p == 'f') return 0;
    return std::strtoll(p, nullptr, 10);
}

double real(const pg_result* r, int row, int i) {
    return std::strtod(PQgetvalue(r, row, i), nullptr);
}

std::pair<const char*, int> text(const pg_result* r, int row, int i) {
    return {PQgetvalue(r, row, i), PQgetlength(r, row, i)};
}

}  // namespace kastrel::server
