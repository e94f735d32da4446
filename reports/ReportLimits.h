#pragma once

#include <QString>

#include "Report.h"

namespace kastrel {

// Bounds a template must keep to be printed: a page of sensible size with
// room inside its margins, at least one object, every object of positive
// bounded size on its paper, expressions nested no deeper than
// kMaxExpressionDepth. Beyond them a template prints blank pages or
// nothing, or exhausts the stack.
inline constexpr double kMaxPaperMm = 2000;
inline constexpr double kOverhangMm = 5;  // an object may reach this far past the paper's edge
inline constexpr double kMaxFontPt = 1000;
inline constexpr double kMaxStrokeMm = 100;  // border widths and inner gaps

// A report beyond them throws a TemplateError naming `sourceName` and, in
// Spanish, what makes it unprintable.
void checkPrintable(const Report& report, const QString& sourceName);

}  // namespace kastrel
