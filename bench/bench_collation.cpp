// Sorting and searching 100,000 names: the Spanish collation and case-blind
// LIKE against SQLite's own byte order and ASCII-only LIKE, and against a
// collation that goes through QCollator on every comparison.

#include <sqlite3.h>

#include <QCollator>
#include <QString>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "SqliteFunctions.h"

namespace {

constexpr int kRows = 100000;

// SQLite collation callback. The two values arrive as UTF-8 bytes with explicit lengths and no
// terminating NUL, so each is decoded with its length into a fresh QString on every comparison.
// That decoding plus the QCollator call is the per-comparison cost this benchmark sets against
// KES. The sign of compare() is passed straight back (negative, zero or positive), which is the
// contract SQLite expects.
int collatorCompare(void* collator, int na, const void* a, int nb, const void* b) {
    return static_cast<QCollator*>(collator)->compare(
        QString::fromUtf8(static_cast<const char*>(a), na),
        QString::fromUtf8(static_cast<const char*>(b), nb));
}

// Runs one or more statements. Any failure prints the SQL with SQLite's message and ends the
// process, so no timing is ever taken on a half-built table.
void exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, error);
        std::exit(1);
    }
}

void fill(sqlite3* db) {
    // The pool mixes accented capitals, Ñ, Ü, lowercase words and an apostrophe, so every
    // collation and LIKE case meets accents, case and punctuation.
    const std::vector<std::string> parts = {
        "NÚÑEZ", "PEÑA",  "ÁLVAREZ", "OCHOA",  "NAVA",    "ÑANDÚ", "GARCÍA", "LÓPEZ",
        "PÉREZ", "RÍOS",  "MUÑOZ",   "IBÁÑEZ", "JUAN",    "MARÍA", "JOSÉ",   "ÁNGEL",
        "LUIS",  "GÜERO", "ortiz",   "nuño",   "O'BRIEN", "ZEA",   "URIBE",  "ÉLIZA"};
    // Each call builds its own generator with the same fixed seed. The two fill() calls therefore
    // insert the identical 100,000 names in the identical order, and both databases are compared
    // on the same data.
    std::mt19937 random(42);
    std::uniform_int_distribution<size_t> pick(0, parts.size() - 1);
    // All inserts run inside this one transaction, committed after the loop, instead of one commit
    // per row.
    exec(db, "CREATE TABLE Nombres (Nombre TEXT); BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Nombres VALUES (?)", -1, &st, nullptr);
    for (int i = 0; i < kRows; ++i) {
        const std::string name =
            parts[pick(random)] + " " + parts[pick(random)] + " " + parts[pick(random)];
        // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because `name` is destroyed
        // at the end of each iteration.
        sqlite3_bind_text(st, 1, name.c_str(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    exec(db, "COMMIT");
}

// Best of three runs, in milliseconds; also returns the first row read.
double time(sqlite3* db, const char* sql, std::string& first) {
    // Starts above any real timing, so the first run always becomes the best.
    double best = 1e99;
    for (int run = 0; run < 3; ++run) {
        // The clock includes prepare and finalize, so each run also pays for compiling the
        // statement and any collation lookup.
        const auto start = std::chrono::steady_clock::now();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
            std::exit(1);
        }
        bool firstRow = true;
        while (sqlite3_step(st) == SQLITE_ROW) {
            // Only the first row is kept. For ORDER BY it is the smallest name under that
            // collation, so the printed rows show how the orders differ. For count(*) it is the
            // count itself.
            if (firstRow) first = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            firstRow = false;
        }
        sqlite3_finalize(st);
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

}  // namespace

int main() {
    sqlite3* plain = nullptr;
    sqlite3* kastrel = nullptr;
    sqlite3_open(":memory:", &plain);
    // Two separate in-memory databases. `plain` keeps only SQLite's built-ins; `kastrel` gets the
    // registered functions the KES and case-blind LIKE cases rely on.
    sqlite3_open(":memory:", &kastrel);
    fill(plain);
    fill(kastrel);
    kastrel::registerKastrelFunctions(kastrel);
    // The collator lives on main's stack and its address is the collation's user data. It stays
    // valid because both connections are closed before main returns.
    QCollator collator(QLocale(QLocale::Spanish, QLocale::Spain));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    sqlite3_create_collation(kastrel, "QCOLLATOR", SQLITE_UTF8, &collator, collatorCompare);

    struct Case {
        const char* what;
        sqlite3* db;
        const char* sql;
    };
    // The two LIKE cases run the same SQL on the two databases, so only the LIKE implementation
    // differs between them.
    const Case cases[] = {
        {"ORDER BY, byte order", plain, "SELECT Nombre FROM Nombres ORDER BY Nombre"},
        {"ORDER BY, NOCASE", plain, "SELECT Nombre FROM Nombres ORDER BY Nombre COLLATE NOCASE"},
        {"ORDER BY, KES", kastrel, "SELECT Nombre FROM Nombres ORDER BY Nombre COLLATE KES"},
        {"ORDER BY, QCollator", kastrel,
         "SELECT Nombre FROM Nombres ORDER BY Nombre COLLATE QCOLLATOR"},
        {"LIKE '%ñez%', SQLite's", plain, "SELECT count(*) FROM Nombres WHERE Nombre LIKE '%ñez%'"},
        {"LIKE '%ñez%', case-blind", kastrel,
         "SELECT count(*) FROM Nombres WHERE Nombre LIKE '%ñez%'"},
        {"= 'josé josé josé', KES", kastrel,
         "SELECT count(*) FROM Nombres WHERE Nombre = 'josé josé josé' COLLATE KES"},
    };
    std::printf("%d rows\n", kRows);
    for (const Case& c : cases) {
        std::string first;
        const double ms = time(c.db, c.sql, first);
        std::printf("%-28s %9.1f ms   first: %s\n", c.what, ms, first.c_str());
    }
    sqlite3_close(plain);
    sqlite3_close(kastrel);
    return 0;
}
