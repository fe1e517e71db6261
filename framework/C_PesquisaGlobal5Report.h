#pragma once

#include "framework/C_PesquisaGlobalComposta.h"

#include <orvan/pesquisa.h>

#include <QPointer>

#include <array>

class QCheckBox;

namespace platform::grid {
class Grid;
class GridColumn;
class GridTableView;
struct GridCellDrawArgs;
} // namespace platform::grid

// The report-oriented search dialog: the caller fills parametrosPesquisa and calls Open, which
// returns the texts of the chosen row or, in multi-select mode, one text per ticked row. Rows can be
// restricted to active or inactive ones when the result has an active-flag column. Ticks live only in
// the query's memory.
class TF_PesquisaGlobal5Report : public TF_PesquisaGlobalComposta, public orvan::PesquisaGlobal5Report {
    Q_OBJECT
public:
    TF_PesquisaGlobal5Report();

    orvan::TParametrosPesquisa parametrosPesquisa_;

    std::optional<QStringList> Open() override;
    QString Predicado(const QString& operador, const QString& valor) const override;
    orvan::TParametrosPesquisa& parametrosPesquisa() override { return parametrosPesquisa_; }
    void setCaption(const QString& caption) override { TF_PesquisaGlobalBase::setCaption(caption); }

    platform::controls::SpeedButton* B_Localiza;
    platform::controls::Panel* pnlAtivo;
    QCheckBox* chkAtivos;
    QCheckBox* chkInativos;
    platform::controls::Panel* pnlMultiplasSelecao;
    platform::controls::SpeedButton* b_SelecionarTodos;
    platform::controls::SpeedButton* b_DesmarcarTodos;
    platform::controls::SpeedButton* b_InverterSelecao;
    platform::grid::Grid* cxGrid1;
    platform::grid::GridTableView* cxGrid1DBTableView1;
    platform::grid::GridColumn* grdColunSelecionado;
    platform::grid::GridColumn* grdAtivo;

public slots:
    void B_LocalizaClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();

protected:
    void formShow() override;

private:
    static constexpr int DataSlots = 9;
    void LimpaParametros();
    void AbreConsultaBase();
    void bindColumns();
    QStringList resultList(QStringList& collected);
    void setSelection(const std::function<int(int current)>& tick);
    void cxGrid1DBTableView1CustomDrawCell(platform::grid::GridCellDrawArgs& args);
    void cxGrid1DBTableView1DblClick();
    int selField() const;

    // Slot 0 is the check-box column, slots 1 to 9 the data columns.
    std::array<platform::grid::GridColumn*, DataSlots + 1> m_slots{};
    bool m_multiSelect = false;
};

extern QPointer<TF_PesquisaGlobal5Report> F_PesquisaGlobal5Report;
