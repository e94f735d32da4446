// Issue of the evaluation forms and the blank form.

#include <QCheckBox>
#include <QComboBox>
#include <QProgressDialog>

#include "DataSetReport.h"
#include "DatabaseError.h"
#include "Emision.h"
#include "Messages.h"
#include "PreviewWindow.h"
#include "RegistroEmision.h"
#include "ReportOutput.h"
#include "ReportRenderer.h"
#include "UReportes.h"
#include "Udm.h"

using namespace kastrel;

namespace {

// Shows the preview; the first print or export of it records the batch.
void preview(const Report& report, const ReportDataset* data, QWidget* parent,
             const std::function<Emision()>& emision) {
    PreviewWindow window(report, data, parent);
    bool registrada = false;
    window.onIssued = [&] {
        if (registrada) return;
        registrada = true;
        try {
            registrarEmision(dm->Conector, emision());
        } catch (const DatabaseError& e) {
            throw DatabaseError(
                QStringLiteral("Las cédulas se emitieron, pero no se pudo anotar la emisión: %1")
                    .arg(e.message()));
        }
    };
    window.exec();
}

QString usuarioConectado() {
    if (!dm->Tusuarios.Active() || dm->Tusuarios.RecNo() < 1) return QString();
    return dm->Tusuarios.FieldByName(QStringLiteral("Usuario")).AsString();
}

}  // namespace

void TForm1::BitBtn1Click() {
    const SolicitudEmision request{CBJefes->isChecked(), CBTipoPuesto->currentText(),
                                   CBPeriodo->currentText(), CBMesesJefe->currentText(),
                                   CBAnio->currentText()};
    Report report;
    try {
        report = prepareIssue(request);
    } catch (const TemplateError& e) {
        showError(e.message());  // the screen's own box: the list is left as it was
        return;
    }
    // A change typed into the grid is saved, not lost, before the re-run.
    if (QConsultas.Active()) QConsultas.CheckBrowseMode();
    QConsultas.Close();
    QConsultas.Open();  // a refusal goes to the general error handler
    const DataSetReport data(QConsultas);
    if (!prepararConAvance(report, data)) return;  // cancelled: no preview
    preview(report, &data, this,
            [&] { return emisionDe(request, QConsultas.SQL(), &data, usuarioConectado()); });
}

bool TForm1::prepararConAvance(const Report& report, const ReportDataset& data) {
    const ReportRenderer renderer(report, &data);
    QProgressDialog progreso(QStringLiteral("Preparando las cédulas..."),
                             QStringLiteral("Cancelar"), 0, data.recordCount(), this);
    progreso.setObjectName(QStringLiteral("ProgresoEmitir"));
    progreso.setWindowTitle(QStringLiteral("Emitir Cédulas"));
    progreso.setWindowModality(Qt::WindowModal);
    progreso.setMinimumDuration(500);
    const bool hecho = prepareReport(renderer, [&](int done, int) {
        progreso.setValue(done);
        return !progreso.wasCanceled();
    });
    progreso.reset();
    return hecho;
}

void TForm1::SpeedButton3Click() {
    Report report;
    try {
        report = prepareBlank();
    } catch (const TemplateError& e) {
        showError(e.message());
        return;
    }
    preview(report, nullptr, this, [] { return emisionEnBlanco(usuarioConectado()); });
}
