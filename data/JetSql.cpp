/*
 * Turns a parsed Jet statement into SQL for SQLite or PostgreSQL. One Renderer is made per
 * statement. It first gathers the FROM tables and aliases into its scope, then walks the tree,
 * typing each expression from the fixed column table. The type decides whether text comparisons
 * and orderings get the Spanish collation, whether a Jet true of -1 becomes 1, and, on the server,
 * whether a bare value becomes a truth test. Precedence levels decide where parentheses go, and on
 * the server every identifier is quoted in the schema's spelling.
 */
#include "JetSql.h"

#include <sqlite3.h>

#include <QRegularExpression>
#include <algorithm>

#include "DatabaseError.h"
#include "JetSqlTree.h"

namespace kastrel {
namespace {

using namespace jet;

// ------------------------------------------------------------- the schema

// What the renderer must know of the columns: text comparisons and ordering get
// the Spanish collation, numeric, yes/no and date columns keep their index.
enum class Type { Text, Number, Bool, Date, Null, Unknown };

// One entry of the column table below. Only pairs listed there get a known type; everything else
// is Unknown.
struct Col {
    const char* table;
    const char* column;
    Type type;
};
// The schema's names as it writes them: the server keeps their case.
const Col kColumns[] = {
    {"Usuarios", "ide", Type::Number},      {"Usuarios", "Usuario", Type::Text},
    {"Usuarios", "pass", Type::Text},       {"CatAreas", "ide", Type::Number},
    {"CatAreas", "Area", Type::Text},       {"CatAreas", "Encargado", Type::Text},
    {"CatAreas", "PuestoEnc", Type::Text},  {"CatAreas", "Directivos", Type::Number},
    {"CatPuestos", "ide", Type::Number},    {"CatPuestos", "Puesto", Type::Text},
    {"CatPuestos", "Tipo", Type::Text},     {"Empleados", "ide", Type::Number},
    {"Empleados", "Nombre", Type::Text},    {"Empleados", "Apaterno", Type::Text},
    {"Empleados", "AMaterno", Type::Text},  {"Empleados", "Direccion", Type::Number},
    {"Empleados", "Puesto", Type::Number},  {"Empleados", "jefe", Type::Bool},
    {"Empleados", "firmadir", Type::Bool},  {"Empleados", "Elegido", Type::Bool},
    {"Historial", "ide", Type::Number},     {"Historial", "Fecha", Type::Date},
    {"Historial", "Usuario", Type::Number}, {"Historial", "Accion", Type::Text},
};

// Table and column are both matched ignoring case. A pair that is not listed, including one with
// an empty column, gives Unknown.
Type schemaType(const QString& table, const QString& column) {
    for (const Col& col : kColumns)
        if (table.compare(QLatin1String(col.table), Qt::CaseInsensitive) == 0 &&
            column.compare(QLatin1String(col.column), Qt::CaseInsensitive) == 0)
            return col.type;
    return Type::Unknown;
}

// A table or column name as the schema writes it; other names as given.
QString canonical(const QString& name) {
    // Each entry is tried as a table name and then as a column name, and the first match gives the
    // spelling. For example, usuarios gives Usuarios, and ide gives ide from the first entry.
    for (const Col& col : kColumns) {
        if (name.compare(QLatin1String(col.table), Qt::CaseInsensitive) == 0)
            return QLatin1String(col.table);
        if (name.compare(QLatin1String(col.column), Qt::CaseInsensitive) == 0)
            return QLatin1String(col.column);
    }
    return name;
}

// --------------------------------------------------------------- renderer

class Renderer {
  public:
    // Every engine other than PostgreSQL is rendered as SQLite.
    explicit Renderer(Engine e) : server(e == Engine::PostgreSQL) {}

