#pragma once

struct sqlite3;

namespace kastrel {

// Installs on a freshly opened connection what rendered statements rely on: the
// Spanish case-blind collation named by kSpanishCollation (JetSql.h) and a
// `like` that ignores the case of every letter, accented capitals included.
// Throws DatabaseError when SQLite refuses them.
void registerKastrelFunctions(sqlite3* db);

// Spanish alphabetical order of two UTF-8 texts (N < Ñ < O, accents only break
// ties, case ignored): negative, zero or positive.
int compareSpanish(const char* a, int aBytes, const char* b, int bBytes);

// True when the UTF-8 text matches the pattern: % any run, _ any one character,
// letter case ignored; `escape` (0 for none) makes the next character literal.
bool likeMatches(const char* pattern, int patternBytes, const char* text, int textBytes,
                 char32_t escape = 0);

}  // namespace kastrel
