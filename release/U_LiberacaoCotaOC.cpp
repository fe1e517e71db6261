/*
 * Screen that lists purchase orders for one company and slaughter date and opens a detail form for
 * the current one. The constructor builds queries, data sources and controls without opening a
 * query; showing the form opens the company list, presets both filters and runs the first search.
 * Each search reruns the order query and then the parameter query, whose after-open handler sets
 * the vUtilizaLiberacaoPrecoLote flag. Scrolling through the orders switches the detail button,
 * and that button's state also decides whether a double click on the grid does anything.
 */
#include "release/U_LiberacaoCotaOC.h"

#include "data/U_Datamodule_Library.h"
#include "platform/controls/DBLookupComboBox.h"
#include "platform/controls/DateEdit.h"
#include "platform/controls/Glyphs.h"
#include "platform/controls/Panel.h"
#include "platform/controls/SpeedButton.h"
#include "platform/controls/ToolBar.h"
#include "platform/controls/WaitCursor.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ui/Application.h"
#include "release/U_LiberacaoCotaOCDetalhe.h"

#include <QLabel>

// A QPointer turns null by itself when the form is destroyed, so test it before use.
QPointer<TF_LiberacaoCotaOC> F_LiberacaoCotaOC;

using platform::controls::Align;
using platform::data::DataSource;
using platform::data::Query;

namespace {

// Matched against the text shown in DESC_SITUACAO_OC, including case, while the detail button goes
// by the code in SITUACAO_OC. A change to the wording in the query must be made here too.
const QString Cancelada = QStringLiteral("Cancelada");

Query* newQuery(QObject* owner, const char* name, const QString& resource) {
    auto* query = new Query(owner);
    query->setObjectName(QString::fromLatin1(name));
    query->setDatabaseName(QStringLiteral("Data_Base"));
    query->loadSql(resource);
    return query;
}

DataSource* newDataSource(QObject* owner, const char* name, Query* query) {
    auto* source = new DataSource(owner);
    source->setObjectName(QString::fromLatin1(name));
    source->setDataSet(query);
    return source;
}

} // namespace

TF_LiberacaoCotaOC::TF_LiberacaoCotaOC(QWidget* parent)
    : TF_Single_Form5(parent) {
    // Registers the compiled-in SQL files, which a static library would not reliably do by itself.
    // It must precede createComponents, which loads them from ":/release/sql/".
    Q_INIT_RESOURCE(orvan_release_sql);
    setObjectName(QStringLiteral("F_LiberacaoCotaOC"));
    setWindowTitle(QStringLiteral("Liberação de Cotas por Ordem de Compra"));
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    resize(1008, 416);
    createComponents();
    // Stays last: it runs formCreate, which may use any of the components built above.
    created();
}

TF_LiberacaoCotaOC::~TF_LiberacaoCotaOC() = default;

