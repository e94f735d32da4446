/*
 * Builds the three evaluation-form reports in code. Each starts from a common base that carries
 * the name, an empty script and the preview settings, then gets a cover page and a grid page from
 * the form namespace. The two forms that read data are bound to the candidate dataset. The blank
 * form has no dataset and overwrites the two texts that would read it.
 */
#include "EvaluationForm.h"

#include <QtGlobal>

// Q_INIT_RESOURCE cannot be used inside a namespace, hence this file-level helper.
static void initReportResources() { Q_INIT_RESOURCE(reports); }

namespace kastrel {

void ensureReportResources() {
    // The static's initializer runs once, on the first call, so the resources are registered once.
    // C++11 makes this initialization thread-safe.
    static const bool done = (initReportResources(), true);
    (void)done;
}

namespace {

const QStringList kPreviewButtons{"print", "open", "save",      "export",
                                  "zoom",  "find", "outline",   "pagesetup",
                                  "tools", "edit", "navigator", "quickexport"};

// Calls ensureReportResources first, so the pictures added by coverPage can load from resources.
Report baseReport(const QString& name) {
    ensureReportResources();
    Report r;
    r.name = name;
    r.script = QStringLiteral("begin\n\nend.");
    r.preview.zoomPercent = 100;
    r.preview.buttons = kPreviewButtons;
    return r;
}

}  // namespace

namespace form {

ReportObject text(const QString& name, double x, double y, double w, double h,
                  const QString& content, double pointSize, bool bold) {
    // Only name, geometry, text, font size and weight are set; every other member keeps
    // ReportObject's defaults.
    ReportObject o;
    o.name = name;
    o.geometry = QRectF(x, y, w, h);
    o.text = content;
    o.font.pointSize = pointSize;
    o.font.bold = bold;
    return o;
}

}  // namespace form

Report evaluationForm() {
    Report r = baseReport(QStringLiteral("Cédula de evaluación"));
    r.datasetName = kCandidateDataset;
    r.pages << form::coverPage(form::coverHtml(true)) << form::gridPage(true);
    return r;
}

Report headsForm() {
    Report r = baseReport(QStringLiteral("Cédula de evaluación de jefes de departamento"));
    r.datasetName = kCandidateDataset;
    r.pages << form::coverPage(form::coverHtml(true)) << form::gridPage(false);
    return r;
}

Report blankForm() {
    Report r = baseReport(QStringLiteral("Cédula de evaluación en blanco"));
    r.pages << form::coverPage(form::coverHtml(false)) << form::gridPage(true);
    // Nothing to sign for yet: the caption is left for the reviewer to fill.
    r.setText(QStringLiteral("firma"), QStringLiteral("FIRMA"));
    // Empties the grid page's job-type heading, so no field expression remains on a form that has
    // no dataset.
    r.setText(QStringLiteral("frxDBDataset1TipoPuesto"), QString());
    return r;
}

}  // namespace kastrel
