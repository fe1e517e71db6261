/*
 * Runs a modal search over a statement the caller supplies and returns one column of the chosen
 * row. The caller sets the statement and the options first, then calls Open; showing the dialog
 * runs the query through formShow, and each search binds a new pattern and reopens it. On OK, Open
 * copies the whole row into Results before closing the query, and GetResults reads from that copy.
 * Sorting rewrites the statement's text and puts the old text back when the new one fails.
 */
#include "framework/C_PesquisaGlobal.h"

#include "framework/C_PesquisaGlobalTexto.h"
#include "platform/controls/DBGrid.h"
#include "platform/controls/Panel.h"
#include "platform/controls/PopupMenu.h"
#include "platform/controls/SpeedButton.h"
#include "platform/controls/WaitCursor.h"
#include "platform/core/Exception.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/ui/MessageDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using platform::controls::Align;
using platform::controls::SpeedButton;
using platform::ui::ModalResult;

QPointer<TF_PesquisaGlobal> F_PesquisaGlobal;

TF_PesquisaGlobal::TF_PesquisaGlobal()
    : TF_PesquisaGlobalBase(QStringLiteral("F_PesquisaGlobal"), QSize(426, 336), 76, false) {
    alignedLayout()->setAlign(Panel1, Align::Top, 58);
    auto* area = new QWidget(Panel1);
    Panel1->addAligned(area, Align::Client);
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(6, 4, 6, 4);
    Label1 = new QLabel(QStringLiteral("Modo de Pesquisa:"), area);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont radioFont(QStringLiteral("Times New Roman"));
    radioFont.setItalic(true);
    const auto radio = [&](const char* name, const QString& caption) {
        auto* button = new QRadioButton(caption, area);
        button->setObjectName(QString::fromLatin1(name));
        button->setFont(radioFont);
        return button;
    };
    // The three buttons share one parent, which makes them exclusive in Qt; setWordSearchParam
    // relies on this when it treats "neither of the first two" as the third.
    RadioButton1 = radio("RadioButton1", QStringLiteral("Conteúdo"));
    RadioButton2 = radio("RadioButton2", QStringLiteral("Iniciado por"));
    RadioButton3 = radio("RadioButton3", QStringLiteral("Finalizado por"));
    RadioButton1->setChecked(true);
    Word_Search = new QLineEdit(area);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    B_Pesquisa = new SpeedButton(area, QStringLiteral("B_Pesquisa"));
    B_Pesquisa->setCaption(QStringLiteral("&Pesquisar"));
    B_Pesquisa->setFlat(true);
    B_Pesquisa->setGlyph(platform::controls::Glyph::Search);
    B_Pesquisa->setGlyphAbove(false);
    B_Pesquisa->setFixedSize(90, 24);
    B_Pesquisa->onClick([this] { B_PesquisaClick(); });
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(RadioButton1, 0, 1);
    grid->addWidget(RadioButton2, 0, 2);
    grid->addWidget(RadioButton3, 0, 3);
    grid->addWidget(Word_Search, 1, 0, 1, 3);
    grid->addWidget(B_Pesquisa, 1, 3);

    createGrid();
    DBGrid1->onTitleClick([this](const QString& fieldName) { OrdenaPorColuna(DBGrid1, fieldName); });

    createMenus(
        DBGrid1, QStringLiteral("&Pesquisar"), Panel1, QStringLiteral("&Localizar"),
        [this] { B_PesquisaClick(); }, DBGrid1);
    // Comes last because it belongs to the most-derived constructor: by now the controls and menus
    // that the create handling may touch exist, and virtual calls reach this class's overrides.
    created();
}

void TF_PesquisaGlobal::setSql(const QStringList& lines) {
    Query->close();
    Query->setSql(lines);
}

// Turns the typed text into a LIKE pattern. The entry " 12 " gives %12% for RadioButton1, 12% for
// RadioButton2 and %12 for RadioButton3. An empty entry leaves only wildcards, which match any
// text that is not null.
void TF_PesquisaGlobal::setWordSearchParam() {
    const QString text = pesquisa::maiusculasAscii(Word_Search->text()).trimmed();
    QString pattern;
    if (RadioButton1->isChecked())
        pattern = u'%' + text + u'%';
    else if (RadioButton2->isChecked())
        pattern = text + u'%';
    else
        pattern = u'%' + text;
    Query->paramByName(QStringLiteral("WordSearch")).setAsString(pattern);
}

// The pattern is bound before the query opens, and only when WordSearch is set, because only then
// is the statement expected to hold the parameter. The entry is cleared on each show, so the first
// list is not narrowed by an earlier search; the chosen radio button stays as it was.
void TF_PesquisaGlobal::formShow() {
    Pesquisar1->setEnabled(WordSearch);
    Word_Search->clear();
    if (WordSearch) {
        Panel1->show();
        Word_Search->setFocus();
        setWordSearchParam();
    } else {
        Panel1->hide();
        DBGrid1->setFocus();
    }
    Query->close();
    Query->open();
}

void TF_PesquisaGlobal::B_PesquisaClick() {
    platform::controls::WaitCursor wait;
    setWordSearchParam();
    Query->close();
    Query->open();
}

// Any result but OK returns an invalid QVariant and leaves Results as it was, so GetResults
// belongs to the last OK. The values are read before the close, while the query still has its
// current row.
QVariant TF_PesquisaGlobal::Open() {
    const ModalResult result = showModal();
    QVariant value;
    // OK on an empty result reads the empty row: nulls, so that no earlier pick passes for this one.
    if (result == ModalResult::Ok && Query->isActive()) {
        value = Query->field(ResultField - 1).value();
        Results.clear();
        for (int i = 0; i < Query->fieldCount(); ++i)
            Results << Query->field(i).value();
    }
    Query->close();
    return value;
}

// Counts from 1: with three columns in the row, 1 to 3 are valid and 0 or 4 throws. Before the
// first OK there is no row, so every index throws.
QVariant TF_PesquisaGlobal::GetResults(int index) {
    if (index < 1 || index > Results.size())
        throw platform::Exception("GetResults: no column " + std::to_string(index) + " in the chosen row");
    return Results.at(index - 1);
}

void TF_PesquisaGlobal::OrdenaPorColuna(platform::controls::DBGrid* grid, const QString& fieldName) {
    platform::data::DataSource* source = grid ? grid->dataSource() : nullptr;
    platform::data::Query* query = source ? source->dataSet() : nullptr;
    if (!query)
        return;
    platform::controls::WaitCursor wait;
    // The parameters and their values stay with the query while its text changes.
    const QStringList previous = query->sql();
    query->setSql(pesquisa::ordenaPorColunaTexto(previous, fieldName));
    try {
        query->close();
        query->open();
    } catch (const std::exception&) {
        platform::ui::messageDlg(QStringLiteral("Erro no filtro!"), platform::ui::MessageType::Error,
                                 platform::ui::MessageButtons::Ok);
        // The grid must not be left on a closed query, so the last working text is reopened. The
        // operator has already seen the message, hence Abort instead of the query's own error;
        // should the reopening fail as well, that error leaves the method in its place.
        query->setSql(previous);
        query->close();
        query->open();
        throw platform::Abort();
    }
}