void TF_LiberacaoCotaOC::createComponents() {
    Q_Principal = newQuery(this, "Q_Principal", QStringLiteral(":/release/sql/Q_Principal.sql"));
    dsPrincipal = newDataSource(this, "dsPrincipal", Q_Principal);
    Q_Empresa = newQuery(this, "Q_Empresa", QStringLiteral(":/release/sql/Q_Empresa.sql"));
    dsEmpresa = newDataSource(this, "dsEmpresa", Q_Empresa);
    dsEmpresa->setAutoEdit(false);
    Q_Parametro = newQuery(this, "Q_Parametro", QStringLiteral(":/release/sql/Q_Parametro.sql"));
    // These handlers use btnDetalhe and other members that are set further down or later. That
    // works because no query is opened before FormShow, when the whole screen exists.
    Q_Principal->setAfterScroll([this](Query&) { Q_PrincipalAfterScroll(); });
    Q_Parametro->setAfterOpen([this](Query&) { Q_ParametroAfterOpen(); });

    btnDetalhe = addToolButton(QStringLiteral("btnDetalhe"), QStringLiteral("&Detalhe"),
                               QStringLiteral("Detalhes"), [this] { btnDetalheClick(); });
    btnDetalhe->setGlyph(platform::controls::Glyph::Detail);
    btnLocalizar = addToolButton(QStringLiteral("btnLocalizar"), QStringLiteral("&Localizar"),
                                 QStringLiteral("Atualizar"), [this] { btnLocalizarClick(); });
    btnLocalizar->setGlyph(platform::controls::Glyph::Search);

    Panel1 = new platform::controls::Panel(this, QStringLiteral("Panel1"));
    auto* empresaLabel = new QLabel(QStringLiteral("Empresa"), Panel1);
    empresaLabel->setGeometry(16, 14, 120, 16);
    cmbEmpresa = new platform::controls::DBLookupComboBox(Panel1, QStringLiteral("cmbEmpresa"));
    cmbEmpresa->setGeometry(16, 32, 314, 21);
    cmbEmpresa->setListSource(dsEmpresa);
    cmbEmpresa->setKeyField(QStringLiteral("CODIGO_EMPRESA"));
    cmbEmpresa->setListField(QStringLiteral("EMPRESA"));
    auto* dataLabel = new QLabel(QStringLiteral("Data Abate"), Panel1);
    dataLabel->setGeometry(344, 14, 108, 16);
    edtDataAbate = new platform::controls::DateEdit(Panel1, QStringLiteral("edtDataAbate"));
    edtDataAbate->setGeometry(344, 32, 108, 21);
    alignedLayout()->addAligned(Panel1, Align::Top, 81);

    grdPrincipal = new platform::grid::Grid(this, QStringLiteral("grdPrincipal"));
    grdPrincipalDBTableView1 = grdPrincipal->addTableView(QStringLiteral("grdPrincipalDBTableView1"));
    createGridColumns();
    alignedLayout()->addAligned(grdPrincipal, Align::Client);
}

void TF_LiberacaoCotaOC::createGridColumns() {
    auto* view = grdPrincipalDBTableView1;
    view->setDataSource(dsPrincipal);
    view->setEditingAllowed(false);
    view->setColumnAutoWidth(true);
    view->setGroupByBoxVisible(false);

    struct Coluna {
        const char* field;
        const char* caption;
    };
    // Field names must match the columns returned by Q_Principal. DESC_SITUACAO_OC is also looked
    // up by name in the custom draw handler. Captions hold accented letters and therefore go
    // through fromUtf8; fromLatin1 would turn the two bytes of "ç" into two characters.
    static const Coluna columns[] = {
        {"ID_ORDEM_COMPRA_GADO", "Ordem Compra"},
        {"DESC_SITUACAO_OC", "Status da O.C."},
        {"PECUARISTA", "Pecuarista"},
        {"PROPRIEDADE_RURAL", "Propriedade Rural"},
        {"DESCRICAO", "Cidade"},
        {"UF", "UF"},
        {"DATA_ABATE", "Data Abate"},
        {"DATA_EMISSAO", "Data Digitação"},
        {"SITUACAO", "Situação Preço"},
    };
    for (const auto& coluna : columns) {
        auto* column =
            view->createColumn(QString::fromLatin1(coluna.field), QString::fromUtf8(coluna.caption));
        column->setEditable(false);
        column->setHeaderAlignment(Qt::AlignCenter);
    }

    platform::grid::GridStyleSheet styles;
    styles.name = QStringLiteral("Default");
    styles.font = QFont(QStringLiteral("Tahoma"), 8);
    styles.contentEven.color = QColor(Qt::white);
    styles.contentOdd.color = QColor(241, 240, 237);
    styles.selection.color = QColor(10, 36, 106);
    styles.selection.textColor = QColor(Qt::white);
    styles.header.color = QColor(222, 222, 188);
    view->setStyles(styles);

    view->onCustomDrawCell(
        [this](platform::grid::GridCellDrawArgs& args) { grdPrincipalDBTableView1CustomDrawCell(args); });
    view->onDblClick([this] { btnDetalheClick(); });
}

// The framework's hook, distinct from FormShow below by case alone. It runs on each showing by the
// program but not on a restore from minimized, so the operator's chosen date and company survive
// minimizing.
void TF_LiberacaoCotaOC::formShow() {
    TF_Single_Form5::formShow();
    FormShow();
}

