/*
 * Evaluates the bracketed expressions in report texts. substitute finds each [...] with
 * closingBracket and runs a Parser over its inside against an ExpressionContext. It splices in
 * display's text of the value, or copies the bracket unchanged when parsing fails.
 * expandExpressions puts the values in directly. markExpressions puts in one private-use marker
 * per expression and collects the sources, so evaluateExpression can fill them per record.
 * expressionDepth measures nesting so that over-deep templates can be refused beforehand.
 */
#include "ReportExpression.h"

#include <algorithm>
#include <optional>

#include "ReportDataset.h"

namespace kastrel {
namespace {

// A recursive-descent reader over one expression's text; any fault makes
// the whole expression count as plain text.
class Parser {
  public:
    Parser(QStringView text, const ExpressionContext& context) : s(text), ctx(context) {}

    // Succeeds only when the whole text is consumed; "'a' b" fails here, so its bracket stays
    // literal.
    std::optional<QVariant> parseAll() {
        auto v = comparison();
        skipSpace();
        if (!v || pos != s.size()) return std::nullopt;
        return v;
    }

  private:
    QStringView s;
    const ExpressionContext& ctx;
    qsizetype pos = 0;

    void skipSpace() {
        while (pos < s.size() && s[pos].isSpace()) ++pos;
    }
    // Leading space is skipped first, and matching ignores case, so "iif" and "TRUE" are read as
    // keywords too.
    bool take(QStringView token) {
        skipSpace();
        if (s.mid(pos).startsWith(token, Qt::CaseInsensitive)) {
            pos += token.size();
            return true;
        }
        return false;
    }

    // At most one = or <> between two concatenations; the operands compare by their string forms,
    // not by type.
    std::optional<QVariant> comparison() {
        auto left = concatenation();
        if (!left) return std::nullopt;
        skipSpace();
        bool notEqual = false;
        if (take(u"<>"))
            notEqual = true;
        else if (!take(u"="))
            return left;
        auto right = concatenation();
        if (!right) return std::nullopt;
        const bool equal = left->toString() == right->toString();
        return QVariant(notEqual ? !equal : equal);
    }

    std::optional<QVariant> concatenation() {
        auto value = primary();
        // + always joins as text: 1+2 gives "12", not 3.
        while (value && take(u"+")) {
            auto next = primary();
            if (!next) return std::nullopt;
            value = QVariant(value->toString() + next->toString());
        }
        return value;
    }

    // Entered just past the opening quote. A doubled quote stands for one, so 'it''s' gives it's;
    // a missing closing quote fails the parse.
    std::optional<QVariant> quoted(QChar quote) {
        QString out;
        while (pos < s.size()) {
            const QChar c = s[pos++];
            if (c != quote) {
                out += c;
            } else if (pos < s.size() && s[pos] == quote) {  // doubled quote
                out += c;
                ++pos;
            } else {
                return QVariant(out);
            }
        }
        return std::nullopt;
    }

    // Reads Dataset."Field". The dataset part must equal the context's name, ignoring case.
    // Without data or a record the field parses but yields an invalid value, which displays empty.
    std::optional<QVariant> field() {
        skipSpace();
        const qsizetype start = pos;
        while (pos < s.size() && (s[pos].isLetterOrNumber() || s[pos] == u'_')) ++pos;
        const QStringView dataset = s.mid(start, pos - start);
        if (dataset.isEmpty() || !take(u".") || !take(u"\"")) return std::nullopt;
        auto name = quoted(u'"');
        if (!name || dataset.compare(ctx.datasetName, Qt::CaseInsensitive) != 0)
            return std::nullopt;
        if (!ctx.data || ctx.record < 0) return QVariant();
        return ctx.data->value(ctx.record, name->toString());
    }

    // Each nested level costs stack; past the limit the text stays as written.
    struct Level {
        // The guard raises depth on entry to primary and lowers it on every return path, so depth
        // tracks the current nesting only.
        int& depth;
        explicit Level(int& d) : depth(++d) {}
        ~Level() { --depth; }
    };
    int depth = 0;

