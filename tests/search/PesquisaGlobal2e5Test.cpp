// The dialogs that wrap the caller's statement: the composed statement, the case modes, the title
// click, the one-row confirmation, the ROWID column, and search values that must stay values.

#include "SearchDatabase.h"

#include "framework/C_PesquisaGlobal2.h"
#include "framework/C_PesquisaGlobal5.h"
#include "platform/controls/DBGrid.h"
#include "platform/controls/Panel.h"
#include "platform/controls/SpeedButton.h"
#include "platform/data/Query.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Drives the two search dialogs as an operator would and checks the statements they compose, the
// rows they list and the value they return. Each test fills a SearchDatabase, registers a handler
// with whenShown and then calls Open, which returns once the handler has closed the dialog by a
// choice or a cancel. The handler has to be registered before each Open and has to end the dialog
// itself. What it sees is kept in locals captured by reference, so that it can be compared after
// Open returns.
const QString Clientes = QStringLiteral("select ID_ENTIDADE, NOME from orvan_ven.entidade");

// Reads the current result in its own order. The column is looked up by name, so the position of
// NOME in the statement does not matter.
QStringList names(platform::data::Query& q) {
    QStringList result;
    for (int i = 0; i < q.recordCount(); ++i)
        result << q.valueAt(i, q.fieldByName(QStringLiteral("NOME")).index()).toString();
    return result;
}

// Sections count from 0, so with Clientes 0 is ID_ENTIDADE and 1 is NOME. The click goes to the
// header's viewport, five pixels inside the section.
void clickTitle(platform::controls::DBGrid* grid, int section) {
    QHeaderView* header = grid->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
}

// Selects the column and operator by their texts, the case mode, and runs the search with the button.
void search(TF_PesquisaGlobalComposta& dialog, QAbstractButton* button, const QString& operador,
            QRadioButton* modo, const QString& text) {
    // In a combo box that cannot be edited, a text missing from the list leaves the old selection,
    // so these texts must match the entries exactly.
    dialog.ComboBox1->setCurrentText(QStringLiteral("NOME"));
    dialog.ComboBox2->setCurrentText(operador);
    modo->setChecked(true);
    dialog.Word_Search->setText(text);
    button->click();
}

