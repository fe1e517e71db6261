/*
 * Lets the operator search the caller's statement and pick one row, or tick several, with an
 * optional filter on an active flag. The caller's settings live in parametrosPesquisa_ for a
 * single Open, which opens the statement, binds its columns to a fixed set of grid columns, shows
 * the dialog, collects the result as texts and resets the settings. Each search rebuilds the
 * statement from those settings before adding conditions, so nothing carries over from the search
 * before. Ticks are stored in the SEL field of the rows themselves, where the selection buttons
 * write them and resultList reads them.
 */
#include "framework/C_PesquisaGlobal5Report.h"

#include "framework/C_PesquisaGlobal5.h"
#include "platform/controls/Panel.h"
#include "platform/controls/PopupMenu.h"
#include "platform/controls/SpeedButton.h"
#include "platform/controls/WaitCursor.h"
#include "platform/core/Exception.h"
#include "platform/data/Query.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridTableView.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>

using platform::controls::Align;
using platform::controls::Glyph;
using platform::controls::Panel;
using platform::controls::SpeedButton;
using platform::grid::ColumnEditor;
using platform::grid::GridColumn;
using platform::ui::ModalResult;

QPointer<TF_PesquisaGlobal5Report> F_PesquisaGlobal5Report;

namespace {
const QString Sel = QStringLiteral("SEL");
}

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report()
    : TF_PesquisaGlobalComposta(QStringLiteral("F_PesquisaGlobal5Report"), QSize(526, 380), 65, true) {
    B_Localiza = addButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                           QStringLiteral("Localiza um registro"), [this] { B_LocalizaClick(); });
    B_Localiza->setGlyph(Glyph::Search);
    B_Localiza->setEnabled(false);
    createSearchControls(pesquisa::operadoresPesquisaGlobal5());
    connect(Word_Search, &QLineEdit::textChanged, this,
            [this](const QString& text) { B_Localiza->setEnabled(!text.isEmpty()); });

    pnlAtivo = new Panel(this, QStringLiteral("pnlAtivo"));
    alignedLayout()->addAligned(pnlAtivo, Align::Top, 24);
    auto* ativo = new QWidget(pnlAtivo);
    pnlAtivo->addAligned(ativo, Align::Client);
    auto* ativoRow = new QHBoxLayout(ativo);
    ativoRow->setContentsMargins(8, 0, 8, 0);
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"), ativo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    chkAtivos->setChecked(true);
    chkInativos = new QCheckBox(QStringLiteral("Inativos"), ativo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    ativoRow->addWidget(chkAtivos);
    ativoRow->addWidget(chkInativos);
    ativoRow->addStretch();
    // The signal is clicked, not toggled, so the setChecked calls in formShow do not start a
    // search of their own. The guard is needed because the search can throw, Abort included, and
    // an exception must not travel through Qt's signal delivery.
    for (QCheckBox* box : {chkAtivos, chkInativos})
        connect(box, &QCheckBox::clicked, this,
                [this] { platform::ui::Application::instance().guard(this, [this] { B_LocalizaClick(); }); });

    pnlMultiplasSelecao = new Panel(this, QStringLiteral("pnlMultiplasSelecao"));
    alignedLayout()->addAligned(pnlMultiplasSelecao, Align::Bottom, 30);
    auto* selecao = new QWidget(pnlMultiplasSelecao);
    pnlMultiplasSelecao->addAligned(selecao, Align::Client);
    auto* selecaoRow = new QHBoxLayout(selecao);
    selecaoRow->setContentsMargins(4, 2, 4, 2);
    const auto selectionButton = [&](const char* name, const QString& hint, Glyph glyph,
                                     std::function<void()> handler) {
        auto* button = new SpeedButton(selecao, QString::fromLatin1(name));
        button->setHint(hint);
        button->setFlat(true);
        button->setGlyph(glyph);
        button->setFixedSize(26, 26);
        button->onClick(std::move(handler));
        selecaoRow->addWidget(button);
        return button;
    };
    b_SelecionarTodos = selectionButton("b_SelecionarTodos", QStringLiteral("Selecionar Todos"),
                                        Glyph::SelectAll, [this] { b_SelecionarTodosClick(); });
    b_DesmarcarTodos = selectionButton("b_DesmarcarTodos", QStringLiteral("Desmarcar Todos"), Glyph::ClearAll,
                                       [this] { b_DesmarcarTodosClick(); });
    b_InverterSelecao = selectionButton("b_InverterSelecao", QStringLiteral("Inverter Seleção"),
                                        Glyph::InvertSelection, [this] { b_InverterSelecaoClick(); });
    selecaoRow->addStretch();

    cxGrid1 = new platform::grid::Grid(this, QStringLiteral("cxGrid1"));
    alignedLayout()->addAligned(cxGrid1, Align::Client);
    cxGrid1DBTableView1 = cxGrid1->addTableView(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setDataSource(DataSource1);
    cxGrid1DBTableView1->setGroupByBoxVisible(false);
    grdColunSelecionado = cxGrid1DBTableView1->createColumn(QString());
    grdColunSelecionado->setObjectName(QStringLiteral("grdColunSelecionado"));
    grdColunSelecionado->setEditor(ColumnEditor::checkBox(1, 0));
    grdColunSelecionado->setWidth(41);
    // Slot 0 is the tick column and slots 1 to DataSlots hold data; bindColumns fills them by
    // index. The object names run one ahead of the slots, so slot 1 is Column2.
    m_slots[0] = grdColunSelecionado;
    for (int slot = 1; slot <= DataSlots; ++slot) {
        GridColumn* column = cxGrid1DBTableView1->createColumn(QString());
        column->setObjectName(QStringLiteral("cxGrid1DBTableView1Column%1").arg(slot + 1));
        column->setEditable(false);
        m_slots[static_cast<size_t>(slot)] = column;
    }
    m_slots[1]->setMinWidth(50);
    // Stays hidden and exists so that the flag's value is at hand in the grid for the colouring of
    // each row, whether or not the flag also has a data column.
    grdAtivo = cxGrid1DBTableView1->createColumn(QString());
    grdAtivo->setObjectName(QStringLiteral("grdAtivo"));
    grdAtivo->setVisible(false);
    grdAtivo->setEditable(false);
    cxGrid1DBTableView1->onCustomDrawCell(
        [this](platform::grid::GridCellDrawArgs& args) { cxGrid1DBTableView1CustomDrawCell(args); });
    cxGrid1DBTableView1->onDblClick([this] { cxGrid1DBTableView1DblClick(); });

    // F3 and Esc anywhere; Enter confirms anywhere but in Word_Search, whose own menu searches.
    createMenus(
        this, QStringLiteral("&Localizar"), Word_Search, QStringLiteral("Localizar"),
        [this] { B_LocalizaClick(); }, cxGrid1DBTableView1);
    LimpaParametros();
    created();
}

QString TF_PesquisaGlobal5Report::Predicado(const QString& operador, const QString& valor) const {
    return pesquisa::Predicado(operador, valor);
}

// Replaces the whole structure, so a setting left out by the next caller has its default and not
// the value of the call before.
void TF_PesquisaGlobal5Report::LimpaParametros() {
    parametrosPesquisa_ = orvan::TParametrosPesquisa();
}

// Puts the caller's statement in parentheses under the alias T and adds fresh marker lines for the
// condition and the order. Anything an earlier search wrote into the text is dropped, which is why
// B_LocalizaClick starts here and can append its line without piling up old ones.
void TF_PesquisaGlobal5Report::AbreConsultaBase() {
    Query->close();
    Query->setSql({QStringLiteral("SELECT T.*  FROM ("), parametrosPesquisa_.Sql, QStringLiteral(") T "),
                   pesquisa::MarcadorWhere, pesquisa::MarcadorOrderBy});
    Query->open();
}

// Returns a list after OK and nullopt after any other way of closing. A failure before the result
// is being read also gives nullopt; a failure while it is being read gives the entries collected
// so far. In both cases the error is shown here and does not reach the caller.
std::optional<QStringList> TF_PesquisaGlobal5Report::Open() {
    QStringList collected;
    bool building = false;
    try {
        orvan::TParametrosPesquisa& p = parametrosPesquisa_;
        m_multiSelect = p.utilizaMultiplasSelecao;
        pnlMultiplasSelecao->setVisible(m_multiSelect);
        grdColunSelecionado->setVisible(m_multiSelect);

        // Comes before the column work because findField and bindColumns need the columns of an
        // open result.
        AbreConsultaBase();
        // The active flag is used only when the result really has the column: a statement that
        // merely mentions ATIVO somewhere (a table, another column) must still search.
        if (p.nomeCampoAtivo.isEmpty() && Query->findField(QStringLiteral("ATIVO")) != nullptr)
            p.nomeCampoAtivo = QStringLiteral("ATIVO");
        // The panel's visibility doubles as the sign that there is an active flag: both the search
        // and the cell colouring test it.
        pnlAtivo->setVisible(!p.nomeCampoAtivo.isEmpty());
        grdAtivo->setFieldName(p.nomeCampoAtivo);
        B_Localiza->show();
        Panel1->show();
        Pesquisar1->setEnabled(true);

        bindColumns();
        selectColumn(p.DefaultField.toInt());
        // DefaultOperator counts from 1 and the list from 0, so 3 selects index 2. Zero, text that
        // is not a number, or a value beyond the list gives -1, which leaves no operator selected.
        ComboBox2->setCurrentIndex(p.DefaultOperator.toInt() >= 1 &&
                                           p.DefaultOperator.toInt() <= ComboBox2->count()
                                       ? p.DefaultOperator.toInt() - 1
                                       : -1);

        std::optional<QStringList> result;
        if (showModal() == ModalResult::Ok) {
            building = true;
            // Read before the reset and the close below: resultList needs ResultField from the
            // settings and the rows of the open query.
            result = resultList(collected);
        }
        // Every call starts from the defaults, whatever way the dialog closed.
        LimpaParametros();
        Query->close();
        return result;
    } catch (...) {
        // The caller cannot tell a failure from a cancel by the result, so the operator hears of it.
        LimpaParametros();
        Query->close();
        platform::ui::Application::instance().handleCurrentException(this);
        if (building)
            return collected;
        return std::nullopt;
    }
}

// Gives each column of the result a grid slot and an entry in the search list, then takes the flag
// and SEL out of that list. The removals wait until after the loop so that list positions and
// statement positions agree while the slots are filled.
void TF_PesquisaGlobal5Report::bindColumns() {
    const orvan::TParametrosPesquisa& p = parametrosPesquisa_;
    const QStringList names = Query->fieldNames();
    ComboBox1->clear();
    ComboBox1->addItems(names);
    int activeEntry = -1;
    int selEntry = -1;
    for (int i = 0; i < names.size(); ++i) {
        // With several selections the first column goes to slot 0, the tick column, so the
        // statement must begin with SEL. Otherwise the first column goes to slot 1 and slot 0
        // stays hidden.
        const int slot = m_multiSelect ? i : i + 1;
        const bool isActive =
            names.at(i).toUpper() == p.nomeCampoAtivo.toUpper() && !p.nomeCampoAtivo.isEmpty();
        if (isActive)
            activeEntry = i;
        if (m_multiSelect && names.at(i).toUpper() == Sel)
            selEntry = i;
        // A column without a slot cannot be shown, so the call fails instead of leaving it out.
        // The active flag is exempt because grdAtivo carries it.
        if (slot > DataSlots) {
            if (isActive)
                continue; // the flag has its own hidden column
            throw platform::Exception(
                "TF_PesquisaGlobal5Report: the statement has more columns than the grid's " +
                std::to_string(DataSlots) + " data columns");
        }
        m_slots[static_cast<size_t>(slot)]->setFieldName(names.at(i));
        m_slots[static_cast<size_t>(slot)]->setCaption(names.at(i));
    }
    if (activeEntry >= 0)
        ComboBox1->removeItem(activeEntry);
    // The count no longer includes the flag. For a single pick with three data columns and the
    // flag last, it is 3, the limit is 4 and slots 1 to 3 show. With SEL in front the count is 4,
    // the limit is again 4 and the same slots show. Slots past the limit are hidden, including
    // those bound by an earlier call with more columns.
    const int shownUpTo = m_multiSelect ? ComboBox1->count() : ComboBox1->count() + 1;
    for (int slot = 1; slot <= DataSlots; ++slot)
        m_slots[static_cast<size_t>(slot)]->setVisible(slot < shownUpTo);
    if (m_multiSelect)
        grdColunSelecionado->setCaption(QString());
    // Up to three entries are stretched to the grid's width; more get their best width instead. In
    // multiple selection SEL still counts here, so two data columns make three entries.
    if (ComboBox1->count() > 3) {
        cxGrid1DBTableView1->setColumnAutoWidth(false);
        cxGrid1DBTableView1->applyBestFit();
    } else {
        cxGrid1DBTableView1->setColumnAutoWidth(true);
    }
    // Removed last, because the counts above include SEL. It is looked up by text since removing
    // the flag may have shifted its position.
    if (selEntry >= 0)
        ComboBox1->removeItem(ComboBox1->findText(names.at(selEntry), Qt::MatchExactly));
}

// The list has one of three shapes: every column of the current row for a single pick, every
// column of the only row when a multiple selection has just one, or the ResultField value of each
// ticked row. The entries go into the caller's list one by one, so that Open still has them if a
// later read throws.
QStringList TF_PesquisaGlobal5Report::resultList(QStringList& collected) {
    const auto addRow = [&] {
        for (int i = 0; i < Query->fieldCount(); ++i)
            collected << Query->field(i).asString();
    };
    if (m_multiSelect) {
        if (Query->recordCount() == 0)
            return collected; // no row, so none ticked
        Query->first();
        // A lone row counts as chosen whether ticked or not, since a search that finds just one
        // row confirms before the operator can tick it. All its columns are returned, SEL among
        // them.
        if (Query->recordCount() == 1) {
            addRow();
        } else {
            const int sel = selField();
            // Used as a field index from 0 without subtracting 1: with SEL in field 0, a
            // ResultField of 1 is the first data column.
            const int column = parametrosPesquisa_.ResultField.toInt();
            for (Query->first(); !Query->eof(); Query->next())
                if (Query->field(sel).asInteger() == 1)
                    collected << Query->field(column).asString();
        }
    } else {
        // The current row even when the result is empty: one empty text per column, as the caller
        // counts on one entry per column.
        addRow();
    }
    return collected;
}

int TF_PesquisaGlobal5Report::selField() const {
    return Query->fieldByName(Sel).index();
}

// The boxes are reset before the search, so each opening starts with the active rows only, when
// there is a flag. The search runs at once, so a statement that yields a single row is confirmed
// without any action by the operator.
void TF_PesquisaGlobal5Report::formShow() {
    Word_Search->setFocus();
    selectAllOnceFocused(Word_Search);
    chkInativos->setChecked(false);
    chkAtivos->setChecked(true);
    B_LocalizaClick();
}

void TF_PesquisaGlobal5Report::B_LocalizaClick() {
    // isHidden tells whether the panel itself was hidden, where isVisible would also be false
    // while the dialog is not yet on the screen, as can be the case when formShow runs the first
    // search.
    const bool activeFilter = !pnlAtivo->isHidden();
    if (activeFilter && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        platform::ui::messageDlg(QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"),
                                 platform::ui::MessageType::Information, platform::ui::MessageButtons::Ok);
        return;
    }
    {
        AbreConsultaBase();
        platform::controls::WaitCursor wait;
        applySearchCondition();
        if (activeFilter) {
            QString line;
            if (chkAtivos->isChecked() && !chkInativos->isChecked())
                line = QStringLiteral("AND ") + parametrosPesquisa_.nomeCampoAtivo + QStringLiteral(" = 1");
            else if (chkInativos->isChecked() && !chkAtivos->isChecked())
                line = QStringLiteral("AND ") + parametrosPesquisa_.nomeCampoAtivo + QStringLiteral(" = 0");
            // The line goes at the very end and begins with AND, so the text before it must
            // already have a WHERE and no ORDER BY in effect. With only chkAtivos ticked and a
            // flag called ATIVO it reads AND ATIVO = 1; with both boxes ticked it is empty and
            // filters nothing.
            Query->sql() << line;
        }
        Query->close();
        Query->open();
    }
    confirmaSeUnicaLinha(*Query, [this] { confirm(); });
}

// Passes the current SEL value of each row through tick and posts what comes back. The three
// selection buttons differ only in the function they hand over. An empty result is left alone.
void TF_PesquisaGlobal5Report::setSelection(const std::function<int(int current)>& tick) {
    if (!Query->isActive())
        Query->open();
    if (Query->recordCount() == 0)
        return;
    platform::grid::GridDataController& rows = cxGrid1DBTableView1->dataController();
    // Rows are reached through the grid, so collapsed groups are opened first to bring their rows
    // into the count; the group headings themselves have no record and are skipped.
    rows.expandAll();
    const int current = Query->currentIndex();
    const int sel = selField();
    for (int row = 0; row < rows.rowCount(); ++row) {
        if (rows.isGroupRow(row))
            continue;
        Query->setCurrentIndex(rows.recordOf(row));
        Query->edit();
        Query->field(sel).setValue(tick(Query->field(sel).asInteger()));
        Query->post();
    }
    // The loop moves the query's current row along with it, so the operator's row is put back at
    // the end.
    Query->setCurrentIndex(current);
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick() {
    setSelection([](int) { return 1; });
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick() {
    setSelection([](int) { return 0; });
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick() {
    // Anything other than 0 counts as ticked and becomes 0.
    setSelection([](int current) { return current == 0 ? 1 : 0; });
}

// The selected colours come first, so a selected inactive row is white on blue and not red.
// Otherwise, when there is a flag, any text but "1" is drawn red, an empty one included.
void TF_PesquisaGlobal5Report::cxGrid1DBTableView1CustomDrawCell(platform::grid::GridCellDrawArgs& args) {
    if (args.selected) {
        args.textColor = QColor(Qt::white);
        args.background = QColor(10, 36, 106);
    } else if (!pnlAtivo->isHidden() &&
               args.displayText(parametrosPesquisa_.nomeCampoAtivo) != QStringLiteral("1")) {
        args.textColor = QColor(Qt::red);
    } else {
        args.textColor = QColor(Qt::black);
    }
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick() {
    if (!Query->isActive() || Query->recordCount() == 0)
        return;
    // The row is ticked and posted before OK, because resultList looks only at ticked rows when
    // there are several. Rows ticked earlier stay ticked and are returned together with this one.
    if (m_multiSelect) {
        Query->edit();
        Query->field(selField()).setValue(1);
        Query->post();
    }
    B_OKClick();
}
