/*
 * Shows one purchase order in detail and lets the operator release prices for its ticked lines or
 * take those releases back. FormShow picks one of two modes from the list screen's flag: lot mode
 * works on the slaughter-lot price lines, negotiation mode on the order's quota items. Opening the
 * queries triggers handlers that set formats, editable columns and buttons. A command then
 * prepares its query, walks the ticked grid rows inside a guarded transaction, commits, reloads,
 * and writes the resulting situation into the list's current row. That row identifies the order
 * throughout, so the list must stay alive and on it.
 */
#include "release/U_LiberacaoCotaOCDetalhe.h"

#include "data/U_Datamodule_Library.h"
#include "platform/controls/DBText.h"
#include "platform/controls/Glyphs.h"
#include "platform/controls/Panel.h"
#include "platform/controls/SpeedButton.h"
#include "platform/controls/WaitCursor.h"
#include "platform/core/Exception.h"
#include "platform/data/DataSource.h"
#include "platform/data/Database.h"
#include "platform/data/Query.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridBand.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridColumn.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageDialog.h"
#include "release/U_LiberacaoCotaOC.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>
#include <optional>

// Being a QPointer, it turns null by itself when the screen is destroyed, so it can be tested
// before use.
QPointer<TF_LiberacaoCotaOCDetalhe> F_LiberacaoCotaOCDetalhe;

using platform::controls::Align;
using platform::data::DataSource;
using platform::data::Query;
using platform::grid::ColumnEditor;
using platform::grid::GridBandedTableView;
using platform::grid::GridColumn;
using platform::grid::GridStyle;

namespace {

// Serves two purposes: Q_ItensAfterOpen compares the query's DESCRICAO_SITUACAO with it, and the
// lot commands write it into the list. A change of wording here has to be matched by the text the
// SQL returns, or the release button stays disabled in negotiation mode.
const QString AguardandoLiberacao = QStringLiteral("Aguardando Liberação Preço");
const QString Liberado = QStringLiteral("Liberado");
const QString SelecioneRegistro = QStringLiteral("É Necessário selecionar um registro!");
const QColor AmareloClaro(255, 255, 151);
const QColor Cinza(212, 208, 200);
const QColor Creme(241, 240, 237);
const QColor Marinho(10, 36, 106);
// "&Excluir Liberação" does not fit the tool bar's usual 65 pixels.
constexpr int ExcluirLiberacaoWidth = 100;

// Builds a query on the shared connection with its SQL taken from the program's resources. The
// statement "Q_Itens" is loaded from ":/release/sql/Q_Itens.sql".
Query* newQuery(QObject* owner, const char* name, const QString& statement) {
    auto* query = new Query(owner);
    query->setObjectName(QString::fromLatin1(name));
    query->setDatabaseName(QStringLiteral("Data_Base"));
    query->loadSql(QStringLiteral(":/release/sql/%1.sql").arg(statement));
    return query;
}

// Shorthand for the usual case where the object name is also the name of the SQL file, so renaming
// such a query means renaming its resource too.
Query* newQuery(QObject* owner, const char* name) {
    return newQuery(owner, name, QString::fromLatin1(name));
}

// Sets the background alone and leaves the other attributes of the style at their defaults.
GridStyle background(const QColor& color) {
    GridStyle style;
    style.color = color;
    return style;
}

// Qt hands a widget's font down to its children, so whatever is placed in this box starts out bold
// too; gradeEditavel undoes that for the grid.
QGroupBox* grupoNegrito(QWidget* parent, const QString& titulo, const QString& nome) {
    auto* grupo = new QGroupBox(titulo, parent);
    grupo->setObjectName(nome);
    QFont negrito = grupo->font();
    negrito.setBold(true);
    grupo->setFont(negrito);
    return grupo;
}

// The banded view of a grid that fills its group box: edits stay in the query's memory, Tab and Enter
// go to the next cell, no group-by box.
GridBandedTableView* gradeEditavel(QGroupBox* grupo, platform::grid::Grid* grade, const QString& nomeVisao,
                                   DataSource* fonte) {
    (new QVBoxLayout(grupo))->addWidget(grade);
    // Only the box's caption is bold; the grid inside it is not.
    QFont normal = grupo->font();
    normal.setBold(false);
    grade->setFont(normal);
    GridBandedTableView* view = grade->addBandedTableView(nomeVisao);
    view->setDataSource(fonte);
    view->setEditingAllowed(true);
    view->setGoToNextCellOnTab(true);
    view->setGoToNextCellOnEnter(true);
    view->setGroupByBoxVisible(false);
    return view;
}

// Looks the connection up by the same name newQuery gives to the queries, so the transaction
// covers their statements. It throws instead of returning null, which lets callers use the
// reference without a test.
platform::data::Database& dataBase() {
    platform::data::Database* database = platform::data::Database::findByName(QStringLiteral("Data_Base"));
    if (database == nullptr)
        throw platform::Exception("Data_Base: the library's database connection does not exist");
    return *database;
}

} // namespace

// The list is stored in the initialiser list because createComponents already needs it: the header
// texts bind to the list's data source.
TF_LiberacaoCotaOCDetalhe::TF_LiberacaoCotaOCDetalhe(TF_LiberacaoCotaOC& lista, QWidget* parent)
    : TF_Single_Form5(parent)
    , m_lista(&lista) {
    setObjectName(QStringLiteral("F_LiberacaoCotaOCDetalhe"));
    setWindowTitle(QStringLiteral("Detalhes Liberação Cotas por Ordem de Compra"));
    // Qt::Window makes this a top-level window even when it has a parent. The call replaces the
    // whole set of flags, so each wanted title bar button has to be named here.
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    // FormShow maximises the window, so this is the size it returns to when the operator restores
    // it.
    resize(1153, 708);
    createComponents();
    created();
}

TF_LiberacaoCotaOCDetalhe::~TF_LiberacaoCotaOCDetalhe() = default;

// The one way to reach the list from here. The list can be closed while this screen is open, so
// the pointer is tested on each call and a message for the operator is thrown in place of a null
// access.
TF_LiberacaoCotaOC& TF_LiberacaoCotaOCDetalhe::lista() const {
    if (m_lista.isNull())
        throw platform::Exception("A tela de ordens de compra foi fechada.");
    return *m_lista;
}

// Read anew from the list's current row on each call, not kept from when the screen opened. If the
// list moved to another order, later commands and reloads would apply to that order.
double TF_LiberacaoCotaOCDetalhe::ordemCompra() const {
    return lista().Q_Principal->fieldByName(QStringLiteral("ID_ORDEM_COMPRA_GADO")).asFloat();
}

// ---- layout ---------------------------------------------------------------------------------------