    QString statement(const Statement& st) {
        // Scope must be filled before anything is rendered, because column types are looked up in
        // it.
        collectScope(*st.from);
        switch (st.verb) {
            case Statement::Select:
                return select(st);
            case Statement::Update: {
                QStringList sets;
                for (size_t k = 0; k < st.items.size(); ++k) {
                    // The SET column carries no qualifier, so its type is looked up in every table
                    // in scope.
                    const Type target = columnType(QString(), st.columns[k]);
                    sets << ident(st.columns[k]) + " = " + valueFor(target, *st.items[k].expr);
                }
                return "UPDATE " + source(*st.from) + " SET " + sets.join(", ") + where(st);
            }
            case Statement::Delete:
                return "DELETE FROM " + source(*st.from) + where(st);
            case Statement::Insert: {
                QStringList cols, values;
                for (size_t k = 0; k < st.items.size(); ++k) {
                    // An INSERT without a column list leaves c empty. Every value then types as
                    // Unknown, and no column list is written.
                    const QString c = k < size_t(st.columns.size()) ? st.columns[k] : QString();
                    if (!c.isEmpty()) cols << ident(c);
                    values << valueFor(columnType(QString(), c), *st.items[k].expr);
                }
                const QString list = cols.isEmpty() ? QString() : " (" + cols.join(", ") + ")";
                return "INSERT INTO " + source(*st.from) + list + " VALUES (" + values.join(", ") +
                       ")";
            }
        }
        return {};
    }

  private:
    const bool server;
    std::vector<std::pair<QString, QString>> scope;  // alias or table, table (lower case)
    // The SELECT being rendered. select() sets it so orderType can look up the aliases of its
    // items.
    const Statement* current = nullptr;

    // The join tree is walked left to right, so scope lists tables in FROM order. columnType takes
    // the first table that knows the column.
    void collectScope(const Source& s) {
        if (s.left) {
            collectScope(*s.left);
            collectScope(*s.right);
        } else {
            scope.push_back({(s.alias.isEmpty() ? s.table : s.alias).toLower(), s.table});
        }
    }

    QString ident(const QString& n) const {
        // The server folds bare names to lower case; its schema keeps the
        // names' case, so every name goes quoted as the schema writes it.
        if (server) return quoted(canonical(n), u'"');
        // On SQLite a plain name that is not a keyword stays bare. Anything else, such as a name
        // with spaces or a keyword like Order, goes in square brackets.
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        const QByteArray utf8 = n.toUtf8();
        if (plain.match(n).hasMatch() && !sqlite3_keyword_check(utf8.constData(), utf8.size()))
            return n;
        return "[" + n + "]";
    }
    // Each q inside the text is doubled, so O'Neil quoted with ' becomes 'O''Neil'.
    static QString quoted(const QString& text, QChar q) {
        QString t = text;
        return q + t.replace(q, QString(2, q)) + q;
    }

    QString where(const Statement& st) { return st.where ? " WHERE " + condition(*st.where) : ""; }

    // SQLite takes any number as a condition; the server wants a truth
    // value, so a number or yes/no value alone means "not zero" there.
    QString condition(const Node& n, int parent = 0) {
        // On SQLite a condition is just the expression, parenthesised against parent like any
        // other operand.
        if (!server) return parent ? operand(n, parent) : expr(n);
        switch (n.kind) {
            case Kind::Binary:
                // Arithmetic yields a number and so takes the truth test below. Comparisons and
                // logic already give truth values and leave the switch.
                if (!QStringLiteral("+-*/").contains(n.a)) break;
                [[fallthrough]];
            case Kind::Column:
            case Kind::Number:
            case Kind::Bool:
            case Kind::Neg:
            case Kind::Call:
            case Kind::Iif:
            case Kind::Concat:
            case Kind::Text:
            case Kind::Date:
                // For example, WHERE Elegido renders on the server as WHERE ("Elegido" <> 0).
                return "(" + expr(n) + " <> 0)";
            default:
                break;
        }
        return parent ? operand(n, parent) : expr(n);
    }

