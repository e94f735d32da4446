#pragma once

#include <QString>
#include <QVariant>

namespace kastrel {

class ReportDataset;

// The record an expression is evaluated against.
struct ExpressionContext {
    QString datasetName;  // the name fields are qualified with
    const ReportDataset* data = nullptr;
    int record = -1;  // -1: no record, fields are empty
};

// Replaces every bracketed expression of a text by its value for the record:
//   [frxDBDataset1."Nombre"]
//   [IIF(<frxDBDataset1."firmadir">,'A','B')]
// Fields, quoted texts, numbers, IIF, = and <> comparisons and + joining are
// understood. A bracket that holds no expression stays as it is written.
// With escapeHtml the values are escaped for a rich-text document.
QString expandExpressions(const QString& text, const ExpressionContext& context,
                          bool escapeHtml = false);

// The same text with each expression replaced by one marker character
// (kExpressionMarker + its index) and the expressions' sources in `sources`,
// so that a text's fixed part can be prepared once and the values put in per
// record with evaluateExpression(). Same reading as expandExpressions.
inline constexpr char16_t kExpressionMarker = 0xE000;  // private use area
QString markExpressions(const QString& text, const QString& datasetName, bool escapeHtml,
                        QStringList& sources);
// The shown value of one expression source from markExpressions.
QString evaluateExpression(const QString& source, const ExpressionContext& context);

// Deepest nesting of parentheses, IIF and <field> inside the text's
// bracketed expressions. Deeper expressions are not evaluated (they stay as
// written), so a template cannot exhaust the stack; templates are refused
// before that.
inline constexpr int kMaxExpressionDepth = 64;
int expressionDepth(const QString& text);

// The truth of a stored value: yes/no fields come as bool, numbers, or the
// texts "True"/"-1"/"1".
bool reportTruth(const QVariant& value);

}  // namespace kastrel
