/*
 * Reads a Jet statement into the tree the renderer consumes. tokenize first splits the text into
 * words, bracketed names, quoted texts, numbers, #dates# and operators, each with its 1-based
 * position, and ends the list with an End token. Parser then descends recursively through SELECT,
 * UPDATE, DELETE and INSERT and through an expression grammar from OR down to single values,
 * consuming tokens with peek, word and op. Any unreadable part throws a DatabaseError naming the
 * offending token and its position. Dates are normalised to stored text while parsing.
 */
#include <QDate>
#include <QHash>
#include <QRegularExpression>

#include "DatabaseError.h"
#include "JetSqlTree.h"

namespace kastrel::jet {
namespace {

// ---------------------------------------------------------------- tokens

enum class Tok { Word, Name, Text, Number, Date, Op, End };

struct Token {
    Tok kind;
    QString text;
    int pos;  // 1-based character position, for messages
};

// Every parse error passes through here, so all messages share one Spanish form that ends with the
// position.
[[noreturn]] void fail(const QString& what, int pos) {
    throw DatabaseError(
        QStringLiteral("No se pudo leer la sentencia SQL: %1 (posición %2).").arg(what).arg(pos));
}

QString describe(const Token& t) {
    switch (t.kind) {
        case Tok::End:
            return QStringLiteral("el final de la sentencia");
        case Tok::Text:
            return QStringLiteral("el texto «%1»").arg(t.text);
        case Tok::Name:
            return QStringLiteral("«[%1]»").arg(t.text);
        case Tok::Date:
            return QStringLiteral("la fecha «#%1#»").arg(t.text);
        default:
            return QStringLiteral("«%1»").arg(t.text);
    }
}

// Reads text up to the closing character; a doubled closing quote stands for
// itself when `doubling` is on.
int readDelimited(const QString& s, int i, QChar close, bool doubling, QString& out) {
    // Reading starts after the opening character at i. The result is the index just past the
    // closer, or -1 when the text ends first. With doubling, 'It''s' yields It's. Names and dates
    // have no doubling, so the first closer ends them.
    for (int j = i + 1; j < s.size(); ++j) {
        if (s[j] != close) {
            out += s[j];
        } else if (doubling && j + 1 < s.size() && s[j + 1] == close) {
            out += close;
            ++j;
        } else {
            return j + 1;
        }
    }
    return -1;
}

std::vector<Token> tokenize(const QString& s) {
    std::vector<Token> out;
    int i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        const int pos = i + 1;
        if (c.isSpace()) {
            ++i;
        } else if (c.isLetter() || c == u'_') {
            int j = i + 1;
            while (j < s.size() && (s[j].isLetterOrNumber() || s[j] == u'_')) ++j;
            out.push_back({Tok::Word, s.mid(i, j - i), pos});
            i = j;
        } else if (c.isDigit()) {
            int j = i + 1;
            while (j < s.size() && s[j].isDigit()) ++j;
            // A fraction is taken only when a digit follows the dot, so in 3. the dot stays an
            // operator. There is no sign here; unary minus is parsed separately.
            if (j + 1 < s.size() && s[j] == u'.' && s[j + 1].isDigit()) {
                j += 2;
                while (j < s.size() && s[j].isDigit()) ++j;
            }
            // A number that runs straight into a letter fails, quoting the digits plus that
            // letter: 12ab reports «12a».
            if (j < s.size() && (s[j].isLetter() || s[j] == u'_'))
                fail(QStringLiteral("número mal escrito «%1»").arg(s.mid(i, j - i + 1)), pos);
            out.push_back({Tok::Number, s.mid(i, j - i), pos});
            i = j;
        } else if (c == u'\'' || c == u'"' || c == u'[' || c == u'#') {
            // Single and double quotes both delimit text, brackets delimit a name and # a date.
            // Only text doubles its closing quote.
            const Tok kind = c == u'[' ? Tok::Name : c == u'#' ? Tok::Date : Tok::Text;
            const QChar close = c == u'[' ? QChar(u']') : c;
            QString text;
            const int next = readDelimited(s, i, close, kind == Tok::Text, text);
            if (next < 0) fail(QStringLiteral("falta cerrar %1 abierto").arg(c), pos);
            if (kind == Tok::Name && text.trimmed().isEmpty())
                fail(QStringLiteral("nombre vacío entre corchetes"), pos);
            out.push_back({kind, text, pos});
            i = next;
        } else {
            static const QString twoChar[] = {QStringLiteral("<>"), QStringLiteral("<="),
                                              QStringLiteral(">=")};
            QString op;
            // The two-character operators are tried first, so <= is one token rather than <
            // followed by =.
            for (const QString& t : twoChar)
                if (s.mid(i, 2) == t) op = t;
            if (op.isEmpty() && QStringLiteral("(),.&=<>+-*/;").contains(c)) op = c;
            if (op.isEmpty()) fail(QStringLiteral("carácter «%1» no reconocido").arg(c), pos);
            out.push_back({Tok::Op, op, pos});
            i += op.size();
        }
    }
    // The End token sits one past the last character, so an error at the end points just after the
    // text.
    out.push_back({Tok::End, QString(), int(s.size()) + 1});
    return out;
}

QString parseDate(const QString& text, int pos);

// ---------------------------------------------------------------- parser

const QStringList& reservedWords() {
    // These words are never read as bare names, but any of them can be used as a name inside
    // brackets.
    static const QStringList words = {
        "SELECT", "FROM",     "WHERE",  "ORDER",  "BY",    "AND",    "OR",      "NOT",  "LIKE",
        "IS",     "NULL",     "AS",     "ON",     "LEFT",  "RIGHT",  "INNER",   "JOIN", "OUTER",
        "SET",    "UPDATE",   "DELETE", "INSERT", "INTO",  "VALUES", "BETWEEN", "IN",   "ASC",
        "DESC",   "DISTINCT", "TRUE",   "FALSE",  "GROUP", "HAVING", "UNION",   "TOP"};
    return words;
}

// Holds the token list and a cursor i that only moves forward. depth counts nested parentheses,
// NOTs, minus signs and calls, so very deep input fails with a message rather than recursing
// without bound.
class Parser {
  public:
    explicit Parser(std::vector<Token> t) : toks(std::move(t)) {}