void TF_LiberacaoCotaOCDetalhe::createComponents() {
    // Data sources come before the grids because the grids bind to them while they are built. The
    // handlers touch buttons and columns that do not exist yet at this point, which works because
    // nothing opens these queries before FormShow.
    Q_Itens = newQuery(this, "Q_Itens");
    dsItens = new DataSource(this);
    dsItens->setObjectName(QStringLiteral("dsItens"));
    dsItens->setDataSet(Q_Itens);
    Q_Itens->setAfterOpen([this](Query&) { Q_ItensAfterOpen(); });

    Q_LoteAbatePreco = newQuery(this, "Q_LoteAbatePreco");
    DS_LoteAbatePreco = new DataSource(this);
    DS_LoteAbatePreco->setObjectName(QStringLiteral("DS_LoteAbatePreco"));
    DS_LoteAbatePreco->setDataSet(Q_LoteAbatePreco);
    Q_LoteAbatePreco->setAfterOpen([this](Query&) { Q_LoteAbatePrecoAfterOpen(); });
    // The lot query needs a scroll handler as well, since what may be edited there depends on the
    // line the operator stands on; for the items it is settled once per opening.
    Q_LoteAbatePreco->setAfterScroll([this](Query&) { Q_LoteAbatePrecoAfterScroll(); });

    // These have no data source: Q_Transacao only tests the connection in preparaComando, and the
    // others are statements the commands fill with parameters and run.
    Q_Transacao = newQuery(this, "Q_Transacao");
    Q_GerarLiberacaoPrecoLote = newQuery(this, "Q_GerarLiberacaoPrecoLote");
    Q_AtualizaItem = newQuery(this, "Q_AtualizaItem");
    Q_ExcluiLiberacaoPrecoLote = newQuery(this, "Q_ExcluiLiberacaoPrecoLote");
    Q_GerarLiberacao = newQuery(this, "Q_GerarLiberacao");
    Q_ExcluiLiberacao = newQuery(this, "Q_ExcluiLiberacao");

    btnLiberar = addToolButton(QStringLiteral("btnLiberar"), QStringLiteral("&Liberar"),
                               QStringLiteral("Liberar preços para os itens selecionados"),
                               [this] { btnLiberarClick(); });
    btnLiberar->setGlyph(platform::controls::Glyph::Release);
    btnExcluirLiberacao = addToolButton(
        QStringLiteral("btnExcluirLiberacao"), QStringLiteral("&Excluir Liberação"),
        QStringLiteral("Exclui liberação de preços"), [this] { btnExcluirLiberacaoClick(); },
        ExcluirLiberacaoWidth);
    btnExcluirLiberacao->setGlyph(platform::controls::Glyph::RemoveRelease);

    // The call order shapes the layout: the header goes to the top, the selection buttons to the
    // bottom, the items below the header, and the lot grid takes what remains.
    createHeader();
    createSelectionButtons();
    createItemGrid();
    createLotGrid();
}

// Builds the header from a table of captions, fields and positions. The texts are bound to the
// list's own data source, so they show the order chosen there without another query, and the
// situation follows when gravaSituacaoNaLista changes that row.
void TF_LiberacaoCotaOCDetalhe::createHeader() {
    Panel1 = new platform::controls::Panel(this, QStringLiteral("Panel1"));
    struct Campo {
        const char* label;
        const char* name;
        const char* field;
        int x, y, width;
    };
    // The y values step by 42 pixels: 10, 52, 94. A caption takes 16 pixels and its value starts
    // 18 below it, so the last row's value runs from 112 to 130 and still fits the panel's height
    // of 147.
    static const Campo campos[] = {
        {"Ordem Compra", "txtOC", "ID_ORDEM_COMPRA_GADO", 16, 10, 120},
        {"Pecuarista", "txtPecuarista", "PECUARISTA", 16, 52, 420},
        {"Propriedade Rural", "txtPropriedade", "PROPRIEDADE_RURAL", 16, 94, 420},
        {"Cidade", "txtCidade", "DESCRICAO", 460, 52, 260},
        {"UF", "txtUF", "UF", 740, 52, 40},
        {"Data Abate", "txtDataAbate", "DATA_ABATE", 160, 10, 100},
        {"Data Digitação", "txtDataDigitacao", "DATA_EMISSAO", 280, 10, 100},
        {"Usuário Digitação", "DBText1", "USUARIO", 400, 10, 160},
        {"Situação Preço", "txtSituacao", "SITUACAO", 460, 94, 420},
    };
    QFont negrito = font();
    negrito.setBold(true);
    for (const Campo& campo : campos) {
        auto* label = new QLabel(QString::fromUtf8(campo.label), Panel1);
        label->setGeometry(campo.x, campo.y, campo.width, 16);
        auto* text = new platform::controls::DBText(Panel1, QString::fromLatin1(campo.name));
        text->setGeometry(campo.x, campo.y + 18, campo.width, 18);
        text->setFont(negrito);
        // The price situation is singled out in red; the other values are navy.
        const bool situacao = qstrcmp(campo.name, "txtSituacao") == 0;
        text->setStyleSheet(situacao ? QStringLiteral("color: red;") : QStringLiteral("color: navy;"));
        text->setDataSource(lista().dsPrincipal);
        text->setDataField(QString::fromLatin1(campo.field));
    }
    alignedLayout()->addAligned(Panel1, Align::Top, 147);
}

void TF_LiberacaoCotaOCDetalhe::createSelectionButtons() {
    Panel2 = new platform::controls::Panel(this, QStringLiteral("Panel2"));
    struct Botao {
        platform::controls::SpeedButton** button;
        const char* name;
        const char* hint;
        platform::controls::Glyph glyph;
        // The picture buttons have no caption to carry a letter: their keys stand in for it.
        QKeySequence atalho;
        void (TF_LiberacaoCotaOCDetalhe::*click)();
    };
    // Not static, unlike the other tables, because it holds the addresses of this object's button
    // members; a static table would keep pointing at the first screen ever opened.
    const Botao botoes[] = {
        {&b_SelecionarTodos, "b_SelecionarTodos", "Selecionar Todos", platform::controls::Glyph::SelectAll,
         QKeySequence(Qt::CTRL | Qt::Key_A), &TF_LiberacaoCotaOCDetalhe::b_SelecionarTodosClick},
        {&b_DesmarcarTodos, "b_DesmarcarTodos", "Desmarcar Todos", platform::controls::Glyph::ClearAll,
         QKeySequence(Qt::CTRL | Qt::Key_D), &TF_LiberacaoCotaOCDetalhe::b_DesmarcarTodosClick},
        {&b_InverterSelecao, "b_InverterSelecao", "Inverter Seleção",
         platform::controls::Glyph::InvertSelection, QKeySequence(Qt::CTRL | Qt::Key_I),
         &TF_LiberacaoCotaOCDetalhe::b_InverterSelecaoClick},
    };
    // The buttons stand side by side, 28 pixels wide, at x = 1, 29 and 57.
    int x = 1;
    for (const Botao& botao : botoes) {
        auto* button = new platform::controls::SpeedButton(Panel2, QString::fromLatin1(botao.name));
        button->setHint(QString::fromUtf8(botao.hint));
        button->setGlyph(botao.glyph);
        button->setFlat(true);
        button->setGeometry(x, 0, 28, 27);
        button->setShortcut(botao.atalho);
        // The method pointer is copied into the lambda because the table is local and is gone by
        // the time a button is clicked.
        button->onClick([this, click = botao.click] { (this->*click)(); });
        *botao.button = button;
        x += 28;
    }
    alignedLayout()->addAligned(Panel2, Align::Bottom, 27);
}

