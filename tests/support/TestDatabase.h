#pragma once

// A real SQLite database file in a temporary folder, made from a schema file
// and a fixture script. Header-only, shared by the test programs.

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <stdexcept>
#include <string>

namespace kastrel::test {

class TestDatabase {
  public:
    // Throws std::runtime_error when the schema cannot be read or a script fails.
    explicit TestDatabase(const QString& schemaPath, const QString& fixtureSql = QString())
        : file(dir.filePath(QStringLiteral("Kastrelia.db"))) {
        if (!dir.isValid()) throw std::runtime_error("no temporary folder");
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file.toUtf8().constData(), &db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            throw std::runtime_error("cannot create " + file.toStdString());
        }
        try {
            run(db, readText(schemaPath));
            if (!fixtureSql.isEmpty()) run(db, fixtureSql);
        } catch (...) {
            sqlite3_close(db);
            throw;
        }
        sqlite3_close(db);
    }

    QString path() const { return file; }

    static QString readText(const QString& path) {
        QFile f(QDir::cleanPath(path));
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read " + path.toStdString());
        return QString::fromUtf8(f.readAll());
    }

    // Runs a script of several statements; throws with SQLite's message.
    static void run(sqlite3* db, const QString& sql) {
        char* error = nullptr;
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error ? error : "unknown error";
            sqlite3_free(error);
            throw std::runtime_error(message);
        }
    }

  private:
    QTemporaryDir dir;
    QString file;
};

}  // namespace kastrel::test