    QString select(const Statement& st) {
        current = &st;
        QStringList names, items;
        for (const Item& it : st.items) {
            const Node& e = *it.expr;
            // An item with an alias is named by it, and a column by its own name. A star gets no
            // name, and any other item gets Expr plus 1000 plus its position, so an unaliased
            // expression in third place is Expr1002.
            names << (!it.alias.isEmpty()      ? it.alias
                      : e.kind == Kind::Column ? e.b
                      : e.kind == Kind::Star   ? QString()
                                               : QStringLiteral("Expr%1").arg(1000 + names.size()));
        }
        for (size_t k = 0; k < st.items.size(); ++k) {
            const Node& e = *st.items[k].expr;
            if (e.kind == Kind::Star) {
                items << (e.a.isEmpty() ? QStringLiteral("*") : ident(e.a) + ".*");
                continue;
            }
            // Each non-star item gets an explicit quoted AS, so both engines return the same
            // column names.
            items << expr(e) + " AS " + quoted(nameAt(st, names, k), u'"');
        }
        QString sql = QStringLiteral("SELECT ") + (st.distinct ? "DISTINCT " : "") +
                      items.join(", ") + " FROM " + source(*st.from) + where(st);
        // Without ORDER BY, SQLite output is left as it is, and the server gets the key order from
        // keyOrder.
        if (st.order.empty()) return server ? sql + keyOrder(st) : sql;
        QStringList order;
        // The server orders by an output name only when it stands alone, and a
        // distinct list only by what it outputs: a collated order goes over the
        // list's own expression, or over the named outputs of the list.
        const bool wrap = server && st.distinct;
        for (const Item& it : st.order) {
            // outputIndex is only consulted on the server. On SQLite every term is rendered from
            // its own expression with its collation.
            const int k = server ? outputIndex(st, *it.expr) : -1;
            QString o;
            // With DISTINCT on the server, a term that names an output becomes the quoted output
            // name, which the outer query built below can read.
            if (wrap && k >= 0) {
                o = quoted(nameAt(st, names, size_t(k)), u'"');
                if (textual(orderType(*it.expr)))
                    o += QStringLiteral(" COLLATE ") + kSpanishCollation;
            } else if (k >= 0 && !st.items[size_t(k)].alias.isEmpty()) {
                o = collated(*st.items[size_t(k)].expr, orderType(*it.expr));
            } else {
                o = collated(*it.expr, orderType(*it.expr));
            }
            order << o + (it.descending ? " DESC" : "");
        }
        // For example, SELECT DISTINCT Nombre FROM Empleados ORDER BY Nombre on the server becomes
        // SELECT * FROM (SELECT DISTINCT "Nombre" AS "Nombre" ...) AS q ORDER BY "Nombre" COLLATE
        // KES.
        if (wrap) return "SELECT * FROM (" + sql + ") AS q ORDER BY " + order.join(", ");
        return sql + " ORDER BY " + order.join(", ");
    }

    // Without an order SQLite walks the first table by its key, and screens
    // show rows that way; the server is told to do the same.
    QString keyOrder(const Statement& st) const {
        // A DISTINCT list, or one with an aggregate, gets no key order. The server cannot order
        // such a list by a key outside its output.
        if (st.distinct) return {};
        for (const Item& it : st.items)
            if (aggregate(*it.expr)) return {};
        const Source* s = st.from.get();
        while (s->left) s = s->left.get();
        // Only the leftmost table counts, and only when the column table lists an ide for it.
        if (schemaType(s->table, QStringLiteral("ide")) == Type::Unknown) return {};
        return " ORDER BY " + ident(s->alias.isEmpty() ? s->table : s->alias) + ".\"ide\"";
    }
    // The whole tree is searched, so a count inside an Iif or inside arithmetic also counts.
    static bool aggregate(const Node& n) {
        if (n.kind == Kind::Call && QStringLiteral("count min max sum avg").contains(n.a))
            return true;
        for (const NodePtr& k : n.kids)
            if (aggregate(*k)) return true;
        return false;
    }

    // The output name of select item k, as written in the list.
    static QString nameAt(const Statement& st, const QStringList& names, size_t k) {
        const Node& e = *st.items[k].expr;
        const QString& n = names[int(k)];
        // For example, SELECT E.ide, P.ide gives both items the name ide, so they are output as
        // E.ide and P.ide. Aliased names and names that occur only once stay as they are.
        if (st.items[k].alias.isEmpty() && e.kind == Kind::Column && !e.a.isEmpty() &&
            std::count_if(names.begin(), names.end(), [&](const QString& other) {
                return other.compare(n, Qt::CaseInsensitive) == 0;
            }) > 1)
            return e.a + "." + e.b;
        return n;
    }