// Builds the grid of quota items. FormShow later decides whether it fills the window with its
// release columns or shrinks to a strip above the lot lines.
void TF_LiberacaoCotaOCDetalhe::createItemGrid() {
    gbNegociacao = grupoNegrito(this, QStringLiteral("Negociação"), QStringLiteral("gbNegociacao"));
    grdCotas = new platform::grid::Grid(gbNegociacao, QStringLiteral("grdCotas"));
    auto* view = grdCotasDBBandedTableView1 =
        gradeEditavel(gbNegociacao, grdCotas, QStringLiteral("grdCotasDBBandedTableView1"), dsItens);
    // The columns share out the grid's width, so the item grid adapts both to the hidden release
    // band and to the maximised window.
    view->setColumnAutoWidth(true);
    // Bands are numbered in the order they are added: "Ordem Compra" is 0 and "Liberação" is 1.
    // The column table below and FormShow, which hides band 1 in lot mode, rely on these numbers.
    view->addBand(QStringLiteral("Ordem Compra"));
    view->addBand(QStringLiteral("Liberação"))->setHeaderStyle(GridStyle{});

    struct Coluna {
        const char* field;
        const char* caption;
        int band;
        bool editable;
        bool visible;
    };
    // The last three columns are never shown but must stay: percorreMarcadas takes the item key
    // from ID_ITEM_ORDEM_COMPRA_GADO, and the cell drawing reads SITUACAO to choose the text
    // colour.
    static const Coluna colunas[] = {
        {"SELECIONADO", "", 0, true, true},
        {"DESCRICAO_ESPECIE", "Espécie", 0, false, true},
        {"DESCRICAO_FORMA_PGTO", "Forma Pagamento", 0, false, true},
        {"VALOR_COTA", "Preço Cota", 0, false, true},
        {"VALOR_ARROBA", "Preço OC", 0, false, true},
        {"PRECO_LIBERADO", "Preço Liberado", 1, true, true},
        {"JUSTIFICATIVA_LIBERACAO", "Observação", 1, true, true},
        {"DATA_LIBERACAO", "Data", 1, false, true},
        {"USUARIO_LIBERACAO", "Usuário", 1, false, true},
        {"ID_ESPECIE_GADO", "", 0, false, false},
        {"ID_ITEM_ORDEM_COMPRA_GADO", "", 0, false, false},
        {"SITUACAO", "", 0, false, false},
    };
    for (const Coluna& coluna : colunas) {
        GridColumn* column =
            view->createColumn(QString::fromLatin1(coluna.field), QString::fromUtf8(coluna.caption));
        column->setBandIndex(coluna.band);
        column->setEditable(coluna.editable);
        column->setVisible(coluna.visible);
        column->setHeaderAlignment(Qt::AlignCenter);
    }
    // A tick stores 1 and an empty box 0. percorreMarcadas treats a row as chosen only when the
    // value is exactly 1, so both places have to agree.
    view->columnByFieldName(QStringLiteral("SELECIONADO"))->setEditor(ColumnEditor::checkBox(1, 0));
    GridColumn* preco = view->columnByFieldName(QStringLiteral("PRECO_LIBERADO"));
    preco->setEditor(ColumnEditor::currency(QStringLiteral("##,###,##0.00"), 2));
    // Yellow marks the cells the operator fills in. Whether they really accept input is decided in
    // Q_ItensAfterOpen.
    preco->setContentStyle(background(AmareloClaro));
    GridColumn* observacao = view->columnByFieldName(QStringLiteral("JUSTIFICATIVA_LIBERACAO"));
    observacao->setEditor(ColumnEditor::memo(QSize(200, 140)));
    observacao->setContentStyle(background(AmareloClaro));
    view->columnByFieldName(QStringLiteral("DATA_LIBERACAO"))->setEditor(ColumnEditor::date());

    platform::grid::GridStyleSheet styles;
    styles.name = QStringLiteral("Default2");
    styles.font = QFont(QStringLiteral("Verdana"), 8);
    styles.contentEven.color = QColor(Qt::white);
    styles.contentOdd.color = Creme;
    styles.selection.color = Marinho;
    styles.selection.textColor = QColor(Qt::white);
    styles.header.color = QColor(222, 222, 188);
    styles.bandHeader.color = Cinza;
    view->setStyles(styles);
    view->onCustomDrawCell(
        [this](platform::grid::GridCellDrawArgs& args) { grdCotasDBBandedTableView1CustomDrawCell(args); });
    alignedLayout()->addAligned(gbNegociacao, Align::Top, 161);
}