    std::optional<QVariant> primary() {
        const Level level(depth);
        // Past the limit the parse fails instead of recursing further, and the bracket stays as
        // written.
        if (depth > kMaxExpressionDepth) return std::nullopt;
        skipSpace();
        if (pos >= s.size()) return std::nullopt;
        const QChar c = s[pos];
        if (c == u'\'' || c == u'"') {
            ++pos;
            return quoted(c);
        }
        if (c == u'<') {
            ++pos;
            auto v = field();
            if (!v || !take(u">")) return std::nullopt;
            return v;
        }
        if (c == u'(') {
            ++pos;
            auto v = comparison();
            if (!v || !take(u")")) return std::nullopt;
            return v;
        }
        if (c.isDigit() || c == u'-') {
            const qsizetype start = pos++;
            while (pos < s.size() && (s[pos].isDigit() || s[pos] == u'.')) ++pos;
            bool ok = false;
            const double number = s.mid(start, pos - start).toDouble(&ok);
            return ok ? std::optional<QVariant>(number) : std::nullopt;
        }
        // If "IIF" is not followed by "(", the position is restored so that, for example, a
        // dataset named IIFData is still read as a field.
        const qsizetype save = pos;
        if (take(u"IIF") && take(u"(")) {
            auto condition = comparison();
            if (!condition || !take(u",")) return std::nullopt;
            auto whenTrue = comparison();
            if (!whenTrue || !take(u",")) return std::nullopt;
            auto whenFalse = comparison();
            if (!whenFalse || !take(u")")) return std::nullopt;
            // Both branches have already been parsed and evaluated; reportTruth only picks which
            // value is returned.
            return reportTruth(*condition) ? whenTrue : whenFalse;
        }
        pos = save;
        if (take(u"true")) return QVariant(true);
        if (take(u"false")) return QVariant(false);
        return field();
    }
};

// Doubles use 15 significant digits, so 2.0 shows as "2" and 0.1 as "0.1".
QString display(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return {};
    if (value.typeId() == QMetaType::Bool) return value.toBool() ? "True" : "False";
    if (value.typeId() == QMetaType::Double) return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

// End of the bracket opened at `open`, skipping quoted texts.
qsizetype closingBracket(const QString& text, qsizetype open) {
    // Brackets inside quotes are skipped. A second '[' before the close gives -1, which ends
    // substitution and leaves the rest of the text as written.
    QChar quote;
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u']') {
            return i;
        } else if (c == u'[') {
            return -1;
        }
    }
    return -1;
}

}  // namespace

// Counts '(' and '<' up and ')' and '>' down outside quotes, per bracket; [IIF(<ds."a">,'x','y')]
// gives 2.
int expressionDepth(const QString& text) {
    int deepest = 0;
    for (qsizetype open = text.indexOf(u'['); open >= 0;) {
        const qsizetype end = closingBracket(text, open);
        if (end < 0) break;
        int depth = 0;
        QChar quote;
        for (qsizetype i = open + 1; i < end; ++i) {
            const QChar c = text[i];
            if (!quote.isNull()) {
                if (c == quote) quote = QChar();
            } else if (c == u'\'' || c == u'"') {
                quote = c;
            } else if (c == u'(' || c == u'<') {
                deepest = std::max(deepest, ++depth);
            } else if (c == u')' || c == u'>') {
                --depth;
            }
        }
        open = text.indexOf(u'[', end + 1);
    }
    return deepest;
}

// Texts are trimmed and lowercased before matching, so " SÍ " is true and any other text is false.
// Non-text values fall to QVariant::toBool.
bool reportTruth(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return false;
    if (value.typeId() == QMetaType::QString) {
        const QString t = value.toString().trimmed().toLower();
        return t == "true" || t == "-1" || t == "1" || t == u"sí" || t == "si";
    }
    return value.toBool();
}

namespace {

// Calls `found(source, value)` for every bracket that holds an expression and
// gives the text with each replaced by what `found` returns.
template <typename Found>
QString substitute(const QString& text, const ExpressionContext& context, bool escapeHtml,
                   Found found) {
    // With no bracket at all, the text is returned as it is.
    if (!text.contains(u'[')) return text;
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (qsizetype open = text.indexOf(u'['); open >= 0; open = text.indexOf(u'[', from)) {
        const qsizetype end = closingBracket(text, open);
        if (end < 0) break;
        out += QStringView(text).mid(from, open - from);
        QString inner = text.mid(open + 1, end - open - 1);
        // &amp; is decoded last, so "&amp;quot;" becomes the text "&quot;" rather than a quote.
        if (escapeHtml)  // a rich text's quotes may come escaped
            inner.replace("&quot;", "\"")
                .replace("&apos;", "'")
                .replace("&lt;", "<")
                .replace("&gt;", ">")
                .replace("&amp;", "&");
        if (auto value = Parser(inner, context).parseAll()) {
            out += found(inner, display(*value));
        } else {
            // The unparsed bracket is copied with its brackets, so the reader sees it exactly as
            // written.
            out += QStringView(text).mid(open, end - open + 1);
        }
        from = end + 1;
    }
    out += QStringView(text).mid(from);
    return out;
}

}  // namespace

QString expandExpressions(const QString& text, const ExpressionContext& context, bool escapeHtml) {
    return substitute(text, context, escapeHtml, [&](const QString&, const QString& shown) {
        return escapeHtml ? shown.toHtmlEscaped() : shown;
    });
}

QString markExpressions(const QString& text, const QString& datasetName, bool escapeHtml,
                        QStringList& sources) {
    sources.clear();
    // With no data and record -1, fields still parse but give empty values, so only syntax decides
    // which brackets get a marker.
    const ExpressionContext none{datasetName, nullptr, -1};
    return substitute(text, none, escapeHtml, [&](const QString& source, const QString&) {
        sources << source;
        // The first expression gets 0xE000, the second 0xE001, and so on, matching its index in
        // sources.
        return QString(QChar(char16_t(kExpressionMarker + sources.size() - 1)));
    });
}

QString evaluateExpression(const QString& source, const ExpressionContext& context) {
    const auto value = Parser(source, context).parseAll();
    // A source that does not parse shows as empty rather than as its text.
    return value ? display(*value) : QString();
}

}  // namespace kastrel
