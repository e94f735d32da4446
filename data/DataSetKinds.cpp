// The two kinds of dataset and the data source.
#include <algorithm>

#include "Connection.h"
#include "DataSet.h"
#include "DataSetInternal.h"
#include "JetSql.h"

namespace kastrel {

using namespace detail;

// ---- Table / Query ----------------------------------------------------------

Table::Table(Connection* connection, const QString& table) : DataSet(connection), name(table) {}

void Table::setTableName(const QString& table) {
    // The table can only change while closed, so the snapshot never belongs to another table.
    requireInactive("cambiar la tabla");
    name = table;
}

QString Table::selectStatement() const {
    if (name.isEmpty()) throw DatabaseError(QStringLiteral("No se indicó la tabla."));
    // A server returns rows in no set order; the file's is the key's.
    if (connection() && connection()->engine() == Engine::PostgreSQL)
        return QStringLiteral("SELECT * FROM %1 ORDER BY ide").arg(quoted(name));
    return QStringLiteral("SELECT * FROM %1").arg(quoted(name));
}

Query::Query(Connection* connection) : DataSet(connection) {}

void Query::setSQL(const QString& statement) {
    // Changing the text closes the query first, so an open snapshot always matches its text.
    Close();
    text = statement;
}

QString Query::selectStatement() const {
    // Without a connection the text is rendered for SQLite.
    return connection() ? connection()->render(text) : renderJet(text, Engine::SQLite);
}

int Query::ExecSQL() {
    if (!connection()) throw DatabaseError(QStringLiteral("No hay conexión con la base de datos."));
    return connection()->ExecSQL(text);
}

// ---- DataSource -------------------------------------------------------------

DataSource::DataSource(DataSet* ds) { setDataSet(ds); }
// Detaching on destruction keeps the dataset from notifying a freed source.
DataSource::~DataSource() { setDataSet(nullptr); }

void DataSource::setDataSet(DataSet* ds) {
    // The old dataset is detached before the new one is attached, so a source listens to at most
    // one set.
    if (set) set->detach(this);
    set = ds;
    if (set) set->attach(this);
    // Listeners hear DataSetChange with field -1 even when the new dataset is null.
    notify(DataEvent::DataSetChange, -1);
}

int DataSource::addListener(Listener l) {
    // Ids come from a counter that only increases, so a removed id is not reused.
    listeners.emplace_back(nextId, std::move(l));
    return nextId++;
}

void DataSource::removeListener(int id) {
    // Removes every listener with that id; an unknown id changes nothing.
    listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                                   [id](const auto& p) { return p.first == id; }),
                    listeners.end());
}

void DataSource::notify(DataEvent ev, int field) {
    // Iterates over a copy so listeners may add or remove listeners during dispatch.
    for (const auto& p : std::vector<std::pair<int, Listener>>(listeners)) p.second(ev, field);
    // OnStateChange runs after all listeners, and only for StateChange.
    if (ev == DataEvent::StateChange && OnStateChange) OnStateChange();
}

}  // namespace kastrel
