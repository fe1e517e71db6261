/*
 * Runs a column search over the caller's wrapped statement, and accepts the row without a further
 * click when a search leaves exactly one. Open prepares the statement, its starting order and the
 * controls, then showAndPick runs the dialog. B_LocalizaClick applies the condition, reopens the
 * query and lets confirmaSeUnicaLinha decide between confirming and staying open. The ROWID column
 * stays in the result for the caller but is kept out of the grid and the column list.
 */
#include "framework/C_PesquisaGlobal5.h"

#include "platform/controls/DBGrid.h"
#include "platform/controls/Panel.h"
#include "platform/controls/PopupMenu.h"
#include "platform/controls/SpeedButton.h"
#include "platform/controls/ToolBar.h"
#include "platform/controls/WaitCursor.h"
#include "platform/core/Exception.h"
#include "platform/data/Query.h"

#include <QComboBox>
#include <QLineEdit>

QPointer<TF_PesquisaGlobal5> F_PesquisaGlobal5;

namespace {
const QString RowId = QStringLiteral("ROWID");
}

// Steps once past the first row to tell the cases apart. No rows: it returns normally and nothing
// is confirmed. One row: next() reaches the end, so confirm runs. Two or more: it goes back to the
// first row and throws Abort, so a caller's code after this call does not run.
void confirmaSeUnicaLinha(platform::data::Query& query, const std::function<void()>& confirm) {
    if (query.recordCount() == 0)
        return;
    query.first();
    query.next();
    if (query.eof()) {
        confirm();
        return;
    }
    query.first();
    throw platform::Abort();
}

TF_PesquisaGlobal5::TF_PesquisaGlobal5()
    : TF_PesquisaGlobalComposta(QStringLiteral("F_PesquisaGlobal5"), QSize(540, 438), 65, true) {
    B_Localiza = addButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                           QStringLiteral("Localiza um registro"), [this] { B_LocalizaClick(); });
    B_Localiza->setGlyph(platform::controls::Glyph::Search);
    B_Localiza->setEnabled(false);
    createSearchControls(pesquisa::operadoresPesquisaGlobal5());
    connect(Word_Search, &QLineEdit::textChanged, this,
            [this](const QString& text) { B_Localiza->setEnabled(!text.isEmpty()); });
    createGrid();
    DBGrid1->setFieldHidden(RowId, true);
    DBGrid1->onTitleClick([this](const QString& fieldName) { sortByColumn(fieldName); });

    // F3 and Esc work anywhere in the dialog; Enter confirms except in Word_Search, whose own menu
    // searches.
    createMenus(
        this, QStringLiteral("&Localizar"), Word_Search, QStringLiteral("Localizar"),
        [this] { B_LocalizaClick(); }, DBGrid1);
    created();
}

QString TF_PesquisaGlobal5::Predicado(const QString& operador, const QString& valor) const {
    return pesquisa::Predicado(operador, valor);
}

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  orvan::pgStyle Style, const QString& OrderField) {
    Query->close();
    const QString order = OrderField.isEmpty()
                              ? QString()
                              : QStringLiteral("ORDER BY ") + pesquisa::nomeEntreAspas(OrderField.trimmed());
    Query->setSql(pesquisa::composedStatement(SQL, order));
    Query->open();
    // Kept in a member because formShow, which has no access to Style, needs it to choose the
    // focus.
    m_withSearch = Style == orvan::pgWordSearch;
    B_Localiza->setVisible(m_withSearch);
    Panel1->setVisible(m_withSearch);
    Pesquisar1->setEnabled(m_withSearch);
    if (m_withSearch) {
        fillColumnList(DefaultField, DefaultOperator);
        // ROWID identifies the row for the caller; nobody searches by it.
        const int rowId = ComboBox1->findText(RowId, Qt::MatchFixedString);
        if (rowId >= 0) {
            // Removing an entry shifts those after it, so the choice is kept by its text: with
            // ROWID at 0 and the default at 2, the default is found again at 1. If ROWID was
            // itself the default, findText gives -1 and no column is selected. DefaultField
            // therefore still counts ROWID.
            const QString chosen = ComboBox1->currentText();
            ComboBox1->removeItem(rowId);
            ComboBox1->setCurrentIndex(ComboBox1->findText(chosen, Qt::MatchExactly));
        }
    }

    return showAndPick(ResultField);
}

void TF_PesquisaGlobal5::formShow() {
    if (m_withSearch) {
        Word_Search->setFocus();
        selectAllOnceFocused(Word_Search);
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal5::B_LocalizaClick() {
    {
        platform::controls::WaitCursor wait;
        applySearchCondition();
        Query->close();
        Query->open();
    }
    confirmaSeUnicaLinha(*Query, [this] { confirm(); });
}