// Builds the grid of lot price lines, grouped by lot and then by weight type. Columns start out
// read-only except the tick; Q_LoteAbatePrecoAfterScroll opens the price and the note line by
// line.
void TF_LiberacaoCotaOCDetalhe::createLotGrid() {
    gbPrecoLote = grupoNegrito(this, QStringLiteral("Preços do Lote"), QStringLiteral("gbPrecoLote"));
    grdPrecoLote = new platform::grid::Grid(gbPrecoLote, QStringLiteral("grdPrecoLote"));
    auto* view = grdPrecoLoteDBBandedTableView1 = gradeEditavel(
        gbPrecoLote, grdPrecoLote, QStringLiteral("grdPrecoLoteDBBandedTableView1"), DS_LoteAbatePreco);

    GridStyle pesagem;
    pesagem.color = Marinho;
    pesagem.textColor = QColor(Qt::white);
    // The bands get the numbers 0, 1 and 2 in this order, which the third value of each entry in
    // the column table refers to.
    view->addBand(QStringLiteral("Pesagem"))->setHeaderStyle(pesagem);
    GridStyle notaFiscal;
    notaFiscal.color = QColor(Qt::white);
    notaFiscal.textColor = QColor(Qt::black);
    view->addBand(QStringLiteral("Nota Fiscal de Entrada"))->setHeaderStyle(notaFiscal);
    view->addBand(QStringLiteral("Liberação"));

    // The values serve as indexes into fundos below, so the two must keep the same order.
    // CremeClaro is 2 and picks Creme, Amarelo is 4 and picks AmareloClaro; Nenhum is 0, whose
    // entry is a mere placeholder that the loop skips.
    enum Fundo { Nenhum, Branco, CremeClaro, CinzaClaro, Amarelo };
    struct Coluna {
        const char* field;
        const char* caption;
        int band;
        Fundo fundo;
    };
    // Names must match the query's fields exactly, including "DESCONTO EFETUADO", which is written
    // with a space.
    static const Coluna colunas[] = {
        {"SELECIONADO", "", 0, Nenhum},
        {"ESPECIE_PESAGEM", "Espécie", 0, Nenhum},
        {"CLASSIFICACAO", "Clas.", 0, Nenhum},
        {"DESCONTO_CLASSIFICACAO", "Desc", 0, Branco},
        {"UNIDADE_DESCONTO", "", 0, Branco},
        {"TIPIFICACAO", "Tipif.", 0, Nenhum},
        {"DESCONTO", "Desc(%)", 0, Branco},
        {"DESCRICAO", "Qualid", 0, Nenhum},
        {"DESC_IDADE", "Idade", 0, Nenhum},
        {"QUANTIDADE", "Qtde", 0, Nenhum},
        {"PESO", "Peso Bruto", 0, Nenhum},
        {"RASTREADO", "Ras.", 0, Branco},
        {"DESC_ESPECIE_PAUTA", "Espécie Pauta", 1, CremeClaro},
        {"ESPECIE_NOTA", "Espécie Nota", 1, CremeClaro},
        {"QUANTIDADE_ACERTO", "Qtde", 1, CremeClaro},
        {"DESCONTO EFETUADO", "Desc(%)", 1, CremeClaro},
        {"VALOR_BONUS", "Bônus", 1, Nenhum},
        {"UNIDADE_BONUS", "", 1, Nenhum},
        {"PESO_LIQUIDO", "Peso Líq.(Kg)", 1, Nenhum},
        {"VALOR_BASE", "Valor Base", 1, Nenhum},
        {"VALOR_BONUS_DESCONTO", "Bônus/Desconto", 1, Nenhum},
        {"UNIDADE_BONUS_DESCONTO", "", 1, Nenhum},
        {"LINHA_ABATE", "Classificação", 1, Nenhum},
        {"HABILITACAO", "Habilitação", 1, Nenhum},
        {"ACRESCIMO_HABILITACAO", "Bônus", 1, Nenhum},
        {"UNIDADE_ACRESCIMO_HABILITACAO", "", 1, Nenhum},
        {"VALOR_NEGOCIADO", "Unit. Negociado", 1, Nenhum},
        {"UNITARIO_CALCULADO", "Unit. Calculado", 1, Nenhum},
        {"VALOR_UNITARIO", "Unit. Ajustado", 1, CinzaClaro},
        {"TOTAL", "Total", 1, Nenhum},
        {"VALOR_DESCONTO_FUNRURAL", "Vlr.Funrural", 1, CinzaClaro},
        {"PERCENTUAL_ESPECIE", "% Esp.", 1, Nenhum},
        {"PERCENTUAL_TOTAL", "% Total", 1, Nenhum},
        {"PRECO_LIBERADO", "Unit. Liberado", 2, Amarelo},
        {"JUSTIFICATIVA", "Justificativa", 2, Amarelo},
        {"DATA_LIBERACAO", "Data", 2, Amarelo},
        {"USUARIO_LIBERACAO", "Usuário", 2, Amarelo},
    };
    const QColor fundos[] = {QColor(), QColor(Qt::white), Creme, Cinza, AmareloClaro};
    for (const Coluna& coluna : colunas) {
        GridColumn* column =
            view->createColumn(QString::fromLatin1(coluna.field), QString::fromUtf8(coluna.caption));
        column->setBandIndex(coluna.band);
        // Locked for now; only the tick is reopened below, and the scroll handler opens
        // PRECO_LIBERADO and JUSTIFICATIVA for lines without a release.
        column->setEditable(false);
        column->setHeaderAlignment(Qt::AlignCenter);
        if (coluna.fundo != Nenhum)
            column->setContentStyle(background(fundos[coluna.fundo]));
    }
    GridColumn* selecionado = view->columnByFieldName(QStringLiteral("SELECIONADO"));
    selecionado->setEditor(ColumnEditor::checkBox(1, 0));
    selecionado->setEditable(true);
    view->columnByFieldName(QStringLiteral("VALOR_UNITARIO"))
        ->setEditor(ColumnEditor::currency(QString(), 6));
    // The mask shows at least two and at most six decimals, in step with the six the editor
    // accepts, so a released price of 10.123456 is not cut on display.
    view->columnByFieldName(QStringLiteral("PRECO_LIBERADO"))
        ->setEditor(ColumnEditor::currency(QStringLiteral("##,###,##0.00####"), 6));
    view->columnByFieldName(QStringLiteral("JUSTIFICATIVA"))->setEditor(ColumnEditor::memo(QSize(200, 140)));
    view->columnByFieldName(QStringLiteral("DATA_LIBERACAO"))->setEditor(ColumnEditor::date());

    // Grouping columns are hidden because their values already appear in the group rows. Index 0
    // is the outer level, the lot, and index 1 the inner one, the weight type.
    GridColumn* lote = view->createColumn(QStringLiteral("NUMERO_LOTE"), QStringLiteral("Lote"));
    lote->setVisible(false);
    lote->setGroupIndex(0);
    GridColumn* peso = view->createColumn(QStringLiteral("TIPO_PESO"), QStringLiteral("Peso"));
    peso->setVisible(false);
    peso->setGroupIndex(1);
    // Hidden key of a price line. percorreMarcadas reads it from the grid, and the commands use it
    // to find the same line in the query.
    GridColumn* chave =
        view->createColumn(QStringLiteral("ID_LOTE_ABATE_PRECO"), QStringLiteral("ID_LOTE_ABATE_PRECO"));
    chave->setVisible(false);

    // The two lists are kept so that aplicaRegraContrato can swap the columns in one go: bonus
    // columns for ordinary orders, base value and qualification columns for contract orders.
    for (const char* field : {"VALOR_BONUS", "UNIDADE_BONUS"})
        m_colunasBonus << view->columnByFieldName(QString::fromLatin1(field));
    for (const char* field : {"VALOR_BASE", "VALOR_BONUS_DESCONTO", "UNIDADE_BONUS_DESCONTO", "LINHA_ABATE",
                              "HABILITACAO", "ACRESCIMO_HABILITACAO", "UNIDADE_ACRESCIMO_HABILITACAO"})
        m_colunasContrato << view->columnByFieldName(QString::fromLatin1(field));

    platform::grid::GridStyleSheet styles;
    styles.font = QFont(QStringLiteral("MS Sans Serif"), 9);
    styles.selection.color = Marinho;
    styles.selection.textColor = QColor(Qt::white);
    view->setStyles(styles);
    alignedLayout()->addAligned(gbPrecoLote, Align::Client);
}

// ---- set-up ---------------------------------------------------------------------------------------

void TF_LiberacaoCotaOCDetalhe::formShow() {
    TF_Single_Form5::formShow();
    FormShow();
}

