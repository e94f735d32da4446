#include "Emision.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "ReportXml.h"

namespace kastrel {
namespace {

QString& folderOverride() {
    static QString folder;
    return folder;
}

bool loadTemplate(const QString& fileName, Report& report, QString& error) {
    return readReportFile(QDir(templateFolder()).filePath(fileName), report, error);
}

}  // namespace

QString templateFolder() {
    if (!folderOverride().isEmpty()) return folderOverride();
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString beside = programFolder + "/Reportes/";
    if (QFileInfo(beside).isDir()) return beside;
    return QDir::cleanPath(programFolder + "/" KASTREL_INSTALLED_TEMPLATES) + "/";
}

void setTemplateFolder(const QString& folder) { folderOverride() = folder; }

void applyPeriod(Report& report, const QString& periodo, const QString& anio) {
    const auto texts = textosPeriodo(periodo, anio);
    if (!texts) return;  // an inexact period leaves the template's own texts
    for (int i = 0; i < 4; ++i) report.setText(QStringLiteral("mes%1").arg(i + 1), texts->meses[i]);
    report.setText(QStringLiteral("Fecha"), texts->fecha);
}

void applyHeadsDate(Report& report, const QString& mes, const QString& anio) {
    report.setText(QStringLiteral("Fecha"), mes + " DE " + anio);
}

bool prepareIssue(const SolicitudEmision& request, Report& report, QString& error) {
    Report loaded;
    if (!loadTemplate(plantillaEmision(request.soloJefes, request.tipoPuesto), loaded, error))
        return false;
    if (request.soloJefes)
        applyHeadsDate(loaded, request.mesJefe, request.anio);
    else
        applyPeriod(loaded, request.periodo, request.anio);
    report = std::move(loaded);
    return true;
}

bool prepareBlank(Report& report, QString& error) {
    return loadTemplate(kPlantillaBlanco, report, error);
}

}  // namespace kastrel
