#pragma once

#include <QDialog>

#include "Candidatos.h"
#include "DataSet.h"

class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
namespace kastrel {
class DBGrid;
class DBLookupComboBox;
class Report;
class ReportDataset;
}  // namespace kastrel

// Emitir Documento: the candidate list for the evaluation forms, its batch
// selection, its export and the issue of the forms.
class TForm1 : public QDialog {
    Q_OBJECT
  public:
    explicit TForm1(QWidget* parent = nullptr);

    // Data components; QConsultas is the dataset every report template reads.
    kastrel::Table TAreas;
    kastrel::DataSource DSAreas{&TAreas};
    kastrel::Query QConsultas;
    kastrel::DataSource DSConsulta{&QConsultas};
    kastrel::Query QMostrar;

    // The report engine's view of the candidate list: QConsultas under the
    // name templates use. The report leaves it open.
    static QString frxDBDataset1Name() { return QStringLiteral("frxDBDataset1"); }
    kastrel::DataSet& frxDBDataset1() { return QConsultas; }

    QCheckBox* CBDireccion;
    kastrel::DBLookupComboBox* LCBDireccion;
    QCheckBox* CBNombre;
    QLineEdit* ENombre;
    QLineEdit* EAPaterno;
    QLineEdit* EAMaterno;
    QLabel* Label3;
    QComboBox* CBTipoPuesto;
    QCheckBox* CBJefes;
    QPushButton* BitBtn2;
    QToolButton* SpeedButton1;
    QToolButton* SpeedButton2;
    QToolButton* SpeedButton3;
    kastrel::DBGrid* JvDBUltimGrid1;
    QPushButton* BitBtn3;
    QLabel* Label1;
    QComboBox* CBPeriodo;
    QComboBox* CBMesesJefe;
    QLabel* Label2;
    QComboBox* CBAnio;
    QPushButton* BitBtn1;
    QPushButton* BitBtn4;
    // The save dialog; null until guardarDocExcel() first builds it.
    QFileDialog* GuardarDocExcel = nullptr;
    QFileDialog* guardarDocExcel();

    // The filter controls as they stand.
    kastrel::FiltroCandidatos filtro() const;

    void BitBtn2Click();
    void CBJefesClick();
    void BitBtn3Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void BitBtn4Click();
    // Issue of the forms and the blank form (UReportesCedulas.cpp).
    void BitBtn1Click();
    void SpeedButton3Click();
    // Runs on every closing, whatever the route.
    void FormClose();

    // Writes the candidate list to path; false when the user cancelled.
    // Throws ExportError or DatabaseError.
    bool exportarLista(const QString& path);
    // Reads every form of the batch behind a progress box with "Cancelar";
    // false when the user cancelled (then no preview is shown).
    bool prepararConAvance(const kastrel::Report& report, const kastrel::ReportDataset& data);

    void done(int r) override;

  private:
    void buildFilters();
    void buildBottom();
    void setTabs();
};

extern TForm1* Form1;