    // The select item an order term names, or -1.
    static int outputIndex(const Statement& st, const Node& e) {
        // Only a bare column can name an output. An unqualified term first matches an alias.
        // Failing that, it matches a column item of the same name whose qualifier agrees wherever
        // both have one; the earliest item wins.
        if (e.kind != Kind::Column) return -1;
        for (size_t k = 0; k < st.items.size(); ++k) {
            const Item& it = st.items[k];
            if (e.a.isEmpty() && !it.alias.isEmpty() &&
                it.alias.compare(e.b, Qt::CaseInsensitive) == 0)
                return int(k);
        }
        for (size_t k = 0; k < st.items.size(); ++k) {
            const Node& x = *st.items[k].expr;
            if (x.kind == Kind::Column && x.b.compare(e.b, Qt::CaseInsensitive) == 0 &&
                (e.a.isEmpty() || x.a.isEmpty() || x.a.compare(e.a, Qt::CaseInsensitive) == 0))
                return int(k);
        }
        return -1;
    }

    Type orderType(const Node& e) const {
        // An unqualified term naming an alias takes the type of the aliased expression, so ORDER
        // BY N with Nombre AS N still sorts as text.
        if (e.kind == Kind::Column && e.a.isEmpty())
            for (const Item& it : current->items)
                if (it.alias.compare(e.b, Qt::CaseInsensitive) == 0) return type(*it.expr);
        return type(e);
    }

    QString source(const Source& s) {
        QString out;
        if (!s.left)
            out = ident(s.table) + (s.alias.isEmpty() ? "" : " AS " + ident(s.alias));
        else
            out =
                source(*s.left) + " " + s.join + " " + source(*s.right) + " ON " + condition(*s.on);
        // Join groups the parser read in parentheses keep them, so the join nesting is preserved.
        return s.parenthesised ? "(" + out + ")" : out;
    }

    Type columnType(const QString& qualifier, const QString& column) const {
        // An empty qualifier searches every table in scope. Otherwise it must equal an alias, or
        // the table name where there is no alias, ignoring case. For example, E.Nombre with
        // Empleados AS E gives Text.
        for (const auto& [name, table] : scope)
            if (qualifier.isEmpty() || name == qualifier.toLower()) {
                const Type t = schemaType(table, column);
                if (t != Type::Unknown) return t;
            }
        return Type::Unknown;
    }

    Type type(const Node& n) const {
        switch (n.kind) {
            case Kind::Column:
                return columnType(n.a, n.b);
            case Kind::Text:
            case Kind::Concat:
                return Type::Text;
            case Kind::Number:
            case Kind::Neg:
                return Type::Number;
            case Kind::Date:
                return Type::Date;
            case Kind::Null:
            case Kind::Star:
                return Type::Null;
            case Kind::Call:
                // min and max keep their argument's type. The trim functions give text, and
                // length, count, sum and avg give a number.
                if (n.a == QLatin1String("min") || n.a == QLatin1String("max"))
                    return type(*n.kids[0]);
                return n.a.endsWith(QLatin1String("trim")) ? Type::Text : Type::Number;
            case Kind::Iif: {
                // An Iif is text when either branch is, and Unknown when either is. Otherwise it
                // takes the first branch's type, unless that is NULL: IIf(c, NULL, 1) is a number.
                const Type a = type(*n.kids[1]), b = type(*n.kids[2]);
                if (a == Type::Text || b == Type::Text) return Type::Text;
                if (a == Type::Unknown || b == Type::Unknown) return Type::Unknown;
                return a == Type::Null ? b : a;
            }
            case Kind::Binary:
                // Arithmetic gives a number; comparisons, AND and OR give yes/no.
                return QStringLiteral("+-*/").contains(n.a) ? Type::Number : Type::Bool;
            default:
                return Type::Bool;
        }
    }