// Chooses the mode, opens the queries with the order's key and arranges the groups to suit. It
// needs the list on the wanted order, since the contract, the key and the mode flag come from
// there.
void TF_LiberacaoCotaOCDetalhe::FormShow() {
    const double idContratoMp = lista().Q_Principal->fieldByName(QStringLiteral("ID_CONTRATO_MP")).asFloat();
    // A contract order is handled by lot price whatever the search had decided. The flag is
    // changed on the list because the commands read it there again when a button is clicked.
    if (idContratoMp > 0)
        lista().vUtilizaLiberacaoPrecoLote = true;
    setWindowState(windowState() | Qt::WindowMaximized);
    // Both groups are hidden before the payment form is checked. If that check aborts, the screen
    // is left without grids instead of showing empty ones, and no order data has been loaded.
    gbPrecoLote->hide();
    gbNegociacao->hide();

    const int aVista = verificaFormaPagamento();
    GridBandedTableView* itens = grdCotasDBBandedTableView1;
    GridColumn* selecionado = itens->columnByFieldName(QStringLiteral("SELECIONADO"));
    if (lista().vUtilizaLiberacaoPrecoLote) {
        // A query has to be closed before it can run with new parameter values, hence close, set,
        // open here and below.
        Q_Itens->close();
        Q_Itens->paramByName(QStringLiteral("ID_ORDEM_COMPRA_GADO")).setAsFloat(ordemCompra());
        Q_Itens->open();
        Q_LoteAbatePreco->close();
        Q_LoteAbatePreco->paramByName(QStringLiteral("ID_ORDEM_COMPRA_GADO")).setAsFloat(ordemCompra());
        // The cash indicator goes into the lot query as a parameter, so the payment form has to be
        // known before this query opens.
        Q_LoteAbatePreco->paramByName(QStringLiteral("preco_vista")).setAsFloat(aVista);
        Q_LoteAbatePreco->open();
        // In lot mode the operator ticks and releases lot lines, so the items serve as information
        // only: their tick and release band disappear and the grid shrinks to 161 pixels.
        selecionado->setVisible(false);
        itens->band(1)->setVisible(false);
        alignedLayout()->addAligned(gbNegociacao, Align::Top, 161);
        alignedLayout()->addAligned(gbPrecoLote, Align::Client);
        gbNegociacao->show();
        gbPrecoLote->show();
    } else {
        Q_Itens->close();
        Q_Itens->paramByName(QStringLiteral("ID_ORDEM_COMPRA_GADO")).setAsFloat(ordemCompra());
        Q_Itens->open();
        // Both are switched back on explicitly because an earlier showing in lot mode may have
        // hidden them. Without the lot group the items take up the whole client area.
        selecionado->setVisible(true);
        itens->band(1)->setVisible(true);
        alignedLayout()->addAligned(gbNegociacao, Align::Client);
        gbNegociacao->show();
    }
    // Depends on the contract and not on the mode: an ordinary order that uses lot prices still
    // shows the bonus columns.
    aplicaRegraContrato(idContratoMp);
    // Handles the pending paint and layout events, so the arranged screen appears before control
    // goes back.
    platform::ui::Application::processMessages();
}

// Returns the cash indicator; stops the set-up quietly, after a warning, when the order has no
// payment form at all.
int TF_LiberacaoCotaOCDetalhe::verificaFormaPagamento() const {
    // A throwaway query without an owner; the unique_ptr frees it on each way out, including the
    // abort below.
    auto query = std::make_unique<Query>();
    query->setDatabaseName(QStringLiteral("Data_Base"));
    query->loadSql(QStringLiteral(":/release/sql/Q_FormaPagamento.sql"));
    query->paramByName(QStringLiteral("id_ordem_compra_gado")).setAsFloat(ordemCompra());
    query->open();
    const int aVista = query->fieldByName(QStringLiteral("AVISTA")).asInteger();
    const int aPrazo = query->fieldByName(QStringLiteral("APRAZO")).asInteger();
    query->close();
    // One form is enough. With AVISTA 1 and APRAZO 0 the result is 1, with 0 and 1 it is 0, and
    // only 0 and 0 stops the set-up. A result of 0 therefore means credit only, not a missing
    // payment form.
    if (aVista == 0 && aPrazo == 0) {
        platform::ui::warn(
            QStringLiteral("É necessário cadastrar a(s) forma(s) de pagamento(s) para a Ordem de Compra!"));
        throw platform::Abort();
    }
    return aVista;
}

// Shows exactly one of the two column sets. Both are set on each call, so the outcome does not
// depend on what an earlier order left visible.
void TF_LiberacaoCotaOCDetalhe::aplicaRegraContrato(double idContratoMp) {
    const bool contrato = idContratoMp > 0;
    for (GridColumn* column : m_colunasBonus)
        column->setVisible(!contrato);
    for (GridColumn* column : m_colunasContrato)
        column->setVisible(contrato);
}

// Runs after each opening of Q_Itens, including the reload in situacaoDosItens, so buttons and
// columns follow the new state right after a command.
void TF_LiberacaoCotaOCDetalhe::Q_ItensAfterOpen() {
    for (const char* field : {"VALOR_ARROBA", "PRECO_LIBERADO", "VALOR_COTA"})
        Q_Itens->fieldByName(QString::fromLatin1(field)).setDisplayFormat(QStringLiteral("##,###,##0.00"));
    // The situation is taken from the line the query stands on after opening and applied to the
    // grid as a whole: the two input columns are open for all items or for none.
    const bool aguardando =
        Q_Itens->fieldByName(QStringLiteral("DESCRICAO_SITUACAO")).asString() == AguardandoLiberacao;
    btnLiberar->setEnabled(aguardando);
    grdCotasDBBandedTableView1->columnByFieldName(QStringLiteral("PRECO_LIBERADO"))->setEditable(aguardando);
    grdCotasDBBandedTableView1->columnByFieldName(QStringLiteral("JUSTIFICATIVA_LIBERACAO"))
        ->setEditable(aguardando);
}

void TF_LiberacaoCotaOCDetalhe::Q_LoteAbatePrecoAfterOpen() {
    struct Formato {
        const char* mask;
        std::initializer_list<const char*> fields;
    };
    // In these masks 0 is a digit that is shown in any case and # one shown only when needed.
    // VALOR_UNITARIO thus has two to eight decimals, while TOTAL has a fixed four, so 12.5 appears
    // with four decimals.
    const Formato formatos[] = {
        {"##,###,##0.0", {"QUANTIDADE"}},
        {"##,########,##0.00######", {"VALOR_UNITARIO"}},
        {"##,###,##0.0000", {"TOTAL"}},
        {"##,###,##0.00",
         {"PESO", "DESCONTO", "DESCONTO_CLASSIFICACAO", "PESO_LIQUIDO", "DESCONTO EFETUADO",
          "VALOR_DESCONTO_FUNRURAL", "VALOR_BONUS", "VALOR_NEGOCIADO", "UNITARIO_CALCULADO", "PRECO_LIBERADO",
          "VALOR_BASE", "VALOR_BONUS_DESCONTO", "ACRESCIMO_HABILITACAO"}},
    };
    for (const Formato& formato : formatos)
        for (const char* field : formato.fields)
            Q_LoteAbatePreco->fieldByName(QString::fromLatin1(field))
                .setDisplayFormat(QString::fromLatin1(formato.mask));
}

// Two scopes meet here. POSSUI_LIBERACAO concerns the current line and locks its price and note
// once it has a release; the two totals decide whether there is anything left to release or to
// remove, and so govern the buttons.
void TF_LiberacaoCotaOCDetalhe::Q_LoteAbatePrecoAfterScroll() {
    const bool semLiberacao =
        Q_LoteAbatePreco->fieldByName(QStringLiteral("POSSUI_LIBERACAO")).asInteger() == 0;
    GridBandedTableView* view = grdPrecoLoteDBBandedTableView1;
    view->columnByFieldName(QStringLiteral("PRECO_LIBERADO"))->setEditable(semLiberacao);
    view->columnByFieldName(QStringLiteral("JUSTIFICATIVA"))->setEditable(semLiberacao);
    btnLiberar->setEnabled(Q_LoteAbatePreco->fieldByName(QStringLiteral("TOTAL_A_LIBERAR")).asInteger() > 0);
    btnExcluirLiberacao->setEnabled(
        Q_LoteAbatePreco->fieldByName(QStringLiteral("TOTAL_POSSUI_LIBERACAO")).asInteger() > 0);
}

