#pragma once

#include "framework/C_Form5.h"

#include <QPointer>
#include <QString>

namespace platform::controls {
class SpeedButton;
}
namespace platform::data {
class DataSource;
class Query;
} // namespace platform::data
namespace platform::grid {
class Grid;
class GridTableView;
} // namespace platform::grid
namespace platform::report {
class Report;
class ReportLabel;
} // namespace platform::report

// "Inconsistências Contábeis": the accounting inconsistencies the database recorded after an error
// of the online accounting, in a grid and in the printed list "Relação Inconsistências
// Contabilização" headed by the current company and period. Only the error handler opens it.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    QString sEmpresaContabil;
    QString sPeriodoContabil;
    Q_PROPERTY(QString sEmpresaContabil MEMBER sEmpresaContabil)
    Q_PROPERTY(QString sPeriodoContabil MEMBER sPeriodoContabil)

    platform::data::Query* Q_Inconsistencia;
    platform::data::DataSource* DS_Inconsistencia;
    platform::controls::SpeedButton* B_Imprime;
    platform::controls::SpeedButton* B_Visualizar;
    platform::controls::SpeedButton* B_PDF;
    platform::grid::Grid* cxGrid1;
    platform::grid::GridTableView* cxGrid1DBTableView1;
    platform::report::Report* Relatorio;
    platform::report::ReportLabel* pplbEmpresa;
    platform::report::ReportLabel* pplbPeriodo;

    void B_ImprimeClick();
    void B_VisualizarClick();
    void B_PDFClick();
    void RelatorioBeforePrint();

    // The report Relatorio over a data source with the columns of Q_Inconsistencia; its header
    // labels pplbEmpresa and pplbPeriodo read "-" until the before-print handler fills them.
    static platform::report::Report* criaRelatorio(QObject* owner, platform::data::DataSource* pipeline);

protected:
    void formCreate() override;
    void formShow() override;

private:
    void createComponents();
    void createGridColumns();
    void createReport();
    void FormCreate();
};

extern QPointer<TF_ProcessarContabilizacaoInconsistencia> F_ProcessarContabilizacaoInconsistencia;
