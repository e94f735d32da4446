/*
 * Gives SQLite a Spanish, case-blind collation and a replacement like() that both work on UTF-8
 * bytes directly. A weight table for the first 0x180 code points is built once, at static
 * initialisation. compareSpanish orders two texts by primary weights and then by the first
 * secondary difference, and likeMatches compares characters through the same case folding.
 * registerKastrelFunctions installs both on a connection and throws DatabaseError if SQLite
 * refuses either one.
 */
#include "SqliteFunctions.h"

#include <sqlite3.h>

#include <QChar>
#include <QString>
#include <cstdint>

#include "DatabaseError.h"
#include "JetSql.h"

namespace kastrel {
namespace {

// These run once per row and per comparison while sorting, so they read UTF-8
// in place and look Latin letters up in a table built once.

constexpr char32_t kTableSize = 0x180;  // Latin-1 and Latin Extended-A
// Non-letters keep their own code point as primary weight, always below 0x180, so digits and signs
// sort before every letter.
constexpr uint32_t kLetters = 0x200;    // letters sort after digits and signs
constexpr uint32_t kBeyond = 0x10000;   // other scripts after Latin letters

// Each array is indexed by code point below kTableSize. primary decides the order, secondary is
// nonzero only for accented letters and breaks ties, and fold holds the case-folded code point.
struct Weights {
    uint32_t primary[kTableSize];
    uint8_t secondary[kTableSize];
    char32_t fold[kTableSize];
};

// Returns the plain base of a case-folded letter. Listed letters are mapped by hand, and the rest
// take the case-folded first character of their decomposition: é gives e, while a letter that does
// not decompose returns itself.
char32_t baseLetter(char32_t folded) {
    switch (folded) {  // letters Unicode does not decompose
        case 0xE6:
            return 'a';
        case 0xF0:
        case 0x111:
            return 'd';
        case 0xF8:
        case 0x153:
            return 'o';
        case 0xFE:
        case 0x167:
            return 't';
        case 0xDF:
            return 's';
        case 0x127:
            return 'h';
        case 0x131:
            return 'i';
        case 0x138:
            return 'k';
        case 0x142:
            return 'l';
        case 0x149:
        case 0x14B:
            return 'n';
        default:
            break;
    }
    const QString d = QChar::decomposition(folded);
    return d.isEmpty() ? folded : QChar::toCaseFolded(char32_t(d.at(0).unicode()));
}

// Latin letters take even slots from kLetters: n is 0x200+2*13 = 0x21A, ñ is 0x21B and o is 0x21C.
// Capitals share their lower-case weight because folding comes first.
Weights buildWeights() {
    Weights w{};
    for (char32_t cp = 0; cp < kTableSize; ++cp) {
        const char32_t folded = QChar::toCaseFolded(cp);
        w.fold[cp] = folded;
        w.primary[cp] = cp;
        if (!QChar::isLetter(cp)) continue;
        const char32_t base = baseLetter(folded);
        if (base < 'a' || base > 'z') {
            // A letter whose base is not a–z sorts after all Latin letters, ordered by its folded
            // code point.
            w.primary[cp] = kBeyond + folded;
            continue;
        }
        w.primary[cp] = kLetters + 2 * (base - 'a');
        if (folded == 0xF1) {  // ñ is a letter of its own, between n and o
            w.primary[cp] += 1;
        } else if (folded != base) {
            // The secondary weight comes from the folded code point: é (0xE9) gives 0xE9−0xDE =
            // 11. Code points from 0x100 start at 0x22, above every Latin-1 value, so each value
            // fits in a byte and plain letters keep 0.
            w.secondary[cp] = uint8_t(folded < 0x100 ? folded - 0xDE : folded - 0x100 + 0x22);
        }
    }
    return w;
}

const Weights kWeights = buildWeights();

// Reads one UTF-8 character at i and moves i past it. A bad lead byte, a sequence cut short by n
// or a bad continuation byte advances i by exactly one byte and returns that byte, so every
// caller's loop keeps moving forward.
inline char32_t decode(const unsigned char* s, int n, int& i) {
    const unsigned c = s[i];
    if (c < 0x80) {
        ++i;
        return c;
    }
    int len;
    char32_t cp;
    if ((c & 0xE0) == 0xC0) {
        len = 2, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4, cp = c & 0x07;
    } else {
        ++i;  // a stray byte stands for itself
        return c;
    }
    if (i + len > n) {
        ++i;
        return c;
    }
    for (int k = 1; k < len; ++k) {
        const unsigned cc = s[i + k];
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return c;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += len;
    return cp;
}

// LIKE, `=` and ordering all go through this one folding, so that a letter
// outside the table whose fold lands inside it (ẞ -> ß, Kelvin sign -> k,
// Ångström sign -> å) weighs as that letter everywhere.
inline char32_t fold(char32_t cp) {
    return cp < kTableSize ? kWeights.fold[cp] : QChar::toCaseFolded(cp);
}

inline uint32_t primary(char32_t cp) {
    if (cp < kTableSize) return kWeights.primary[cp];
    const char32_t f = fold(cp);
    return f < kTableSize ? kWeights.primary[f] : kBeyond + f;
}

inline uint8_t secondary(char32_t cp) {
    if (cp < kTableSize) return kWeights.secondary[cp];
    const char32_t f = fold(cp);
    return f < kTableSize ? kWeights.secondary[f] : 0;
}

// SQLite collation callback. Lengths are in bytes, and the texts are not null-terminated.
int collate(void*, int na, const void* a, int nb, const void* b) {
    return compareSpanish(static_cast<const char*>(a), na, static_cast<const char*>(b), nb);
}

// SQLite passes the pattern first and the text second. Returning without setting a result gives
// SQL NULL.
void like(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const auto* pattern = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int np = sqlite3_value_bytes(argv[0]);
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const int nt = sqlite3_value_bytes(argv[1]);
    if (!pattern || !text) return;  // null, as SQLite's own LIKE
    char32_t escape = 0;
    if (argc == 3) {
        const auto* e = sqlite3_value_text(argv[2]);
        const int ne = sqlite3_value_bytes(argv[2]);
        if (!e) return;
        int k = 0;
        escape = ne > 0 ? decode(e, ne, k) : 0;
        // An empty escape, or one longer than one character, is an error.
        if (ne == 0 || k != ne) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
    }
    sqlite3_result_int(ctx, likeMatches(pattern, np, text, nt, escape));
}

void check(sqlite3* db, int rc, const char* what) {
    if (rc != SQLITE_OK)
        throw DatabaseError(
            QStringLiteral("No se pudo preparar %1 en la base de datos.\nDetalle: %2")
                .arg(QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(db))));
}

}  // namespace

int compareSpanish(const char* aText, int na, const char* bText, int nb) {
    const auto* a = reinterpret_cast<const unsigned char*>(aText);
    const auto* b = reinterpret_cast<const unsigned char*>(bText);
    // Sorting compares many texts with a common start: skip it bytewise, back
    // to the start of the character it may end inside.
    const int shorter = na < nb ? na : nb;
    int same = 0;
    while (same < shorter && a[same] == b[same]) ++same;
    if (same == na && same == nb) return 0;
    while (same > 0 && (a[same] & 0xC0) == 0x80) --same;
    // tie keeps the first accent difference. "Ánima" against "anima" has equal primaries, and á
    // has the larger secondary, so the result is 1. "ana" against "Ana" stays on the ASCII path
    // and gives 0.
    int i = same, j = same, tie = 0;
    while (i < na && j < nb) {
        // Two ASCII bytes are compared straight from the table. 'A' and 'a' differ as bytes but
        // share a primary weight.
        if ((a[i] | b[j]) < 0x80) {
            if (a[i] != b[j]) {
                const uint32_t pa = kWeights.primary[a[i]], pb = kWeights.primary[b[j]];
                if (pa != pb) return pa < pb ? -1 : 1;
            }
            ++i, ++j;
            continue;
        }
        const char32_t ca = decode(a, na, i), cb = decode(b, nb, j);
        const uint32_t pa = primary(ca), pb = primary(cb);
        if (pa != pb) return pa < pb ? -1 : 1;
        if (!tie && secondary(ca) != secondary(cb)) tie = secondary(ca) < secondary(cb) ? -1 : 1;
    }
    // If one text ends while all primaries are equal, the longer one sorts after it. The accent
    // tie decides only when both texts end together.
    if (i < na) return 1;
    if (j < nb) return -1;
    return tie;
}

bool likeMatches(const char* patternText, int np, const char* textText, int nt, char32_t escape) {
    const auto* p = reinterpret_cast<const unsigned char*>(patternText);
    const auto* t = reinterpret_cast<const unsigned char*>(textText);
    // starP and starT hold the pattern position after the last % and the text position it was last
    // tried at. A value of -1 means no % has been seen.
    int pi = 0, ti = 0, starP = -1, starT = -1;
    // Greedy match that backs up to the last % only: linear in practice and
    // never worse than pattern × text, whatever is typed.
    while (ti < nt) {
        bool matched = false;
        if (pi < np) {
            int next = pi;
            char32_t pc = decode(p, np, next);
            if (escape && pc == escape) {
                // An escape at the very end of the pattern matches nothing.
                if (next >= np) return false;
                pc = decode(p, np, next);
                int tnext = ti;
                matched = fold(decode(t, nt, tnext)) == fold(pc);
                if (matched) pi = next, ti = tnext;
            } else if (pc == '%') {
                pi = next;
                starP = pi;
                starT = ti;
                continue;
            } else if (pc == '_') {
                decode(t, nt, ti);
                pi = next;
                matched = true;
            } else {
                int tnext = ti;
                matched = fold(decode(t, nt, tnext)) == fold(pc);
                if (matched) pi = next, ti = tnext;
            }
        }
        if (matched) continue;
        if (starP < 0) return false;
        // On a mismatch, the last % takes one more character and matching restarts there. For
        // "%ez" against "perez", starT moves to 1, then 2, then 3, and "ez" then matches the end.
        decode(t, nt, starT);
        pi = starP;
        ti = starT;
    }
    // Leftover pattern matches a finished text only if it is all %, so "ab%" matches "ab" while
    // "ab_" does not.
    while (pi < np) {
        if (decode(p, np, pi) != '%') return false;
    }
    return true;
}

void registerKastrelFunctions(sqlite3* db) {
    check(
        db,
        sqlite3_create_collation_v2(db, kSpanishCollation, SQLITE_UTF8, nullptr, collate, nullptr),
        "el orden alfabético español");
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    // Registering like with two and with three arguments replaces SQLite's own LIKE operator, both
    // without and with ESCAPE.
    for (int args : {2, 3})
        check(db,
              sqlite3_create_function_v2(db, "like", args, flags, nullptr, like, nullptr, nullptr,
                                         nullptr),
              "la comparación LIKE");
}

}  // namespace kastrel