// Colours a cell before it is drawn. The selected row is white on navy; otherwise items with the
// situation "A" are red and the rest black. The background of unselected cells is left alone, so
// the alternating rows and the yellow input columns survive.
void TF_LiberacaoCotaOCDetalhe::grdCotasDBBandedTableView1CustomDrawCell(
    platform::grid::GridCellDrawArgs& args) {
    if (args.selected) {
        args.textColor = QColor(Qt::white);
        args.background = Marinho;
    } else {
        const bool aguardando = args.displayText(QStringLiteral("SITUACAO")) == QStringLiteral("A");
        args.textColor = aguardando ? QColor(Qt::red) : QColor(Qt::black);
    }
}

// ---- selection ------------------------------------------------------------------------------------

namespace {

// Visits every line of a grid in display order (group rows are not lines), making each the current
// record of the grid's query and handing it over for an in-memory edit.
template <typename Edit> void percorreLinhas(GridBandedTableView* view, Edit edit) {
    auto& controller = view->dataController();
    Query* query = controller.query();
    // In negotiation mode the lot query is not opened by FormShow. This test lets the selection
    // buttons go over both grids without asking for the mode.
    if (query == nullptr || !query->isActive())
        return;
    // Groups are opened first, so that the walk by row index comes across the lines inside them as
    // well.
    controller.expandAll();
    for (int row = 0; row < controller.rowCount(); ++row) {
        if (controller.isGroupRow(row))
            continue;
        // Focusing the row moves the query to its record, and the edit below applies to whatever
        // record is current. Without this step the same line would be changed again and again.
        controller.setFocusedRow(row);
        query->edit();
        edit(query->fieldByName(QStringLiteral("SELECIONADO")));
        query->post();
    }
}

} // namespace

// Takes 1 to tick and 0 to clear, the two values the check box columns know. The change is made in
// the queries behind the grids, not in the cells.
void TF_LiberacaoCotaOCDetalhe::MarcarTodos(int valor) {
    for (GridBandedTableView* view : {grdCotasDBBandedTableView1, grdPrecoLoteDBBandedTableView1})
        percorreLinhas(view, [valor](platform::data::Field& selecionado) { selecionado.setAsFloat(valor); });
}

void TF_LiberacaoCotaOCDetalhe::inverteSelecao() {
    for (GridBandedTableView* view : {grdCotasDBBandedTableView1, grdPrecoLoteDBBandedTableView1})
        percorreLinhas(view, [](platform::data::Field& selecionado) {
            // 0 becomes 1, and any other value becomes 0.
            selecionado.setAsFloat(selecionado.asFloat() == 0 ? 1 : 0);
        });
}

void TF_LiberacaoCotaOCDetalhe::b_SelecionarTodosClick() {
    MarcarTodos(1);
}
void TF_LiberacaoCotaOCDetalhe::b_DesmarcarTodosClick() {
    MarcarTodos(0);
}
void TF_LiberacaoCotaOCDetalhe::b_InverterSelecaoClick() {
    inverteSelecao();
}

// ---- release and removal --------------------------------------------------------------------------

QString TF_LiberacaoCotaOCDetalhe::AtualizaSituacaoItens() {
    const bool faltaLiberar = Q_LoteAbatePreco->fieldByName(QStringLiteral("TOTAL_A_LIBERAR")).asFloat() > 0;
    Q_AtualizaItem->close();
    Q_AtualizaItem->paramByName(QStringLiteral("situacao"))
        .setAsString(faltaLiberar ? QStringLiteral("A") : QStringLiteral("L"));
    Q_AtualizaItem->paramByName(QStringLiteral("id_ordem_compra_gado")).setAsFloat(ordemCompra());
    Q_AtualizaItem->execSQL();
    return faltaLiberar ? AguardandoLiberacao : Liberado;
}

// In negotiation mode the situation is the database's own, as Q_Itens reads it after a reload.
QString TF_LiberacaoCotaOCDetalhe::situacaoDosItens() {
    Q_Itens->close();
    Q_Itens->open();
    return Q_Itens->fieldByName(QStringLiteral("DESCRICAO_SITUACAO")).asString();
}

// Puts the new text on the list's current row, which the red text in this screen's header shows as
// well.
void TF_LiberacaoCotaOCDetalhe::gravaSituacaoNaLista(const QString& situacao) {
    Query* principal = lista().Q_Principal;
    // An edit already in progress on the list is continued and posted together with the new
    // situation, not started a second time.
    if (principal->state() != Query::State::Edit)
        principal->edit();
    principal->fieldByName(QStringLiteral("SITUACAO")).setAsString(situacao);
    principal->post();
}

namespace {

// The fields a command reads from a ticked line: its key, the typed price and the typed note.
struct CamposMarcados {
    const char* chave;
    const char* preco;
    const char* justificativa;
};
// The note has a different field name in each grid, which is why the walk receives its field names
// from outside.
const CamposMarcados CamposLote{"ID_LOTE_ABATE_PRECO", "PRECO_LIBERADO", "JUSTIFICATIVA"};
const CamposMarcados CamposItem{"ID_ITEM_ORDEM_COMPRA_GADO", "PRECO_LIBERADO", "JUSTIFICATIVA_LIBERACAO"};

// A copy of the row's values, taken before the handler moves the query. Price and note stay
// variants so that an empty cell can still be recognised by the checks.
struct LinhaMarcada {
    double chave;
    QVariant precoLiberado;
    QVariant justificativa;
};

// What the release and the removal share: the walk over a grid in display order, where a group row
// stands for the first line of its group, handing over every ticked row. The handler moves the grid's
// query to each of them; the grid follows once, to where the walk ends.
template <typename Handler>
void percorreMarcadas(GridBandedTableView* view, const CamposMarcados& campos, Handler handler) {
    auto& controller = view->dataController();
    // Optional because a view may have no query to pause. It is declared at function level so that
    // the pause lasts for the whole walk and ends even when a handler throws.
    std::optional<Query::ControlsDisabled> gradeParada;
    if (Query* dados = controller.query())
        gradeParada.emplace(*dados);
    controller.expandAll();
    const GridColumn* selecionado = view->columnByFieldName(QStringLiteral("SELECIONADO"));
    const GridColumn* chave = view->columnByFieldName(QString::fromLatin1(campos.chave));
    const GridColumn* preco = view->columnByFieldName(QString::fromLatin1(campos.preco));
    const GridColumn* justificativa = view->columnByFieldName(QString::fromLatin1(campos.justificativa));
    for (int row = 0; row < controller.rowCount(); ++row) {
        // Since a group row yields its group's first line, a ticked line can come up more than
        // once. With two group levels, the first line of a lot is met under the lot row, under the
        // weight row and as itself: three visits for one key. The release handlers skip repeats by
        // remembering the last key.
        const int record = controller.recordOf(row);
        if (view->value(record, selecionado).toDouble() != 1)
            continue;
        const LinhaMarcada linha{view->value(record, chave).toDouble(), view->value(record, preco),
                                 view->value(record, justificativa)};
        handler(linha);
    }
}

// An empty cell converts to 0 and is refused like a zero or negative price. The exception leaves
// the walk and reaches executaGuardado, so one bad line undoes the whole command: if the second of
// three ticked lines has no price, the release already inserted for the first is rolled back.
void exigePreco(const LinhaMarcada& linha) {
    if (!(linha.precoLiberado.toDouble() > 0))
        throw platform::Exception("Informe um valor a ser liberado");
}

// An empty cell converts to an empty text and is refused; it ends the command in the same way as a
// missing price.
void exigeJustificativa(const LinhaMarcada& linha) {
    if (linha.justificativa.toString().isEmpty())
        throw platform::Exception("Informe uma Justificativa");
}

// A line counts as released when it names the user who released it; a name made up of blanks
// counts as none. The query must already stand on the line in question.
bool semLiberacao(Query* dados) {
    return dados->fieldByName(QStringLiteral("USUARIO_LIBERACAO")).asString().trimmed().isEmpty();
}

} // namespace

