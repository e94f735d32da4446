// Issue of the evaluation forms and the blank form.

#include <QCheckBox>
#include <QComboBox>

#include "DataSetReport.h"
#include "Emision.h"
#include "Messages.h"
#include "PreviewWindow.h"
#include "UReportes.h"

using namespace kastrel;

namespace {

void preview(const Report& report, const ReportDataset* data, QWidget* parent) {
    PreviewWindow window(report, data, parent);
    window.exec();
}

}  // namespace

void TForm1::BitBtn1Click() {
    const SolicitudEmision request{CBJefes->isChecked(), CBTipoPuesto->currentText(),
                                   CBPeriodo->currentText(), CBMesesJefe->currentText(),
                                   CBAnio->currentText()};
    Report report;
    QString error;
    if (!prepareIssue(request, report, error)) {
        showError(error);
        return;
    }
    // A change typed into the grid is saved, not lost, before the re-run.
    if (QConsultas.Active()) QConsultas.CheckBrowseMode();
    QConsultas.Close();
    QConsultas.Open();  // a refusal goes to the general error handler
    const DataSetReport data(QConsultas);
    preview(report, &data, this);
}

void TForm1::SpeedButton3Click() {
    Report report;
    QString error;
    if (!prepareBlank(report, error)) {
        showError(error);
        return;
    }
    preview(report, nullptr, this);
}
