#pragma once

// The statement tree that the Jet reader builds and the SQLite writer walks.
// Internal to the data library.

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace kastrel::jet {

enum class Kind {
    Column,
    Text,
    Number,
    Date,
    Null,
    Bool,
    Star,
    Binary,
    Not,
    Neg,
    Concat,
    Call,
    Iif,
    Like,
    IsNull,
    Between,
    In
};

struct Node;
using NodePtr = std::unique_ptr<Node>;

struct Node {
    Kind kind;
    QString a, b;  // column: table, column; literal: value; binary: operator; call: name
    bool negated = false;
    std::vector<NodePtr> kids;
};

inline NodePtr node(Kind k, QString a = {}, QString b = {}) {
    auto n = std::make_unique<Node>();
    n->kind = k;
    n->a = std::move(a);
    n->b = std::move(b);
    return n;
}

struct Source {
    QString table, alias;  // a table, or else a join of left and right
    std::unique_ptr<Source> left, right;
    QString join;
    NodePtr on;
    bool parenthesised = false;
};

struct Item {
    NodePtr expr;
    QString alias;
    bool descending = false;
};

struct Statement {
    enum { Select, Update, Delete, Insert } verb = Select;
    bool distinct = false;
    std::vector<Item> items;  // select list, SET values or inserted values
    QStringList columns;      // SET or INSERT columns
    std::unique_ptr<Source> from;
    NodePtr where;
    std::vector<Item> order;
};

// Reads a statement of the Jet dialect; throws DatabaseError naming what it
// cannot read.
Statement parse(const QString& jet);

}  // namespace kastrel::jet