// What both commands do before their guarded part: the query on its first line (which also writes
// what an open grid editor still holds), the connection proved reachable, a pending edit of the
// operator posted to the query's memory.
void TF_LiberacaoCotaOCDetalhe::preparaComando(Query* dados) {
    dados->first();
    Q_Transacao->close();
    Q_Transacao->open();
    if (dados->state() == Query::State::Edit)
        dados->post();
}

// The guarded part of a command, in a transaction on Data_Base (an active one is joined). An ordinary
// error rolls the transaction back and is shown as "Erro " and its message. Any other error rolls back
// too and is handed back, for the caller to raise once its closing steps have run.
std::exception_ptr TF_LiberacaoCotaOCDetalhe::executaGuardado(const std::function<void()>& passos) {
    platform::data::Database& database = dataBase();
    try {
        if (!database.inTransaction())
            database.startTransaction();
        passos();
    } catch (const std::exception& error) {
        // The test is needed because the steps may fail after their own commit, when no
        // transaction is left. The rollback comes before the message, so no locks are held while
        // the operator reads it.
        if (database.inTransaction())
            database.rollback();
        platform::ui::warn(QStringLiteral("Erro ") + QString::fromUtf8(error.what()));
    } catch (...) {
        if (database.inTransaction())
            database.rollback();
        // Kept instead of thrown on, because the callers still have to give their warning and, for
        // removals, reload the data.
        return std::current_exception();
    }
    // Null is also the answer after an ordinary error, which the operator has already seen.
    // Callers cannot take it as proof of success; it only tells them there is nothing to rethrow.
    return nullptr;
}

// Commits whichever transaction is active, including one that was already open when the command
// began and was joined.
void TF_LiberacaoCotaOCDetalhe::commitSeAtiva() {
    if (dataBase().inTransaction())
        dataBase().commit();
}

// The mode is read from the list at the moment of the click, so it is the one FormShow settled on
// for this order.
void TF_LiberacaoCotaOCDetalhe::btnLiberarClick() {
    if (!platform::ui::confirm(QStringLiteral("Confirma a liberação de preços para os itens selecionados?")))
        return;
    // Shows the wait cursor for as long as this object lives, so it is restored on return and also
    // when a command throws.
    const platform::controls::WaitCursor espera;
    if (lista().vUtilizaLiberacaoPrecoLote)
        liberaPrecosLote();
    else
        liberaCotas();
}

void TF_LiberacaoCotaOCDetalhe::btnExcluirLiberacaoClick() {
    if (!platform::ui::confirm(QStringLiteral("Confirma a exclusão das liberações de preço?")))
        return;
    const platform::controls::WaitCursor espera;
    if (lista().vUtilizaLiberacaoPrecoLote)
        excluiLiberacoesLote();
    else
        excluiLiberacoesCotas();
}

// Lot mode: inserts one release for each ticked price line that has none, checking the price
// before the note. Commit, reload and the new situation belong to the guarded steps, so after an
// error they are skipped and the typed prices stay on screen for correction.
void TF_LiberacaoCotaOCDetalhe::liberaPrecosLote() {
    // Key of the line handled last; 0 means none so far.
    double ultimaChave = 0;
    int insercoes = 0;
    preparaComando(Q_LoteAbatePreco);
    const std::exception_ptr outroErro = executaGuardado([&] {
        percorreMarcadas(grdPrecoLoteDBBandedTableView1, CamposLote, [&](const LinhaMarcada& linha) {
            exigePreco(linha);
            exigeJustificativa(linha);
            // The grid row gave only the key; this moves the query to the line, and the values
            // below are read from there. A line that cannot be found is passed over.
            if (!Q_LoteAbatePreco->locate(QStringLiteral("ID_LOTE_ABATE_PRECO"), linha.chave))
                return;
            const double chave =
                Q_LoteAbatePreco->fieldByName(QStringLiteral("ID_LOTE_ABATE_PRECO")).asFloat();
            // Repeat visits through the group rows follow one another directly, so comparing with
            // the last key is enough to insert each release once.
            if (chave == ultimaChave)
                return;
            // A ticked line that already has a release is left alone and does not count, so
            // ticking nothing but such lines ends in the "select a record" warning.
            if (semLiberacao(Q_LoteAbatePreco)) {
                Q_GerarLiberacaoPrecoLote->close();
                Q_GerarLiberacaoPrecoLote->paramByName(QStringLiteral("ID_LOTE_ABATE_PRECO"))
                    .setAsFloat(chave);
                Q_GerarLiberacaoPrecoLote->paramByName(QStringLiteral("PRECO_ANTERIOR")).setAsFloat(0);
                Q_GerarLiberacaoPrecoLote->paramByName(QStringLiteral("PRECO_LIBERADO"))
                    .setAsFloat(Q_LoteAbatePreco->fieldByName(QStringLiteral("PRECO_LIBERADO")).asFloat());
                Q_GerarLiberacaoPrecoLote->paramByName(QStringLiteral("JUSTIFICATIVA"))
                    .setAsString(Q_LoteAbatePreco->fieldByName(QStringLiteral("JUSTIFICATIVA")).asString());
                // Counted before the statement runs: if the insert fails, the operator gets the
                // error without an added hint that nothing was selected.
                ++insercoes;
                Q_GerarLiberacaoPrecoLote->execSQL();
            }
            ultimaChave = chave;
        });
        // The commit comes first, then the reload, then the situation: AtualizaSituacaoItens needs
        // the count that the stored releases produce.
        commitSeAtiva();
        Q_LoteAbatePreco->close();
        Q_LoteAbatePreco->open();
        gravaSituacaoNaLista(AtualizaSituacaoItens());
    });
    if (insercoes == 0)
        platform::ui::warn(SelecioneRegistro);
    // Comes last so that the warning above is not lost; ordinary errors do not get this far.
    if (outroErro)
        std::rethrow_exception(outroErro);
}

