#pragma once

#include "framework/C_Form5.h"

#include <QPointer>

namespace platform::controls {
class DateEdit;
class DBLookupComboBox;
class Panel;
class SpeedButton;
} // namespace platform::controls
namespace platform::data {
class DataSource;
class Query;
} // namespace platform::data
namespace platform::grid {
class Grid;
class GridTableView;
struct GridCellDrawArgs;
} // namespace platform::grid

// The purchase-order list "Liberação de Cotas por Ordem de Compra": a company's orders for one
// slaughter date with their status and price situation. It also holds what the detail screen and the
// release commands share: the current order row of Q_Principal and the mode flag.
class TF_LiberacaoCotaOC : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_LiberacaoCotaOC(QWidget* parent = nullptr);
    ~TF_LiberacaoCotaOC() override;

    platform::controls::SpeedButton* btnDetalhe;
    platform::controls::SpeedButton* btnLocalizar;
    platform::controls::Panel* Panel1;
    platform::controls::DBLookupComboBox* cmbEmpresa;
    platform::controls::DateEdit* edtDataAbate;
    platform::grid::Grid* grdPrincipal;
    platform::grid::GridTableView* grdPrincipalDBTableView1;
    platform::data::Query* Q_Principal;
    platform::data::DataSource* dsPrincipal;
    platform::data::Query* Q_Empresa;
    platform::data::DataSource* dsEmpresa;
    platform::data::Query* Q_Parametro;

    // Use price release per slaughter-lot price line; the detail screen reads it and sets it for
    // contract orders, the next search recomputes it.
    bool vUtilizaLiberacaoPrecoLote = false;

    void btnLocalizarClick();
    void btnDetalheClick();

protected:
    void formShow() override;

private:
    void FormShow();

    void createComponents();
    void createGridColumns();
    void PesquisarOrdens();
    void Q_PrincipalAfterScroll();
    void Q_ParametroAfterOpen();
    void grdPrincipalDBTableView1CustomDrawCell(platform::grid::GridCellDrawArgs& args);
};

// The list screen of the latest Ex_F_LiberacaoCotaOC call. It empties itself when that screen is
// freed, so nothing can reach a screen that is gone; the detail screen reads the list that opened it.
extern QPointer<TF_LiberacaoCotaOC> F_LiberacaoCotaOC;