// The order matters: the company list is opened before a key is selected in it, and both filters
// are set before the search reads them.
void TF_LiberacaoCotaOC::FormShow() {
    Q_Empresa->open();
    edtDataAbate->setDate(DataHoraServidor().date());
    cmbEmpresa->setKeyValue(EmpresaAtual());
    PesquisarOrdens();
}

void TF_LiberacaoCotaOC::btnLocalizarClick() {
    PesquisarOrdens();
}

// Closes each query before setting its parameters, so that reopening fetches rows for the new
// values. The company comes from the row Q_Empresa stands on, not from the combo box's key.
// Q_Parametro is reloaded with every search because its settings belong to the company and may
// differ after a change of filter.
void TF_LiberacaoCotaOC::PesquisarOrdens() {
    const platform::controls::WaitCursor espera;
    Q_Principal->close();
    Q_Principal->paramByName(QStringLiteral("CODIGO_EMPRESA"))
        .setAsFloat(Q_Empresa->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
    Q_Principal->paramByName(QStringLiteral("DATA_ABATE")).setAsDate(edtDataAbate->date());
    Q_Principal->open();

    Q_Parametro->close();
    Q_Parametro->paramByName(QStringLiteral("CODIGO_EMPRESA"))
        .setAsFloat(Q_Empresa->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
    Q_Parametro->open();
}

// A cancelled order, code "CA", has no detail to open; disabling the button blocks the double
// click as well.
void TF_LiberacaoCotaOC::Q_PrincipalAfterScroll() {
    btnDetalhe->setEnabled(Q_Principal->fieldByName(QStringLiteral("SITUACAO_OC")).asString() !=
                           QStringLiteral("CA"));
}

void TF_LiberacaoCotaOC::Q_ParametroAfterOpen() {
    // Without a parameter row every value reads as 0 or empty: negotiation mode.
    const double utilizaLiberacaoPreco =
        Q_Parametro->fieldByName(QStringLiteral("UTILIZA_LIBERACAO_PRECO")).asFloat();
    const double validarCotaOc = Q_Parametro->fieldByName(QStringLiteral("VALIDAR_COTA_OC")).asFloat();
    const QString metodo = Q_Parametro->fieldByName(QStringLiteral("VALIDAR_COTA_METODO")).asString();
    // The first setting wins outright: with 1 the flag is true whatever the other two hold. With
    // 0, a VALIDAR_COTA_OC of 1 and method "F" still give true, while 1 with another method, or 0
    // with "F", gives false. The flag is assigned on both branches, so no value is left over from
    // the previous company.
    if (utilizaLiberacaoPreco == 1)
        vUtilizaLiberacaoPrecoLote = true;
    else
        vUtilizaLiberacaoPrecoLote = validarCotaOc == 1 && metodo == QStringLiteral("F");
}

void TF_LiberacaoCotaOC::btnDetalheClick() {
    // The grid's double click calls this method directly, without passing through the button, so
    // the disabled state has to be checked here.
    if (!btnDetalhe->isEnabled())
        return;
    auto* detalhe = new TF_LiberacaoCotaOCDetalhe(*this, this);
    F_LiberacaoCotaOCDetalhe = detalhe;
    try {
        detalhe->showModal();
    } catch (...) {
        // The form is on the heap and is released on both paths, since an exception would
        // otherwise leave it alive as a child of this screen. release() queues the destruction
        // instead of deleting at once, so events already pending for the form are handled first.
        detalhe->release();
        throw;
    }
    detalhe->release();
}

void TF_LiberacaoCotaOC::grdPrincipalDBTableView1CustomDrawCell(platform::grid::GridCellDrawArgs& args) {
    // Tests the status of the order rather than the cell being drawn, so the whole row turns gray.
    // Selected rows are left out to keep their white text on the dark selection color.
    if (!args.selected && args.displayText(QStringLiteral("DESC_SITUACAO_OC")) == Cancelada)
        args.textColor = QColor(192, 192, 192);
}