    Statement statement() {
        Statement st;
        if (word("SELECT")) {
            select(st);
        } else if (word("UPDATE")) {
            st.verb = Statement::Update;
            st.from = table();
            expectWord("SET");
            do {
                st.columns << setColumn();
                expectOp("=");
                st.items.push_back({expr(), {}, false});
            } while (op(","));
            if (word("WHERE")) st.where = expr();
        } else if (word("DELETE")) {
            st.verb = Statement::Delete;
            // DELETE takes *, a table.*, or nothing before FROM. The name before .* is read and
            // discarded, and FROM decides the target.
            if (!op("*") && !isWord("FROM")) {
                name();
                expectOp(".");
                expectOp("*");
            }
            expectWord("FROM");
            st.from = table();
            if (word("WHERE")) st.where = expr();
        } else if (word("INSERT")) {
            insert(st);
        } else {
            fail(QStringLiteral("se esperaba SELECT, UPDATE, INSERT o DELETE y se encontró %1")
                     .arg(describe(peek())),
                 peek().pos);
        }
        // One trailing semicolon is allowed; any other leftover token is reported as surplus.
        op(";");
        if (peek().kind != Tok::End)
            fail(QStringLiteral("sobra %1").arg(describe(peek())), peek().pos);
        return st;
    }

  private:
    std::vector<Token> toks;
    size_t i = 0;
    int depth = 0;

