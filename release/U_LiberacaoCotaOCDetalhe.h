#pragma once

#include "framework/C_Form5.h"

#include <QPointer>
#include <QString>

#include <exception>
#include <functional>

class QGroupBox;
class TF_LiberacaoCotaOC;

namespace platform::controls {
class DBText;
class Panel;
class SpeedButton;
} // namespace platform::controls
namespace platform::data {
class DataSource;
class Query;
} // namespace platform::data
namespace platform::grid {
class Grid;
class GridBandedTableView;
class GridColumn;
struct GridCellDrawArgs;
} // namespace platform::grid

// The release detail of one purchase order: its header, its negotiated items and, in lot-price mode,
// the slaughter-lot price lines that need a release or have one. The operator ticks lines, types a
// price and a justification and releases them, or removes releases.
//
// It works on the list screen that opened it (never on whichever list screen was created last), so a
// release always lands on the order the operator opened.
class TF_LiberacaoCotaOCDetalhe : public TF_Single_Form5 {
    Q_OBJECT
public:
    TF_LiberacaoCotaOCDetalhe(TF_LiberacaoCotaOC& lista, QWidget* parent = nullptr);
    ~TF_LiberacaoCotaOCDetalhe() override;

    platform::controls::SpeedButton* btnLiberar;
    platform::controls::SpeedButton* btnExcluirLiberacao;
    platform::controls::Panel* Panel1;
    QGroupBox* gbNegociacao;
    platform::grid::Grid* grdCotas;
    platform::grid::GridBandedTableView* grdCotasDBBandedTableView1;
    QGroupBox* gbPrecoLote;
    platform::grid::Grid* grdPrecoLote;
    platform::grid::GridBandedTableView* grdPrecoLoteDBBandedTableView1;
    platform::controls::Panel* Panel2;
    platform::controls::SpeedButton* b_SelecionarTodos;
    platform::controls::SpeedButton* b_DesmarcarTodos;
    platform::controls::SpeedButton* b_InverterSelecao;

    platform::data::Query* Q_Itens;
    platform::data::DataSource* dsItens;
    platform::data::Query* Q_LoteAbatePreco;
    platform::data::DataSource* DS_LoteAbatePreco;
    platform::data::Query* Q_Transacao;
    platform::data::Query* Q_GerarLiberacaoPrecoLote;
    platform::data::Query* Q_AtualizaItem;
    platform::data::Query* Q_ExcluiLiberacaoPrecoLote;
    // Negotiation mode: the release of quota items and its removal.
    platform::data::Query* Q_GerarLiberacao;
    platform::data::Query* Q_ExcluiLiberacao;

    void btnLiberarClick();
    void btnExcluirLiberacaoClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();

protected:
    void formShow() override;

private:
    void FormShow();

    void createComponents();
    void createHeader();
    void createItemGrid();
    void createLotGrid();
    void createSelectionButtons();

    TF_LiberacaoCotaOC& lista() const;
    double ordemCompra() const;
    int verificaFormaPagamento() const;
    void aplicaRegraContrato(double idContratoMp);

    void Q_ItensAfterOpen();
    void Q_LoteAbatePrecoAfterOpen();
    void Q_LoteAbatePrecoAfterScroll();
    void grdCotasDBBandedTableView1CustomDrawCell(platform::grid::GridCellDrawArgs& args);

    void MarcarTodos(int valor);
    void inverteSelecao();
    QString AtualizaSituacaoItens();
    QString situacaoDosItens();
    void preparaComando(platform::data::Query* dados);
    std::exception_ptr executaGuardado(const std::function<void()>& passos);
    void commitSeAtiva();
    void gravaSituacaoNaLista(const QString& situacao);
    void liberaPrecosLote();
    void excluiLiberacoesLote();
    void liberaCotas();
    void geraLiberacaoCota();
    void excluiLiberacoesCotas();

    QPointer<TF_LiberacaoCotaOC> m_lista;
    QList<platform::grid::GridColumn*> m_colunasContrato;
    QList<platform::grid::GridColumn*> m_colunasBonus;
};

extern QPointer<TF_LiberacaoCotaOCDetalhe> F_LiberacaoCotaOCDetalhe;
