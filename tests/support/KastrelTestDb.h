#pragma once

// Real registers for tests: database files made from the program's own schema
// in a temporary folder or beside the test executable where the program looks,
// or a database of the throwaway PostgreSQL server that scripts/test starts
// (its connection text in KASTREL_TEST_PG).

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

#include "Connection.h"
#include "DataSet.h"
#include "DatabaseError.h"
#include "Engine.h"
#include "Schema.h"

namespace testdb {

// The file the program opens: Kastrelia.db beside the executable. Each test
// program has a folder of its own.
inline QString besideExecutable() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Kastrelia.db");
}

// The engine the current test row runs on; a screen test program is run once
// per engine, KASTREL_TEST_ENGINE=postgresql naming the second run.
inline kastrel::Engine& engine() {
    static kastrel::Engine e = qgetenv("KASTREL_TEST_ENGINE") == "postgresql"
                                   ? kastrel::Engine::PostgreSQL
                                   : kastrel::Engine::SQLite;
    return e;
}

// Global rows of a test program whose every test runs on both engines; its
// init() calls useEngine().
inline void engines() {
    QTest::addColumn<QString>("motor");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("postgresql") << QStringLiteral("postgresql");
}
inline void useEngine() {
    QFETCH_GLOBAL(QString, motor);
    engine() = motor == QLatin1String("postgresql") ? kastrel::Engine::PostgreSQL
                                                    : kastrel::Engine::SQLite;
}

