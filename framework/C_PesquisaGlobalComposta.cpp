/*
 * Turns the search controls into edits of the statement held by Query. createSearchControls has to
 * run first, since the other methods use its widgets; fillColumnList then loads the column names.
 * applySearchCondition and sortByColumn both take a copy of the lines, change the part around one
 * marker and put the copy back. Only sortByColumn also reopens the query.
 */
#include "framework/C_PesquisaGlobalComposta.h"

#include "platform/controls/Panel.h"
#include "platform/controls/WaitCursor.h"
#include "platform/data/Query.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

using platform::controls::Align;

void TF_PesquisaGlobalComposta::createSearchControls(const QStringList& operators, QWidget* searchButton) {
    alignedLayout()->setAlign(Panel1, Align::Top, 58);
    auto* area = new QWidget(Panel1);
    Panel1->addAligned(area, Align::Client);
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(2);
    ComboBox1 = new QComboBox(area);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false); // a list that accepts only its items
    ComboBox1->setMinimumWidth(150);
    // The width follows the minimum contents length instead of the longest column name, so long
    // names cannot stretch the fixed-size dialog.
    ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBox2 = new QComboBox(area);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setEditable(false);
    ComboBox2->addItems(operators);
    Word_Search = new QLineEdit(area);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    // All three radio buttons share the parent area, which makes Qt treat them as one exclusive
    // group.
    const auto radio = [area](const char* name, const QString& caption) {
        auto* button = new QRadioButton(caption, area);
        button->setObjectName(QString::fromLatin1(name));
        return button;
    };
    RadioMaiuscula = radio("RadioMaiuscula", QStringLiteral("&Maiúsculas"));
    RadioMinuscula = radio("RadioMinuscula", QStringLiteral("Mi&núsculas"));
    RadioIdentico = radio("RadioIdentico", QStringLiteral("&Idêntico"));
    RadioMaiuscula->setChecked(true);

    grid->addWidget(ComboBox1, 0, 0);
    grid->addWidget(ComboBox2, 0, 1);
    // The grid has five columns. With a search button the text takes columns 2 and 3 and the
    // button column 4; without one the text takes 2 to 4.
    grid->addWidget(Word_Search, 0, 2, 1, searchButton ? 2 : 3);
    if (searchButton) {
        searchButton->setParent(area);
        grid->addWidget(searchButton, 0, 4);
    }
    auto* modes = new QHBoxLayout;
    modes->addWidget(RadioMaiuscula);
    modes->addWidget(RadioMinuscula);
    modes->addWidget(RadioIdentico);
    modes->addStretch();
    grid->addLayout(modes, 1, 0, 1, 5);
    grid->setColumnStretch(2, 1);
}

// An operator position outside the list selects nothing: with nine operators, 3 gives index 2,
// while 0 and 10 give -1.
void TF_PesquisaGlobalComposta::fillColumnList(int defaultField, int defaultOperator) {
    ComboBox1->clear();
    ComboBox1->addItems(Query->fieldNames());
    selectColumn(defaultField);
    ComboBox2->setCurrentIndex(
        defaultOperator >= 1 && defaultOperator <= ComboBox2->count() ? defaultOperator - 1 : -1);
}

void TF_PesquisaGlobalComposta::selectColumn(int position) {
    ComboBox1->setCurrentIndex(position >= 1 && position <= ComboBox1->count() ? position - 1 : -1);
}

// Idêntico is also the answer when no radio button is checked.
pesquisa::ModoCaixa TF_PesquisaGlobalComposta::modoCaixa() const {
    if (RadioMaiuscula->isChecked())
        return pesquisa::ModoCaixa::Maiusculas;
    if (RadioMinuscula->isChecked())
        return pesquisa::ModoCaixa::Minusculas;
    return pesquisa::ModoCaixa::Identico;
}

// With no operator selected the empty text makes Predicado throw before setSql, so the query keeps
// its old statement. The caller must open the query again to see the new condition's rows.
void TF_PesquisaGlobalComposta::applySearchCondition() {
    QStringList lines = Query->sql();
    pesquisa::replaceCondition(lines,
                               pesquisa::searchCondition(ComboBox1->currentText(), ComboBox2->currentText(),
                                                         Word_Search->text(), modoCaixa()));
    Query->setSql(lines);
}

void TF_PesquisaGlobalComposta::selectAllOnceFocused(QLineEdit* edit) {
    edit->selectAll();
    // The zero timer runs after the events already waiting. The edit is its context object, so
    // nothing happens if the edit is gone by then.
    QTimer::singleShot(0, edit, &QLineEdit::selectAll);
}

// The wait cursor object lives to the end of the method, so it covers the reopening, where the
// database does its work.
void TF_PesquisaGlobalComposta::sortByColumn(const QString& fieldName) {
    platform::controls::WaitCursor wait;
    QStringList lines = Query->sql();
    pesquisa::replaceOrder(lines, fieldName);
    Query->setSql(lines);
    Query->close();
    Query->open();
}