TEST(PesquisaGlobal2, SingleStyleEnterAndEsc) {
    SearchDatabase db{{"ANA", "BRUNO", "CARLOS"}};
    Watchdog watchdog;
    TF_PesquisaGlobal2 dialog;
    whenShown([&](QWidget*) {
        EXPECT_TRUE(dialog.Panel1->isHidden());
        EXPECT_FALSE(dialog.Pesquisar1->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), dialog.DBGrid1);
        // Rows count from 0, so this is BRUNO. Open's first number counts from 1 and picks the
        // column returned, here NOME.
        dialog.Query->setCurrentIndex(1);
        QTest::keyClick(dialog.DBGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.Open(Clientes, 2, 1, 1, orvan::pgSingle).toString(), QStringLiteral("BRUNO"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Pesquisa "));
    EXPECT_EQ(dialog.size(), QSize(705, 440));

    // The same dialog is opened a second time. Esc has to give a null value, not the earlier
    // choice.
    whenShown([&](QWidget*) { QTest::keyClick(dialog.DBGrid1, Qt::Key_Escape); });
    EXPECT_TRUE(dialog.Open(Clientes, 2, 1, 1, orvan::pgSingle).isNull());
}

TEST(PesquisaGlobal2, CaseModesAndQuotesInTheSearchText) {
    SearchDatabase db{{"JOÃO PEDRO", "MARIA D'ÁVILA", "JOSÉ"}};
    Watchdog watchdog;
    TF_PesquisaGlobal2 dialog;
    QString upperLine;
    QStringList upper, lower, identico;
    whenShown([&](QWidget*) {
        EXPECT_EQ(dialog.ComboBox1->currentText(), QStringLiteral("NOME")) << "DefaultField";
        EXPECT_EQ(dialog.ComboBox2->currentText(), QStringLiteral("Contendo")) << "DefaultOperator";
        EXPECT_EQ(QApplication::focusWidget(), dialog.Word_Search);
        search(dialog, dialog.B_Pesquisa, QStringLiteral("Contendo"), dialog.RadioMaiuscula,
               QStringLiteral("joão"));
        upperLine = dialog.Query->sql().at(4);
        upper = names(*dialog.Query);
        search(dialog, dialog.B_Pesquisa, QStringLiteral("Contendo"), dialog.RadioMinuscula,
               QStringLiteral("d'ávila"));
        lower = names(*dialog.Query);
        search(dialog, dialog.B_Pesquisa, QStringLiteral("Iniciado"), dialog.RadioIdentico,
               QStringLiteral("JOS"));
        identico = names(*dialog.Query);
        dialog.B_Cancela->click();
    });
    dialog.Open(Clientes, 1, 2, 1, orvan::pgWordSearch);
    // Only a to z change: the typed ã stays, and the server's Upper of the name has Ã.
    EXPECT_EQ(upperLine, QStringLiteral("WHERE Upper(\"NOME\") LIKE '%JOãO%' "));
    EXPECT_TRUE(upper.isEmpty());
    // The text typed here is already in lower case, á included, so nothing is lost in the
    // conversion. Its quote has to arrive as part of the value.
    EXPECT_EQ(lower, QStringList{"MARIA D'ÁVILA"});
    // JOÃO PEDRO shares only the first two letters, so JOS at the start finds one row.
    EXPECT_EQ(identico, QStringList{"JOSÉ"});
}

TEST(PesquisaGlobal2, TheOrderOfATitleClickOutlivesTheSearches) {
    SearchDatabase db{{"CARLOS SILVA", "ANA SILVA", "BRUNO SOUZA", "DANIEL SILVA"}};
    Watchdog watchdog;
    TF_PesquisaGlobal2 dialog;
    QStringList lines, rows, afterSecondClick;
    whenShown([&](QWidget*) {
        // Sorts by NOME before any search has run. Both searches then have to replace the
        // condition and keep this order.
        clickTitle(dialog.DBGrid1, 1);
        search(dialog, dialog.B_Pesquisa, QStringLiteral("Contendo"), dialog.RadioMaiuscula,
               QStringLiteral("sou"));
        search(dialog, dialog.B_Pesquisa, QStringLiteral("Finalizado"), dialog.RadioMaiuscula,
               QStringLiteral("silva"));
        lines = dialog.Query->sql();
        rows = names(*dialog.Query);
        clickTitle(dialog.DBGrid1, 0);
        afterSecondClick = dialog.Query->sql();
        dialog.B_Cancela->click();
    });
    dialog.Open(Clientes, 1, 2, 1, orvan::pgWordSearch);
    // Only the second search is in the condition: nothing of the first is left, and Finalizado
    // puts the % in front alone.
    EXPECT_EQ(lines, (QStringList{"SELECT * FROM (", Clientes, ")", "/* Clausula WHERE */",
                                  "WHERE Upper(\"NOME\") LIKE '%SILVA' ", "/* Clausula ORDER BY */",
                                  "ORDER BY \"NOME\""}));
    // The rows were inserted with CARLOS first, so this order can only come from the ORDER BY.
    EXPECT_EQ(rows, (QStringList{"ANA SILVA", "CARLOS SILVA", "DANIEL SILVA"}));
    EXPECT_EQ(afterSecondClick.mid(0, 6), lines.mid(0, 6)) << "the condition stays";
    EXPECT_EQ(afterSecondClick.last(), QStringLiteral("ORDER BY \"ID_ENTIDADE\""));
}

// Whatever the operator types is compared as one text value: it never ends the literal, comments
// out the rest, adds a statement or names a parameter.
TEST(PesquisaGlobal2, SearchValuesNeverChangeTheStatement) {
    // The values hold quotes, comment marks, statement ends, backslashes and parameter marks. They
    // are all different, so a search with = has to find exactly one row.
    const std::vector<std::string> corpus = {
        "O'BRIEN",
        "'; DELETE FROM orvan_ven.entidade; --",
        "x' OR '1'='1",
        "' or NOME like '%",
        "a -- comentário",
        "b /* nota */ c",
        "/*",
        "*/ d",
        "c; d",
        "e' || 'f",
        "‘aspas’ “curvas” ʼ",
        "back\\slash\\'",
        "\\",
        ":WordSearch",
        "?",
        "quote at end'",
        "''",
    };
    std::vector<std::string> rows = corpus;
    // Contains none of the values above. If it turns up in a result, the typed text has widened
    // the condition, as x' OR '1'='1 would if its quotes ended the literal.
    rows.push_back("SENTINELA");
    SearchDatabase db(rows);
    Watchdog watchdog;
    TF_PesquisaGlobal2 dialog;
    std::vector<QStringList> found;
    std::vector<QStringList> contained;
    whenShown([&](QWidget*) {
        for (const std::string& value : corpus) {
            const QString text = QString::fromStdString(value);
            search(dialog, dialog.B_Pesquisa, QStringLiteral("="), dialog.RadioIdentico, text);
            found.push_back(names(*dialog.Query));
            search(dialog, dialog.B_Pesquisa, QStringLiteral("Contendo"), dialog.RadioIdentico, text);
            contained.push_back(names(*dialog.Query));
        }
        dialog.B_Cancela->click();
    });
    dialog.Open(Clientes, 1, 2, 1, orvan::pgWordSearch);
    // Stops before the loop indexes the lists, which would be empty if the handler never ran.
    ASSERT_EQ(found.size(), corpus.size());
    for (size_t i = 0; i < corpus.size(); ++i) {
        const QString value = QString::fromStdString(corpus[i]);
        EXPECT_EQ(found[i], QStringList{value}) << corpus[i];
        EXPECT_TRUE(contained[i].contains(value)) << corpus[i];
        EXPECT_FALSE(contained[i].contains(QStringLiteral("SENTINELA"))) << corpus[i];
    }

    whenShown([&](QWidget*) { dialog.B_Cancela->click(); });
    dialog.Open(Clientes, 1, 2, 1, orvan::pgSingle);
    // Nothing was deleted along the way: the dialog still lists every row, and the file holds them.
    bool listed = false;
    whenShown([&](QWidget*) {
        // The row count is checked inside the handler, so without this flag a dialog that never
        // appeared would pass unnoticed.
        listed = true;
        EXPECT_EQ(dialog.Query->recordCount(), static_cast<int>(rows.size()));
        dialog.B_Cancela->click();
    });
    dialog.Open(Clientes, 1, 2, 1, orvan::pgSingle);
    EXPECT_TRUE(listed) << "the dialog was not shown";
    // 17 values and the sentinel make 18 rows, counted here in the database and not through the
    // dialog.
    EXPECT_EQ(db.rowCount("ORVAN_VEN__ENTIDADE"), static_cast<int>(rows.size()));
}

// The rows give each outcome of a search: silva finds two, pereira one and ninguém none. The
// database is declared before the dialog, so it is there first and is destroyed last. One dialog
// serves all the openings of a test, which lets the test see what it keeps between them.
class PesquisaGlobal5Test : public testing::Test {
protected:
    SearchDatabase db{{"ANA SILVA", "BRUNO SOUZA", "CARLOS SILVA", "DANIEL PEREIRA"}};
    Watchdog watchdog;
    TF_PesquisaGlobal5 dialog;
};

TEST_F(PesquisaGlobal5Test, OneRowConfirmsAtOnceTwoRowsStay) {
    bool stayed = false;
    QWidget* focusAfterTwo = nullptr;
    int currentAfterTwo = -1;
    whenShown([&](QWidget*) {
        // The operator numbers differ between the dialogs: in PesquisaGlobal2 the number 1
        // selected Contendo.
        EXPECT_EQ(dialog.ComboBox2->currentText(), QStringLiteral("Contendo")) << "3 is Contendo here";
        EXPECT_FALSE(dialog.B_Localiza->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), dialog.Word_Search);
        // Moves to the fourth row, so that finding index 0 afterwards shows the search went back
        // to the first.
        dialog.Query->last();
        typeAndPress(dialog.Word_Search, QStringLiteral("silva"), Qt::Key_Return);
        // Noted here because the dialog is closed by the time Open returns.
        stayed = dialog.isVisible();
        focusAfterTwo = QApplication::focusWidget();
        currentAfterTwo = dialog.Query->currentIndex();
        EXPECT_TRUE(dialog.B_Localiza->isEnabled());
        // Enter in the search box runs a search, so the focus has to leave it before Enter can
        // confirm the current row.
        dialog.ComboBox2->setFocus();
        QTest::keyClick(dialog.ComboBox2, Qt::Key_Return); // in a list, Enter confirms
    });
    EXPECT_EQ(dialog.Open(Clientes, 2, 2, 3, orvan::pgWordSearch, QStringLiteral("NOME")).toString(),
              QStringLiteral("ANA SILVA"));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(focusAfterTwo, dialog.Word_Search) << "the silent stop skips moving to the grid";
    EXPECT_EQ(currentAfterTwo, 0);

    whenShown([&](QWidget*) {
        EXPECT_EQ(dialog.Word_Search->selectedText(), QStringLiteral("silva")) << "kept and selected";
        // Nothing is pressed after this Enter, so Open returns 4, the id of the fourth row, only
        // because a single match confirms itself.
        typeAndPress(dialog.Word_Search, QStringLiteral("pereira"), Qt::Key_Return);
    });
    EXPECT_EQ(dialog.Open(Clientes, 1, 2, 3, orvan::pgWordSearch, QString()).toInt(), 4);

    whenShown([&](QWidget*) {
        typeAndPress(dialog.Word_Search, QStringLiteral("ninguém"), Qt::Key_Return);
        EXPECT_EQ(dialog.Query->recordCount(), 0);
        EXPECT_EQ(QApplication::focusWidget(), dialog.DBGrid1) << "no row: the command goes on to the grid";
        QTest::keyClick(dialog.DBGrid1, Qt::Key_Escape);
    });
    // With no match there is nothing to confirm. The dialog stays open until Esc, and the result
    // is null.
    EXPECT_TRUE(dialog.Open(Clientes, 1, 2, 3, orvan::pgWordSearch, QString()).isNull());
}

TEST_F(PesquisaGlobal5Test, RowIdIsHiddenNotOfferedAndReturned) {
    QStringList offered;
    int gridColumns = -1;
    QVariant rowIdOfBruno;
    whenShown([&](QWidget*) {
        for (int i = 0; i < dialog.ComboBox1->count(); ++i)
            offered << dialog.ComboBox1->itemText(i);
        EXPECT_EQ(dialog.ComboBox1->currentText(), QStringLiteral("NOME"));
        gridColumns = dialog.DBGrid1->fieldColumnCount();
        // Reads the second row's rowid straight from the query, where it is still field 0 although
        // neither the grid nor the list shows it.
        dialog.Query->setCurrentIndex(1);
        rowIdOfBruno = dialog.Query->field(0).value();
        const QPoint cell = dialog.DBGrid1->visualRect(dialog.DBGrid1->model()->index(1, 0)).center();
        // A Qt item view accepts a double click only on the cell pressed just before, so a plain
        // click comes first.
        QTest::mouseClick(dialog.DBGrid1->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(dialog.DBGrid1->viewport(), Qt::LeftButton, {}, cell);
    });
    const QVariant chosen =
        dialog.Open(QStringLiteral("select rowid, NOME from orvan_ven.entidade order by NOME"), 1, 2, 1,
                    orvan::pgWordSearch, QString());
    EXPECT_EQ(offered, QStringList{"NOME"});
    EXPECT_EQ(gridColumns, 1);
    // Without this check, two null values would pass the comparison below.
    EXPECT_FALSE(rowIdOfBruno.isNull());
    EXPECT_EQ(chosen, rowIdOfBruno);
}

} // namespace