// The test server's own database for this process, as a register. A server
// that cannot be reached fails the test: it is never skipped.
inline QString serverRegister() {
    const QByteArray info = qgetenv("KASTREL_TEST_PG");
    if (info.isEmpty())
        throw std::runtime_error(
            "KASTREL_TEST_PG is not set: run the tests through scripts/test or "
            "scripts/with-postgresql");
    const QString name = QStringLiteral("kastrel_%1").arg(QCoreApplication::applicationPid());
    static bool made = false;
    if (!made) {
        kastrel::Connection admin;
        admin.Open(QLatin1String(kastrel::Connection::serverPrefix) + QString::fromUtf8(info));
        admin.execNative(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
        admin.execNative(
            QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(name));
        made = true;
    }
    return QLatin1String(kastrel::Connection::serverPrefix) + QString::fromUtf8(info) +
           QStringLiteral(" dbname=") + name;
}

// The settings file beside the executable: on a server run it names the
// test server's database, as an office's administrator would write it; on a
// file run there is none, so the program takes Kastrelia.db beside it.
inline void placeSettings(const QString& registro) {
    const QString conf = QCoreApplication::applicationDirPath() + QStringLiteral("/Kastrelia.conf");
    QFile::remove(conf);
    if (!kastrel::Connection::namesServer(registro)) return;
    QStringList lines{QStringLiteral("[registro]"), QStringLiteral("motor=postgresql")};
    const QHash<QString, QString> keys = {{QStringLiteral("host"), QStringLiteral("servidor")},
                                          {QStringLiteral("port"), QStringLiteral("puerto")},
                                          {QStringLiteral("dbname"), QStringLiteral("base")},
                                          {QStringLiteral("user"), QStringLiteral("usuario")}};
    QHash<QString, QString> values;
    for (const QString& pair : registro.mid(int(strlen(kastrel::Connection::serverPrefix)))
                                   .split(u' ', Qt::SkipEmptyParts))
        values.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        lines << it.value() + QLatin1Char('=') + values.value(it.key());
    QFile f(conf);
    if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write Kastrelia.conf");
    f.write(lines.join(u'\n').toUtf8() + '\n');
}

// A fresh register on the current engine, from the program's schema, with
// fixture (a script of the engines' shared dialect: names in double quotes,
// run whole so a ';' inside a literal is only text) run on it. On SQLite it
// is the file path; gives the register to open.
inline QString create(const QString& path, const QString& fixture = QString()) {
    QString registro = path;
    if (engine() == kastrel::Engine::PostgreSQL) {
        registro = serverRegister();
        kastrel::Connection c;
        c.Open(registro);
        c.execScript(QStringLiteral("DROP SCHEMA IF EXISTS public CASCADE; CREATE SCHEMA public"));
    } else {
        QFile::remove(path);
    }
    kastrel::createDatabase(registro);
    if (path == besideExecutable()) placeSettings(registro);
    if (fixture.isEmpty()) return registro;
    kastrel::Connection c;
    c.Open(registro);
    try {
        c.execScript(fixture);
        kastrel::setKeySequences(c);
    } catch (const kastrel::DatabaseError& e) {
        throw kastrel::DatabaseError(QStringLiteral("fixture: ") + e.message());
    }
    return registro;
}

// The register the program opens in this run: the file beside the
// executable, or the test server's database.
inline QString programRegister() {
    return engine() == kastrel::Engine::PostgreSQL ? serverRegister() : besideExecutable();
}

// A fixture script from tests/fixtures.
inline QString fixture(const QString& name) {
    QFile f(QDir(QStringLiteral(KASTREL_TEST_FIXTURES)).filePath(name));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read fixture " + name.toStdString());
    return QString::fromUtf8(f.readAll());
}

// A database in a temporary folder of its own, removed with the object.
class TempDatabase {
  public:
    explicit TempDatabase(const QString& script = QString()) {
        if (!dir.isValid()) throw std::runtime_error("no temporary folder");
        registro = create(dir.filePath(QStringLiteral("Kastrelia.db")), script);
    }
    // The register to open: the file, or the server database.
    QString path() const { return registro; }

  private:
    QTemporaryDir dir;
    QString registro;
};

// A small register: 3 areas (the third 51 characters long), 3 posts, 5 employees
// (one without second surname, one whose area is missing), 2 users.
inline QString smallRegister() {
    return QStringLiteral(
        "INSERT INTO \"Usuarios\" (\"Usuario\", \"pass\") VALUES ('admin', 'admin'), ('Lucía', "
        "'Secreta1');"
        "INSERT INTO \"CatAreas\" (\"Area\", \"Encargado\", \"PuestoEnc\", \"Directivos\") VALUES "
        "('COMISIONADO', 'MARÍA PÉREZ', 'COMISIONADA PRESIDENTA', 1),"
        "('DIRECCIÓN DE ADMINISTRACIÓN', 'JUAN NÚÑEZ', 'DIRECTOR', 0),"
        "('DIRECCIÓN DE CAPACITACIÓN, VINCULACIÓN Y ESTUDIOS AB', 'ANA ROMO', 'DIRECTORA', 0);"
        "INSERT INTO \"CatPuestos\" (\"Puesto\", \"Tipo\") VALUES ('ANALISTA', 'ADMINISTRATIVO'),"
        "('CHOFER', 'SERVICIOS'), ('SECRETARIA', 'ADMINISTRATIVO');"
        "INSERT INTO \"Empleados\" (\"Nombre\", \"Apaterno\", \"AMaterno\", \"Direccion\", "
        "\"Puesto\", \"jefe\", \"firmadir\") "
        "VALUES "
        "('JOSÉ', 'MUÑOZ', 'LÓPEZ', 1, 1, 1, 0),"
        "('ANA', 'NAVA', 'RÍOS', 2, 2, 0, 1),"
        "('ÑEMESIO', 'ÑÚÑEZ', NULL, 3, 3, 0, 0),"
        "('PEDRO', 'OCHOA', 'GARCÍA', 99, 1, 0, 0),"
        "('LAURA', 'ÁLVAREZ', 'ZAPATA', 2, 99, 1, 1)");
}

// The ide of every row, in the dataset's order.
inline QList<int> ides(const kastrel::DataSet& ds) {
    QList<int> out;
    const int f = ds.FindFieldIndex(QStringLiteral("ide"));
    for (int r = 0; ds.Active() && r < ds.RecordCount(); ++r) out << ds.value(r, f).toInt();
    return out;
}

}  // namespace testdb