    // Unknown counts as text, so columns missing from the table still get the collation.
    static bool textual(Type t) { return t == Type::Text || t == Type::Unknown; }

    // Texts compare and sort in Spanish order ignoring case; numbers, dates and
    // yes/no values keep the plain comparison, and with it their indexes.
    QString collated(const Node& n, Type t) {
        // Level 9 puts any compound expression in parentheses so that COLLATE covers all of it: a
        // + b becomes (a + b) COLLATE KES.
        QString s = operand(n, 9);
        return textual(t) ? s + " COLLATE " + kSpanishCollation : s;
    }

    // Jet's true is -1; yes/no columns here hold 1.
    QString valueFor(Type target, const Node& n, int parent = 0) {
        // For example, SET jefe = -1 renders as jefe = 1, and WHERE jefe = -1 compares with 1.
        if (target == Type::Bool && n.kind == Kind::Neg && n.kids[0]->kind == Kind::Number &&
            n.kids[0]->a == QLatin1String("1"))
            return QStringLiteral("1");
        return operand(n, parent, true);
    }

    static int level(const Node& n) {
        switch (n.kind) {
            case Kind::Binary:
                // Lower levels bind looser: OR 1, AND 2, NOT 3, comparisons and the predicates 4,
                // + and - 6, * and / 7, unary minus 8, everything else 9. Level 5 is only passed
                // for BETWEEN bounds.
                return n.a == QLatin1String("OR")           ? 1
                       : n.a == QLatin1String("AND")        ? 2
                       : QStringLiteral("+-").contains(n.a) ? 6
                       : QStringLiteral("*/").contains(n.a) ? 7
                                                            : 4;
            case Kind::Not:
                return 3;
            case Kind::Like:
            case Kind::IsNull:
            case Kind::Between:
            case Kind::In:
                return 4;
            case Kind::Neg:
                return 8;
            default:
                return 9;
        }
    }

    // Parentheses where SQLite's precedence needs them, and around AND inside
    // OR and whatever NOT applies to, for the reader.
    QString operand(const Node& n, int parent, bool right = false) {
        const int l = level(n);
        // A child that binds looser than its parent is wrapped. At an equal level of 4 or more, it
        // is wrapped when it is a right operand or a comparison. So a - (b - c) keeps its
        // parentheses while a - b - c stays bare, and comparisons never chain unparenthesised.
        const bool wrap = l < parent || (l == parent && l >= 4 && (right || l == 4)) ||
                          (parent == 1 && l == 2) || (parent == 3 && l < 9);
        return wrap ? "(" + expr(n) + ")" : expr(n);
    }

    QString comparison(const Node& l, const QString& op, const Node& r) {
        const Type lt = type(l), rt = type(r);
        // A textual left side gets the collation unless the right side is a number, yes/no or
        // date. A NULL left side collates only against text. For example, Nombre = 'ana' becomes
        // Nombre = 'ana' COLLATE KES, while Direccion = 3 stays plain.
        const bool collate = textual(lt)
                                 ? rt != Type::Number && rt != Type::Bool && rt != Type::Date
                                 : lt == Type::Null && rt == Type::Text;
        return operand(l, 4) + " " + op + " " +
               (collate ? collated(r, Type::Text) : valueFor(lt, r, 4));
    }

