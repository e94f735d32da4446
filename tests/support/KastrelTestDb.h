#pragma once

// Real database files for tests: made from the program's own schema in a
// temporary folder, or beside the test executable where the program looks.

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include "Connection.h"
#include "Schema.h"

namespace testdb {

// Creates path from the schema and runs fixture (statements in SQLite's own
// dialect) on it.
inline void create(const QString& path, const QString& fixture = QString()) {
    QFile::remove(path);
    kastrel::createDatabase(path);
    if (!fixture.isEmpty()) {
        kastrel::Connection c;
        c.Open(path);
        for (const QString& st : fixture.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!st.trimmed().isEmpty()) c.execNative(st);
    }
}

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

}  // namespace testdb
