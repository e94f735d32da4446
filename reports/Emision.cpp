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

std::optional<PeriodTexts> periodTexts(const QString& periodo, const QString& anio) {
    if (periodo == QLatin1String("Primero"))
        return PeriodTexts{{"ENERO", "FEBRERO", "MARZO", "ABRIL"}, " ABRIL DE " + anio};
    if (periodo == QLatin1String("Segundo"))
        return PeriodTexts{{"MAYO", "JUNIO", "JULIO", "AGOSTO"}, " AGOSTO DE " + anio};
    if (periodo == QLatin1String("Tercero"))
        return PeriodTexts{{"SEPTIEMBRE", "OCTUBRE", "NOVIEMBRE", "DICIEMBRE"},
                           " DICIEMBRE DE " + anio};
    return std::nullopt;
}

QString templateFolder() {
    if (!folderOverride().isEmpty()) return folderOverride();
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString beside = programFolder + "/Reportes/";
    if (QFileInfo(beside).isDir()) return beside;
    return QDir::cleanPath(programFolder + "/" KASTREL_INSTALLED_TEMPLATES) + "/";
}

void setTemplateFolder(const QString& folder) { folderOverride() = folder; }

QString templateFileName(bool soloJefes, const QString& tipoPuesto) {
    if (soloJefes) return QStringLiteral("jefes.fr3");
    return tipoPuesto == QLatin1String("SERVICIOS") ? QStringLiteral("cedula4.fr3")
                                                    : QStringLiteral("ceduadmin.fr3");
}

void applyPeriod(Report& report, const QString& periodo, const QString& anio) {
    const auto texts = periodTexts(periodo, anio);
    if (!texts) return;  // an inexact period leaves the template's own texts
    for (int i = 0; i < 4; ++i)
        report.setText(QStringLiteral("mes%1").arg(i + 1), texts->months[i]);
    report.setText(QStringLiteral("Fecha"), texts->fecha);
}

void applyHeadsDate(Report& report, const QString& mes, const QString& anio) {
    report.setText(QStringLiteral("Fecha"), mes + " DE " + anio);
}

bool prepareIssue(const IssueRequest& request, Report& report, QString& error) {
    Report loaded;
    if (!loadTemplate(templateFileName(request.soloJefes, request.tipoPuesto), loaded, error))
        return false;
    if (request.soloJefes)
        applyHeadsDate(loaded, request.mesJefe, request.anio);
    else
        applyPeriod(loaded, request.periodo, request.anio);
    report = std::move(loaded);
    return true;
}

bool prepareBlank(Report& report, QString& error) {
    return loadTemplate(kBlankTemplate, report, error);
}

}  // namespace kastrel