    // Positions past the end are clamped to the last token, End, so look-ahead never reads outside
    // the list.
    const Token& peek(size_t k = 0) const { return toks[std::min(i + k, toks.size() - 1)]; }
    bool isWord(const char* w, size_t k = 0) const {
        return peek(k).kind == Tok::Word &&
               peek(k).text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    bool isOp(const char* o, size_t k = 0) const {
        return peek(k).kind == Tok::Op && peek(k).text == QLatin1String(o);
    }
    bool word(const char* w) { return isWord(w) ? (++i, true) : false; }
    bool op(const char* o) { return isOp(o) ? (++i, true) : false; }
    [[noreturn]] void expected(const QString& what) const {
        fail(QStringLiteral("se esperaba %1 y se encontró %2").arg(what, describe(peek())),
             peek().pos);
    }
    void expectWord(const char* w) {
        if (!word(w)) expected(QLatin1String(w));
    }
    void expectOp(const char* o) {
        if (!op(o)) expected(QStringLiteral("«%1»").arg(QLatin1String(o)));
    }
    // A bracketed name is always a name. A bare word is one unless it is reserved, compared
    // ignoring case.
    bool isName() const {
        const Token& t = peek();
        return t.kind == Tok::Name ||
               (t.kind == Tok::Word && !reservedWords().contains(t.text, Qt::CaseInsensitive));
    }
    QString name() {
        if (!isName()) expected(QStringLiteral("un nombre"));
        return toks[i++].text;
    }

    void select(Statement& st) {
        st.distinct = word("DISTINCT");
        do {
            Item item;
            if (op("*")) {
                item.expr = node(Kind::Star);
            } else if (isName() && isOp(".", 1) && isOp("*", 2)) {
                item.expr = node(Kind::Star, name());
                i += 2;
            } else {
                item.expr = expr();
                if (word("AS")) {
                    item.alias = name();
                } else if (isName()) {
                    item.alias = name();
                }
            }
            st.items.push_back(std::move(item));
        } while (op(","));
        expectWord("FROM");
        st.from = joins();
        if (word("WHERE")) st.where = expr();
        if (word("ORDER")) {
            expectWord("BY");
            do {
                Item item{expr(), {}, false};
                if (word("DESC"))
                    item.descending = true;
                else
                    word("ASC");
                st.order.push_back(std::move(item));
            } while (op(","));
        }
    }

    void insert(Statement& st) {
        st.verb = Statement::Insert;
        expectWord("INTO");
        st.from = table();
        if (op("(")) {
            do st.columns << setColumn();
            while (op(","));
            expectOp(")");
        }
        expectWord("VALUES");
        expectOp("(");
        do st.items.push_back({expr(), {}, false});
        while (op(","));
        expectOp(")");
        // The count check applies only when a column list was given.
        if (!st.columns.isEmpty() && st.columns.size() != qsizetype(st.items.size()))
            fail(QStringLiteral("el número de columnas y de valores no coincide"), peek().pos);
    }

    // A SET or INSERT column; SQLite wants it without its table.
    QString setColumn() {
        QString n = name();
        if (op(".")) n = name();
        // Both t.col and a bracketed [t.col] give col, the part after the last dot.
        return n.contains(u'.') ? n.section(u'.', -1) : n;
    }

    std::unique_ptr<Source> table() {
        auto s = std::make_unique<Source>();
        s->table = name();
        if (word("AS") || isName()) s->alias = name();
        return s;
    }

    std::unique_ptr<Source> joins() {
        auto left = joinOperand();
        for (;;) {
            QString kind;
            if (word("LEFT"))
                kind = QStringLiteral("LEFT JOIN");
            else if (word("RIGHT"))
                kind = QStringLiteral("RIGHT JOIN");
            else if (word("INNER"))
                kind = QStringLiteral("JOIN");
            else
                return left;
            // INNER maps to plain JOIN, and OUTER is optional after LEFT or RIGHT.
            if (kind != QLatin1String("JOIN")) word("OUTER");
            expectWord("JOIN");
            auto j = std::make_unique<Source>();
            j->join = kind;
            // Successive joins build a left-deep tree: A LEFT JOIN B ON x INNER JOIN C ON y
            // becomes (A LEFT JOIN B) JOIN C.
            j->left = std::move(left);
            j->right = joinOperand();
            expectWord("ON");
            j->on = expr();
            left = std::move(j);
        }
    }

    std::unique_ptr<Source> joinOperand() {
        if (!op("(")) return table();
        enter();
        auto inner = joins();
        expectOp(")");
        --depth;
        // The renderer re-emits parentheses only where this flag is set, even around a single
        // table.
        inner->parenthesised = true;
        return inner;
    }

    void enter() {
        // Each caller decrements depth once its nested part is read. More than 100 open levels
        // fails.
        if (++depth > 100) fail(QStringLiteral("demasiados paréntesis anidados"), peek().pos);
    }

    NodePtr binary(NodePtr l, QString o, NodePtr r) {
        auto n = node(Kind::Binary, std::move(o));
        n->kids.push_back(std::move(l));
        n->kids.push_back(std::move(r));
        return n;
    }

    // Precedence runs from OR through AND, NOT, comparisons, &, + and -, * and /, down to unary
    // minus and single values. Each binary level loops, which makes it left-associative.
    NodePtr expr() {
        auto l = conjunction();
        while (word("OR")) l = binary(std::move(l), QStringLiteral("OR"), conjunction());
        return l;
    }
    NodePtr conjunction() {
        auto l = negation();
        while (word("AND")) l = binary(std::move(l), QStringLiteral("AND"), negation());
        return l;
    }
    NodePtr negation() {
        if (!word("NOT")) return comparison();
        enter();
        auto n = node(Kind::Not);
        n->kids.push_back(negation());
        --depth;
        return n;
    }

    NodePtr comparison() {
        auto l = concat();
        // At most one comparison operator is read. In a = b = c, parsing stops after a = b and the
        // second = is reported as surplus.
        for (const char* o : {"=", "<>", "<", ">", "<=", ">="})
            if (op(o)) return binary(std::move(l), QLatin1String(o), concat());
        if (word("IS")) {
            auto n = node(Kind::IsNull);
            n->negated = word("NOT");
            expectWord("NULL");
            n->kids.push_back(std::move(l));
            return n;
        }
        // NOT is consumed here only when LIKE, BETWEEN or IN follows it; word is called only after
        // that look-ahead succeeds.
        const bool negated = isWord("NOT") &&
                             (isWord("LIKE", 1) || isWord("BETWEEN", 1) || isWord("IN", 1)) &&
                             word("NOT");
        Kind kind;
        if (word("LIKE"))
            kind = Kind::Like;
        else if (word("BETWEEN"))
            kind = Kind::Between;
        else if (word("IN"))
            kind = Kind::In;
        else
            return l;
        auto n = node(kind);
        n->negated = negated;
        n->kids.push_back(std::move(l));
        if (kind == Kind::Like) {
            n->kids.push_back(concat());
        } else if (kind == Kind::Between) {
            // The bounds are read with concat, below AND, so the AND between them is not taken as
            // a logical AND.
            n->kids.push_back(concat());
            expectWord("AND");
            n->kids.push_back(concat());
        } else {
            expectOp("(");
            do n->kids.push_back(concat());
            while (op(","));
            expectOp(")");
        }
        return n;
    }

    // a & b & c becomes a single Concat node with three parts, not a nested pair.
    NodePtr concat() {
        auto first = additive();
        if (!isOp("&")) return first;
        auto n = node(Kind::Concat);
        n->kids.push_back(std::move(first));
        while (op("&")) n->kids.push_back(additive());
        return n;
    }
    NodePtr additive() {
        auto l = multiplicative();
        // The loop associates to the left: a - b - c builds (a - b) - c.
        while (isOp("+") || isOp("-")) {
            const QString o = toks[i++].text;
            l = binary(std::move(l), o, multiplicative());
        }
        return l;
    }
    NodePtr multiplicative() {
        auto l = unary();
        while (isOp("*") || isOp("/")) {
            const QString o = toks[i++].text;
            l = binary(std::move(l), o, unary());
        }
        return l;
    }
    NodePtr unary() {
        if (!op("-")) return primary();
        enter();
        auto n = node(Kind::Neg);
        n->kids.push_back(unary());
        --depth;
        return n;
    }

    NodePtr primary() {
        const Token t = peek();
        // Parentheses leave no node behind; the renderer puts them back according to precedence.
        if (op("(")) {
            enter();
            auto inner = expr();
            expectOp(")");
            --depth;
            return inner;
        }
        if (t.kind == Tok::Text || t.kind == Tok::Number) {
            ++i;
            return node(t.kind == Tok::Text ? Kind::Text : Kind::Number, t.text);
        }
        if (t.kind == Tok::Date) {
            ++i;
            return node(Kind::Date, parseDate(t.text, t.pos));
        }
        if (word("NULL")) return node(Kind::Null);
        // TRUE and FALSE become 1 and 0. A written -1 stays a negated number, which the renderer
        // maps to 1 for yes/no columns.
        if (word("TRUE")) return node(Kind::Bool, QStringLiteral("1"));
        if (word("FALSE")) return node(Kind::Bool, QStringLiteral("0"));
        // Any word directly followed by ( is taken as a function call and checked against the
        // known names in call().
        if (t.kind == Tok::Word && isOp("(", 1)) return call();
        if (!isName()) expected(QStringLiteral("un valor"));
        QString first = name();
        if (op(".")) return node(Kind::Column, first, name());
        // A bracketed name holding a dot, as in [E.Nombre], is split at its first dot into
        // qualifier and column. E.[Nombre] is handled by the line above.
        if (t.kind == Tok::Name && first.contains(u'.'))
            return node(Kind::Column, first.section(u'.', 0, 0), first.section(u'.', 1));
        return node(Kind::Column, QString(), first);
    }

    NodePtr call() {
        const Token t = toks[i];
        // This skips the function name and its opening parenthesis, which primary has already
        // seen.
        i += 2;
        const QString f = t.text.toUpper();
        static const QHash<QString, QString> known = {
            {"TRIM", "trim"},  {"LTRIM", "ltrim"}, {"RTRIM", "rtrim"},
            {"LEN", "length"}, {"COUNT", "count"}, {"MIN", "min"},
            {"MAX", "max"},    {"SUM", "sum"},     {"AVG", "avg"}};
        if (f != QLatin1String("IIF") && !known.contains(f))
            fail(QStringLiteral("función «%1» desconocida").arg(t.text), t.pos);
        enter();
        auto n = node(f == QLatin1String("IIF") ? Kind::Iif : Kind::Call, known.value(f));
        // Only COUNT accepts *. IIF has no entry in known, so it gets Kind::Iif with an empty
        // name.
        if (f == QLatin1String("COUNT") && op("*")) {
            n->kids.push_back(node(Kind::Star));
        } else {
            do n->kids.push_back(expr());
            while (op(","));
        }
        expectOp(")");
        --depth;
        // IIF must have exactly three arguments, and every other function exactly one.
        const size_t want = n->kind == Kind::Iif ? 3 : 1;
        if (n->kids.size() != want)
            fail(QStringLiteral("la función «%1» lleva %2 argumentos").arg(t.text).arg(want),
                 t.pos);
        return n;
    }
};

// Jet reads a date month first whenever that makes a valid date, else day
// first; the database stores dates as 'yyyy-MM-dd HH:mm:ss' text.
QString parseDate(const QString& text, int pos) {
    // The back-reference makes both separators the same. A time with optional seconds and AM/PM
    // may follow.
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{1,4})([/-])(\d{1,2})\2(\d{1,4})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?\s*([AaPp][Mm])?)?\s*$)"));
    const auto m = re.match(text);
    const auto bad = [&] { fail(QStringLiteral("fecha no válida «#%1#»").arg(text), pos); };
    if (!m.hasMatch()) bad();
    const int a = m.captured(1).toInt(), b = m.captured(3).toInt();
    int c = m.captured(4).toInt();
    QDate date;
    // A four-digit first number means year first, read as year, month, day.
    if (m.captured(1).size() == 4) {
        date = QDate(a, b, c);
    } else {
        // A two-digit year below 30 goes to the 2000s and any other to the 1900s: 29 gives 2029,
        // 30 gives 1930. Years of one or three digits fail.
        if (m.captured(4).size() == 2)
            c += c < 30 ? 2000 : 1900;
        else if (m.captured(4).size() != 4)
            bad();
        date = QDate(c, a, b);
        // Month first is tried, then day first: 3/4 reads as month 3, day 4, while 13/4 is no
        // valid month-first date and becomes day 13, month 4.
        if (!date.isValid()) date = QDate(c, b, a);
    }
    int hour = m.captured(5).toInt();
    const QString half = m.captured(8).toUpper();
    if (!half.isEmpty()) {
        if (hour < 1 || hour > 12) bad();
        // 12 AM maps to hour 0 and 12 PM to 12; 3 PM gives 3 % 12 + 12 = 15.
        hour = hour % 12 + (half == QLatin1String("PM") ? 12 : 0);
    }
    // Missing time parts are captured empty and convert to 0, so a bare date means midnight.
    const QTime time(hour, m.captured(6).toInt(), m.captured(7).toInt());
    if (!date.isValid() || !time.isValid()) bad();
    // The result is the stored text form, which the renderer quotes as a literal.
    return QDateTime(date, time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace

// The statement must be read to its end, or the parse fails with a surplus-token message.
Statement parse(const QString& jet) { return Parser(tokenize(jet)).statement(); }

}  // namespace kastrel::jet
