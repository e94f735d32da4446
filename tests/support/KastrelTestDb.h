#pragma once

// Real database files for tests: made from the program's own schema in a
// temporary folder, or beside the test executable where the program looks.

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

#include "Connection.h"
#include "DataSet.h"
#include "DatabaseError.h"
#include "Schema.h"

namespace testdb {

// Creates path from the program's schema and runs fixture (a script in SQLite's
// own dialect, run whole so a ';' inside a literal is only text) on it.
inline void create(const QString& path, const QString& fixture = QString()) {
    QFile::remove(path);
    kastrel::createDatabase(path);
    if (fixture.isEmpty()) return;
    kastrel::Connection c;
    c.Open(path);
    char* error = nullptr;
    if (sqlite3_exec(c.handle(), fixture.toUtf8().constData(), nullptr, nullptr, &error) !=
        SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : "unknown error");
        sqlite3_free(error);
        throw kastrel::DatabaseError(QStringLiteral("fixture: ") + message);
    }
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
        create(path(), script);
    }
    QString path() const { return dir.filePath(QStringLiteral("Kastrelia.db")); }

  private:
    QTemporaryDir dir;
};

// The file the program opens: Kastrelia.db beside the executable. Each test
// program has a folder of its own.
inline QString besideExecutable() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Kastrelia.db");
}

// A small register: 3 areas (the third 51 characters long), 3 posts, 5 employees
// (one without second surname, one whose area is missing), 2 users.
inline QString smallRegister() {
    return QStringLiteral(
        "INSERT INTO Usuarios (Usuario, pass) VALUES ('admin', 'admin'), ('Lucía', 'Secreta1');"
        "INSERT INTO CatAreas (Area, Encargado, PuestoEnc, Directivos) VALUES "
        "('COMISIONADO', 'MARÍA PÉREZ', 'COMISIONADA PRESIDENTA', 1),"
        "('DIRECCIÓN DE ADMINISTRACIÓN', 'JUAN NÚÑEZ', 'DIRECTOR', 0),"
        "('DIRECCIÓN DE CAPACITACIÓN, VINCULACIÓN Y ESTUDIOS AB', 'ANA ROMO', 'DIRECTORA', 0);"
        "INSERT INTO CatPuestos (Puesto, Tipo) VALUES ('ANALISTA', 'ADMINISTRATIVO'),"
        "('CHOFER', 'SERVICIOS'), ('SECRETARIA', 'ADMINISTRATIVO');"
        "INSERT INTO Empleados (Nombre, Apaterno, AMaterno, Direccion, Puesto, jefe, firmadir) "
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