    QString expr(const Node& n) {
        switch (n.kind) {
            case Kind::Column:
                return n.a.isEmpty() ? ident(n.b) : ident(n.a) + "." + ident(n.b);
            case Kind::Text:
                return quoted(n.a, u'\'');
            case Kind::Number:
            case Kind::Bool:
                return n.a;
            case Kind::Date:
                // The parser has already normalised dates to 'yyyy-MM-dd HH:mm:ss' text. The
                // server reads them as a TIMESTAMP literal, and SQLite keeps them as text.
                return (server ? QStringLiteral("TIMESTAMP ") : QString()) + quoted(n.a, u'\'');
            case Kind::Null:
                return QStringLiteral("NULL");
            case Kind::Star:
                return QStringLiteral("*");
            case Kind::Neg:
                return "-" + operand(*n.kids[0], 8);
            case Kind::Not:
                // condition at level 3 wraps any compound operand. On the server it first turns a
                // bare value into a truth test.
                return "NOT " + condition(*n.kids[0], 3);
            case Kind::Binary: {
                const QString& o = n.a;
                // On the server both sides are conditions, so each bare value gets its truth test.
                // SQLite only needs precedence, with the right side treated as a right operand.
                if (o == QLatin1String("AND") || o == QLatin1String("OR"))
                    return condition(*n.kids[0], level(n)) + " " + o + " " +
                           (server ? condition(*n.kids[1], level(n))
                                   : operand(*n.kids[1], level(n), true));
                if (QStringLiteral("+-*/").contains(o))
                    return operand(*n.kids[0], level(n)) + " " + o + " " +
                           operand(*n.kids[1], level(n), true);
                return comparison(*n.kids[0], o, *n.kids[1]);
            }
            case Kind::Concat: {
                QStringList parts;
                for (const NodePtr& k : n.kids)
                    parts << (k->kind == Kind::Text || k->kind == Kind::Number ? expr(*k)
                              : server ? "COALESCE(CAST(" + expr(*k) + " AS text), '')"
                                       : "COALESCE(" + expr(*k) + ", '')");
                return "(" + parts.join(" || ") + ")";
            }
            case Kind::Call: {
                QStringList args;
                for (const NodePtr& k : n.kids) args << expr(*k);
                // The server gets its argument cast to text, so a number can be measured as well.
                if (server && n.a == QLatin1String("length"))
                    return "length(CAST(" + args.value(0) + " AS text))";
                return n.a + "(" + args.join(", ") + ")";
            }
            case Kind::Iif:
                return "CASE WHEN " + condition(*n.kids[0]) + " THEN " + expr(*n.kids[1]) +
                       " ELSE " + expr(*n.kids[2]) + " END";
            case Kind::Like:
                // On the server the case of every letter is folded by ICU's
                // rules, accents kept; '\\' is no escape, as in Jet.
                if (server)
                    return operand(*n.kids[0], 4) + (n.negated ? " NOT ILIKE (" : " ILIKE (") +
                           expr(*n.kids[1]) + ") COLLATE \"es-x-icu\" ESCAPE ''";
                return operand(*n.kids[0], 4) + (n.negated ? " NOT LIKE " : " LIKE ") +
                       operand(*n.kids[1], 4, true);
            case Kind::IsNull:
                return operand(*n.kids[0], 4) + (n.negated ? " IS NOT NULL" : " IS NULL");
            case Kind::Between: {
                const Node& x = *n.kids[0];
                // The tested value takes the collation when it is textual. Bounds render at level
                // 5, so arithmetic in them stays bare while a comparison is wrapped.
                return (textual(type(x)) ? collated(x, Type::Text) : operand(x, 4)) +
                       (n.negated ? " NOT BETWEEN " : " BETWEEN ") + operand(*n.kids[1], 5) +
                       " AND " + operand(*n.kids[2], 5);
            }
            case Kind::In: {
                QStringList values;
                for (size_t k = 1; k < n.kids.size(); ++k) values << expr(*n.kids[k]);
                // The left side is collated when textual, as in BETWEEN. The listed values are
                // rendered as they are.
                const QString l = textual(type(*n.kids[0])) ? collated(*n.kids[0], Type::Text)
                                                            : operand(*n.kids[0], 4);
                return l + (n.negated ? " NOT IN (" : " IN (") + values.join(", ") + ")";
            }
        }
        return {};
    }
};

}  // namespace

// Blank input is refused before parsing. Each call builds a fresh Renderer, because scope and
// current hold the state of a single statement.
QString renderJet(const QString& jet, Engine engine) {
    if (jet.trimmed().isEmpty())
        throw DatabaseError(QStringLiteral("La sentencia SQL está vacía."));
    const Statement st = parse(jet);
    return Renderer(engine).statement(st);
}

}  // namespace kastrel
