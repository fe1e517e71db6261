/*
 * Wraps the caller's statement so that conditions and an order can be put into it, and lets the
 * operator search by column, operator and text. Open loads the wrapped statement, sets up the
 * search controls according to the style and hands over to showAndPick for the dialog and the
 * result. While the dialog is open, B_PesquisaClick changes the condition in the same query and
 * runs it again.
 */
#include "framework/C_PesquisaGlobal2.h"

#include "platform/controls/DBGrid.h"
#include "platform/controls/Panel.h"
#include "platform/controls/PopupMenu.h"
#include "platform/controls/SpeedButton.h"
#include "platform/controls/WaitCursor.h"
#include "platform/data/Query.h"

#include <QLineEdit>

using platform::controls::SpeedButton;

QPointer<TF_PesquisaGlobal2> F_PesquisaGlobal2;

TF_PesquisaGlobal2::TF_PesquisaGlobal2()
    : TF_PesquisaGlobalComposta(QStringLiteral("F_PesquisaGlobal2"), QSize(705, 440), 76, false) {
    B_Pesquisa = new SpeedButton(Panel1, QStringLiteral("B_Pesquisa"));
    B_Pesquisa->setCaption(QStringLiteral("&Pesquisar"));
    B_Pesquisa->setFlat(true);
    B_Pesquisa->setGlyph(platform::controls::Glyph::Search);
    B_Pesquisa->setGlyphAbove(false);
    B_Pesquisa->setFixedSize(90, 24);
    B_Pesquisa->onClick([this] { B_PesquisaClick(); });
    // B_Pesquisa is created before this call because the call receives it.
    createSearchControls(pesquisa::operadoresPesquisaGlobal2(), B_Pesquisa);
    createGrid();
    DBGrid1->onTitleClick([this](const QString& fieldName) { sortByColumn(fieldName); });

    // F3 and Esc work anywhere in the dialog, so the commands belong to the dialog itself.
    createMenus(
        this, QStringLiteral("&Pesquisar"), Panel1, QStringLiteral("&Localizar"),
        [this] { B_PesquisaClick(); }, DBGrid1);
    created();
}

QString TF_PesquisaGlobal2::Predicado(const QString& operador, const QString& valor) const {
    return pesquisa::Predicado(operador, valor);
}

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  orvan::pgStyle Style) {
    // The old result is closed before the text changes, and the new one is open before the column
    // list is filled. Only pgWordSearch shows the search controls and enables their menu command;
    // any other style leaves a plain list to pick from.
    Query->close();
    Query->setSql(pesquisa::composedStatement(SQL));
    Query->open();
    const bool withSearch = Style == orvan::pgWordSearch;
    B_Pesquisa->setVisible(withSearch);
    Panel1->setVisible(withSearch);
    Pesquisar1->setEnabled(withSearch);
    if (withSearch)
        fillColumnList(DefaultField, DefaultOperator);

    return showAndPick(ResultField);
}

void TF_PesquisaGlobal2::formShow() {
    // isVisibleTo answers for the moment the dialog is shown, so the test holds even while the
    // dialog itself is still hidden; a hidden Panel1 sends the focus to the grid.
    if (Word_Search->isVisibleTo(this) && Word_Search->isEnabled())
        Word_Search->setFocus();
    else
        DBGrid1->setFocus();
}

void TF_PesquisaGlobal2::B_PesquisaClick() {
    platform::controls::WaitCursor wait;
    applySearchCondition();
    Query->close();
    Query->open();
}
