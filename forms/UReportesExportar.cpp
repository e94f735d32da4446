// "Exportar a Excel": the candidate list as shown in the grid, to an .xlsx.

#include <QApplication>
#include <QFileDialog>
#include <QProgressDialog>

#include "DataGrid.h"
#include "DataSetSheet.h"
#include "Messages.h"
#include "UReportes.h"

using namespace kastrel;

// Built on first use: a file dialog is an eighth of the program's start-up.
// It keeps the folder and name chosen last for the rest of the run.
QFileDialog* TForm1::guardarDocExcel() {
    if (GuardarDocExcel) return GuardarDocExcel;
    GuardarDocExcel = new QFileDialog(this);
    GuardarDocExcel->setObjectName(QStringLiteral("GuardarDocExcel"));
    GuardarDocExcel->setAcceptMode(QFileDialog::AcceptSave);
    GuardarDocExcel->setNameFilter(QStringLiteral("Documento de Excel (*.xlsx)"));
    GuardarDocExcel->setDefaultSuffix(QStringLiteral("xlsx"));
    GuardarDocExcel->setOption(QFileDialog::DontConfirmOverwrite);
    return GuardarDocExcel;
}

void TForm1::SpeedButton2Click() {
    // Without a list there is nothing to write; saying so beats an empty
    // dialog that then silently writes nothing.
    if (!QConsultas.Active()) {
        showError(QStringLiteral("No hay lista de candidatos que exportar: pulse \"Buscar\"."));
        return;
    }
    if (guardarDocExcel()->exec() != QDialog::Accepted) return;
    const QStringList elegido = GuardarDocExcel->selectedFiles();
    if (elegido.isEmpty()) return;
    // The dialog offers the last name again next time.
    GuardarDocExcel->selectFile(elegido.first());
    exportarLista(elegido.first());  // a failure goes to the general error handler
}

bool TForm1::exportarLista(const QString& path) {
    // A change pending in the grid goes out with the rest, as it is shown.
    QConsultas.CheckBrowseMode();
    const int fila = QConsultas.RecNo();
    const DataSetSheet hoja(QConsultas, columnasCandidatos());

    QProgressDialog progreso(QStringLiteral("Exportando la lista de candidatos..."),
                             QStringLiteral("Cancelar"), 0, hoja.rowCount(), this);
    progreso.setObjectName(QStringLiteral("ProgresoExportar"));
    progreso.setWindowTitle(QStringLiteral("Exportar a Excel"));
    progreso.setWindowModality(Qt::WindowModal);
    progreso.setMinimumDuration(700);
    const bool hecho = exportXlsx(path, hoja, [&](int done, int) {
        progreso.setValue(done);
        return !progreso.wasCanceled();
    });
    progreso.reset();
    // The adapter reads the snapshot without moving; keep it so regardless.
    if (fila > 0 && QConsultas.RecNo() != fila) QConsultas.setRecNo(fila);
    return hecho;
}