// Lot mode: deletes the release of each ticked line. Price and note are not checked, since the key
// is all the statement needs.
void TF_LiberacaoCotaOCDetalhe::excluiLiberacoesLote() {
    preparaComando(Q_LoteAbatePreco);
    int exclusoes = 0;
    const std::exception_ptr outroErro = executaGuardado([&] {
        percorreMarcadas(grdPrecoLoteDBBandedTableView1, CamposLote, [&](const LinhaMarcada& linha) {
            if (!Q_LoteAbatePreco->locate(QStringLiteral("ID_LOTE_ABATE_PRECO"), linha.chave))
                return;
            Q_ExcluiLiberacaoPrecoLote->close();
            Q_ExcluiLiberacaoPrecoLote->paramByName(QStringLiteral("ID_LOTE_ABATE_PRECO"))
                .setAsFloat(Q_LoteAbatePreco->fieldByName(QStringLiteral("ID_LOTE_ABATE_PRECO")).asFloat());
            // Only compared with zero later, so it does not matter that a line reached through its
            // group rows is counted more than once.
            ++exclusoes;
            Q_ExcluiLiberacaoPrecoLote->execSQL();
        });
        commitSeAtiva();
    });
    // Outside the guarded steps, unlike in liberaPrecosLote: the grid is reloaded even after a
    // rollback and then shows what the database really holds. The situation written below is
    // worked out from this reload.
    Q_LoteAbatePreco->close();
    Q_LoteAbatePreco->open();
    if (exclusoes == 0)
        platform::ui::warn(SelecioneRegistro);
    gravaSituacaoNaLista(AtualizaSituacaoItens());
    if (outroErro)
        std::rethrow_exception(outroErro);
}

// Negotiation mode: one release per ticked quota item that has none yet, the note checked before the
// price. The item takes the released price and the situation "L" in the same block.
void TF_LiberacaoCotaOCDetalhe::liberaCotas() {
    double ultimaChave = 0;
    int insercoes = 0;
    preparaComando(Q_Itens);
    const std::exception_ptr outroErro = executaGuardado([&] {
        percorreMarcadas(grdCotasDBBandedTableView1, CamposItem, [&](const LinhaMarcada& linha) {
            exigeJustificativa(linha);
            exigePreco(linha);
            // A line that cannot be found and a repeat of the last key are both skipped, after the
            // checks have already passed.
            if (!Q_Itens->locate(QStringLiteral("ID_ITEM_ORDEM_COMPRA_GADO"), linha.chave) ||
                linha.chave == ultimaChave)
                return;
            if (semLiberacao(Q_Itens)) {
                // Only fills the parameters from the line the query stands on, so it has to follow
                // locate and come before execSQL.
                geraLiberacaoCota();
                ++insercoes;
                Q_GerarLiberacao->execSQL();
            }
            ultimaChave = linha.chave;
        });
        // Committed before the reload, so the situation read back and shown in the list is that of
        // releases already stored.
        commitSeAtiva();
        gravaSituacaoNaLista(situacaoDosItens());
    });
    if (insercoes == 0)
        platform::ui::warn(SelecioneRegistro);
    if (outroErro)
        std::rethrow_exception(outroErro);
}

// Copies the current item of Q_Itens into the insert's parameters and leaves running it to the
// caller. The statement object is reused for each ticked item, so all parameters have to be set
// every time.
void TF_LiberacaoCotaOCDetalhe::geraLiberacaoCota() {
    // The reference return type is spelled out because a lambda would otherwise return a copy of
    // the field.
    const auto item = [this](const char* field) -> platform::data::Field& {
        return Q_Itens->fieldByName(QString::fromLatin1(field));
    };
    const auto param = [this](const char* name) {
        return Q_GerarLiberacao->paramByName(QString::fromLatin1(name));
    };
    Q_GerarLiberacao->close();
    // The company of the search that listed the order, which is the order's own.
    param("CODIGO_EMPRESA")
        .setAsFloat(lista().Q_Principal->paramByName(QStringLiteral("CODIGO_EMPRESA")).value().toDouble());
    param("ID_ORDEM_COMPRA_GADO").setAsFloat(item("ID_ORDEM_COMPRA_GADO").asFloat());
    param("ID_ESPECIE_GADO").setAsFloat(item("ID_ESPECIE_GADO").asFloat());
    param("FORMA_PAGAMENTO").setAsString(item("FORMA_PAGAMENTO").asString());
    // The order's present price is recorded as the earlier one next to the released price, so the
    // release keeps both.
    param("VALOR_ARROBA_ANTERIOR").setAsFloat(item("VALOR_ARROBA").asFloat());
    param("VALOR_ARROBA_LIBERADO").setAsFloat(item("PRECO_LIBERADO").asFloat());
    // An item without a quota date gets an empty due date. The explicit clear matters because the
    // parameter would otherwise still hold the date of the item before it.
    const QDateTime vencimento = item("DATA_COTA").asDateTime();
    if (vencimento.isValid())
        param("DATA_VENCIMENTO").setAsDateTime(vencimento);
    else
        param("DATA_VENCIMENTO").clear();
    param("JUSTIFICATIVA").setAsString(item("JUSTIFICATIVA_LIBERACAO").asString());
    param("ID_ITEM_ORDEM_COMPRA_GADO").setAsFloat(item("ID_ITEM_ORDEM_COMPRA_GADO").asFloat());
}

// Negotiation mode: the release of every ticked item's species goes, and the item gets back the price
// Q_Itens shows for it (the price before the release) and the situation "A". An item without a release
// is left as it is: setting it back to "A" would make an item within its quota wait for a release.
void TF_LiberacaoCotaOCDetalhe::excluiLiberacoesCotas() {
    preparaComando(Q_Itens);
    int exclusoes = 0;
    const std::exception_ptr outroErro = executaGuardado([&] {
        percorreMarcadas(grdCotasDBBandedTableView1, CamposItem, [&](const LinhaMarcada& linha) {
            // The query is moved first, then asked about a release: semLiberacao looks at the
            // current line, so the two tests cannot change places.
            if (!Q_Itens->locate(QStringLiteral("ID_ITEM_ORDEM_COMPRA_GADO"), linha.chave) ||
                semLiberacao(Q_Itens))
                return;
            Q_ExcluiLiberacao->close();
            // Fields and parameters share their names, so one loop copies all four. VALOR_ARROBA
            // is the price the item gets back.
            for (const char* field :
                 {"ID_ORDEM_COMPRA_GADO", "ID_ESPECIE_GADO", "VALOR_ARROBA", "ID_ITEM_ORDEM_COMPRA_GADO"})
                Q_ExcluiLiberacao->paramByName(QString::fromLatin1(field))
                    .setAsFloat(Q_Itens->fieldByName(QString::fromLatin1(field)).asFloat());
            ++exclusoes;
            Q_ExcluiLiberacao->execSQL();
        });
        commitSeAtiva();
    });
    // Reloaded before the warning and also after a failed removal, so the grid behind the message
    // already shows the stored state, and the list receives the situation the database reports.
    const QString situacao = situacaoDosItens();
    if (exclusoes == 0)
        platform::ui::warn(SelecioneRegistro);
    gravaSituacaoNaLista(situacao);
    if (outroErro)
        std::rethrow_exception(outroErro);
}
