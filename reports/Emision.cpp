/*
 * Finds the report templates on disk, loads one by file name and writes the period texts or the
 * heads' date into it. templateFolder takes the override set through setTemplateFolder when there
 * is one. Otherwise it takes a Reportes folder beside the program, and otherwise the installed
 * folder. prepareIssue reads the template file afresh on every call and fills it according to the
 * request.
 */
#include "Emision.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "ReportXml.h"

namespace kastrel {
namespace {

QString& folderOverride() {
    // A function-local static, created on first use. An empty value means no override is set.
    static QString folder;
    return folder;
}

Report loadTemplate(const QString& fileName) {
    return readReportFile(QDir(templateFolder()).filePath(fileName));
}

}  // namespace

QString templateFolder() {
    if (!folderOverride().isEmpty()) return folderOverride();
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString beside = programFolder + "/Reportes/";
    if (QFileInfo(beside).isDir()) return beside;
    // KASTREL_INSTALLED_TEMPLATES is joined to the literal at compile time, so it must expand to a
    // string literal. It is appended after the program folder, and cleanPath folds any ".." parts.
    return QDir::cleanPath(programFolder + "/" KASTREL_INSTALLED_TEMPLATES) + "/";
}

void setTemplateFolder(const QString& folder) { folderOverride() = folder; }

void applyPeriod(Report& report, const QString& periodo, const QString& anio) {
    const auto texts = textosPeriodo(periodo, anio);
    if (!texts) return;  // an inexact period leaves the template's own texts
    // Copies meses[0]..meses[3] into mes1..mes4, then writes the date text.
    for (int i = 0; i < 4; ++i) report.setText(QStringLiteral("mes%1").arg(i + 1), texts->meses[i]);
    report.setText(QStringLiteral("Fecha"), texts->fecha);
}

void applyHeadsDate(Report& report, const QString& mes, const QString& anio) {
    report.setText(QStringLiteral("Fecha"), mes + " DE " + anio);
}

Report prepareIssue(const SolicitudEmision& request) {
    Report loaded = loadTemplate(plantillaEmision(request.soloJefes, request.tipoPuesto));
    if (request.soloJefes)
        applyHeadsDate(loaded, request.mesJefe, request.anio);
    else
        applyPeriod(loaded, request.periodo, request.anio);
    return loaded;
}

Report prepareBlank() { return loadTemplate(kPlantillaBlanco); }

}  // namespace kastrel
