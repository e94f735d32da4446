#pragma once

#include "Report.h"

namespace kastrel {

// The name under which templates read the candidate list.
inline const QString kCandidateDataset = QStringLiteral("frxDBDataset1");

// The two-page period evaluation form (cover and evaluation grid) the
// program carries as its own definition; cedula4.fr3 and ceduadmin.fr3 are
// written from it.
Report evaluationForm();
// The heads-of-department form: one month, dated by `Fecha` alone.
Report headsForm();
// The form with no data at all, printed once.
Report blankForm();

// Pieces shared by the three forms.
namespace form {
ReportPage coverPage(const QString& coverHtml);
ReportPage gridPage(bool withMonths);
QString coverHtml(bool withData);
ReportObject text(const QString& name, double x, double y, double w, double h,
                  const QString& content, double pointSize, bool bold = false);
}  // namespace form

}  // namespace kastrel
