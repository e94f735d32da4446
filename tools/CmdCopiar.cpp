#include <QFileInfo>
#include <QTextStream>

#include "Commands.h"
#include "Connection.h"
#include "DatabaseError.h"
#include "Schema.h"
#include "Transaction.h"

using namespace kastrel;

namespace {

qint64 count(Connection& conn, const QString& table) {
    Statement st(conn, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table));
    return st.step() ? st.integer(0) : 0;
}

QVariant valueAt(const Statement& st, int i) {
    switch (st.kind(i)) {
        case ValueKind::Null:
            return QVariant();
        case ValueKind::Integer:
            return QVariant(st.integer(i));
        case ValueKind::Float:
            return QVariant(st.real(i));
        case ValueKind::Text:
            break;
    }
    return QVariant(st.string(i));
}

// Every row of a table with its key, in key order; gives how many.
qint64 copyTable(Connection& from, Connection& to, const QString& table) {
    Statement read(from, QStringLiteral("SELECT * FROM \"%1\" ORDER BY ide").arg(table));
    QString insert;
    qint64 n = 0;
    while (read.step()) {
        const int columns = read.columnCount();
        if (insert.isEmpty()) {
            QStringList names, marks;
            for (int i = 0; i < columns; ++i) {
                names << QLatin1Char('"') + read.columnName(i) + QLatin1Char('"');
                marks << QStringLiteral("?");
            }
            insert = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                         .arg(table, names.join(u','), marks.join(u','));
        }
        std::vector<QVariant> values;
        values.reserve(size_t(columns));
        for (int i = 0; i < columns; ++i) values.push_back(valueAt(read, i));
        to.execNative(insert, values);
        ++n;
    }
    return n;
}

}  // namespace

int cmdCopiar(const QStringList& args) {
    if (args.size() != 2 || args[0].startsWith(QLatin1String("--")) ||
        args[1].startsWith(QLatin1String("--"))) {
        errorLine(QStringLiteral("Uso: kastrel-admin copiar ORIGEN DESTINO"));
        return 2;
    }
    const QString& origen = args[0];
    const QString& destino = args[1];
    Connection from, to;
    try {
        from.Open(origen);
        if (!hasRegisterTables(from)) {
            errorLine(QStringLiteral("El origen no tiene las tablas del registro: %1").arg(origen));
            return 2;
        }
        // A new file is made here; a server database gets its tables from
        // init --postgresql, the one place that creates them.
        if (!Connection::namesServer(destino) && !QFileInfo::exists(destino))
            createDatabase(destino);
        to.Open(destino);
        if (!hasRegisterTables(to)) {
            errorLine(QStringLiteral("El destino no tiene las tablas del registro; créelas con "
                                     "kastrel-admin init --postgresql: %1")
                          .arg(destino));
            return 2;
        }
        for (const QString& t : registerTables())
            if (count(to, t) > 0) {
                errorLine(QStringLiteral("El destino ya tiene datos (tabla %1); no se copia nada "
                                         "sobre un registro en uso.")
                              .arg(t));
                return 2;
            }
        QList<qint64> copied;
        {
            Transaction tx(to);
            for (const QString& t : registerTables()) copied << copyTable(from, to, t);
            setKeySequences(to);
            tx.commit();
        }
        QTextStream out(stdout);
        bool same = true;
        for (int i = 0; i < registerTables().size(); ++i) {
            const QString t = registerTables()[i];
            const qint64 n = count(to, t);
            same = same && n == copied[i] && n == count(from, t);
            out << t << ": " << n << Qt::endl;
        }
        if (!same) {
            errorLine(QStringLiteral("Las cuentas del destino no coinciden con las del origen."));
            return 1;
        }
    } catch (const DatabaseError& e) {
        errorLine(e.message());
        return 1;
    }
    return 0;
}
