// The oldest search dialog: the caller's own statement with :WordSearch, the search modes and the
// title click that toggles the order.

#include "SearchDatabase.h"

#include "framework/C_PesquisaGlobal.h"
#include "platform/controls/DBGrid.h"
#include "platform/controls/Panel.h"
#include "platform/controls/SpeedButton.h"
#include "platform/data/Query.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// The ids follow the order of the names: JOSE SILVA is 1 and BRUNO SILVA is 4. The database is
// declared before the dialog, so it is destroyed after it.
class PesquisaGlobalTest : public testing::Test {
protected:
    SearchDatabase db{{"JOSE SILVA", "ANA SILVEIRA", "PEDRO SOUZA", "BRUNO SILVA"}};
    Watchdog watchdog;
    TF_PesquisaGlobal dialog;

    // Gives the names in the order the query holds them, which lets a case check filter and order
    // at once. The query must be open, so call it while the dialog is showing.
    QStringList names() {
        QStringList result;
        platform::data::Query& q = *dialog.Query;
        for (int i = 0; i < q.recordCount(); ++i)
            result << q.valueAt(i, q.fieldByName(QStringLiteral("NOME")).index()).toString();
        return result;
    }

    // Clicks just inside the left edge of the title, at half its height. The click goes to the
    // header's viewport, which is the widget that receives the mouse, and the field's index serves
    // as the section number.
    void clickTitle(const QString& fieldName) {
        QHeaderView* header = dialog.DBGrid1->horizontalHeader();
        const int section = dialog.Query->fieldByName(fieldName).index();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
    }
};

TEST_F(PesquisaGlobalTest, SearchModesThenEnterInTheGridChoosesTheRow) {
    dialog.setSql({QStringLiteral("select ID_ENTIDADE, NOME from orvan_ven.entidade"),
                   QStringLiteral("where NOME like :WordSearch order by ID_ENTIDADE")});
    // Result fields count from 1 here, so 1 is ID_ENTIDADE and GetResults(2) is NOME.
    dialog.ResultField = 1;
    dialog.WordSearch = true;
    QStringList contendo, iniciado, finalizado;
    whenShown([&](QWidget*) {
        EXPECT_EQ(names().size(), 4) << "the empty search shows every row";
        EXPECT_EQ(QApplication::focusWidget(), dialog.Word_Search);
        // The spaces around the text must be dropped: with them kept, no name would match. Lower
        // case finds the upper-case names, and PEDRO SOUZA is the one row left out.
        dialog.Word_Search->setText(QStringLiteral(" silv "));
        dialog.B_Pesquisa->click();
        contendo = names();
        // The second button matches the start of the name, so "ana" finds a single row.
        dialog.RadioButton2->setChecked(true);
        typeAndPress(dialog.Word_Search, QStringLiteral("ana"), Qt::Key_Return); // search, then the grid
        iniciado = names();
        EXPECT_EQ(QApplication::focusWidget(), dialog.DBGrid1);
        // The third button matches the end of the name. ANA SILVEIRA contains "silv" but does not
        // end in "silva", and F3 runs the search from the grid.
        dialog.RadioButton3->setChecked(true);
        dialog.Word_Search->setText(QStringLiteral("silva"));
        dialog.DBGrid1->setFocus();
        QTest::keyClick(dialog.DBGrid1, Qt::Key_F3);
        finalizado = names();
        // The last row of this result is BRUNO SILVA, so Enter must return id 4.
        dialog.Query->last();
        QTest::keyClick(dialog.DBGrid1, Qt::Key_Return);
    });
    const QVariant chosen = dialog.Open();
    EXPECT_EQ(contendo, (QStringList{"JOSE SILVA", "ANA SILVEIRA", "BRUNO SILVA"}));
    EXPECT_EQ(iniciado, QStringList{"ANA SILVEIRA"});
    EXPECT_EQ(finalizado, (QStringList{"JOSE SILVA", "BRUNO SILVA"}));
    EXPECT_EQ(chosen.toInt(), 4);
    EXPECT_EQ(dialog.GetResults(2).toString(), QStringLiteral("BRUNO SILVA"));
    // Open closes the query when it ends, which is why the names are copied inside the action.
    EXPECT_FALSE(dialog.Query->isActive());

    // The second showing is cancelled. Open answers null, while GetResults still gives the row
    // picked before.
    whenShown([&](QWidget*) {
        dialog.DBGrid1->setFocus();
        QTest::keyClick(dialog.DBGrid1, Qt::Key_Escape);
    });
    EXPECT_TRUE(dialog.Open().isNull());
    EXPECT_EQ(dialog.GetResults(2).toString(), QStringLiteral("BRUNO SILVA")) << "a cancel keeps the results";
    EXPECT_TRUE(dialog.Word_Search->text().isEmpty()) << "every showing starts with an empty search";
}

TEST_F(PesquisaGlobalTest, OkOnAnEmptyResultGivesNullsInPlaceOfTheEarlierPick) {
    dialog.setSql({QStringLiteral("select ID_ENTIDADE, NOME from orvan_ven.entidade"),
                   QStringLiteral("where NOME like :WordSearch order by ID_ENTIDADE")});
    dialog.ResultField = 2;
    dialog.WordSearch = true;
    // OK without a search takes the current row, the first by id, so result field 2 gives JOSE
    // SILVA.
    whenShown([&](QWidget*) { dialog.B_OK->click(); });
    ASSERT_EQ(dialog.Open().toString(), QStringLiteral("JOSE SILVA"));

    whenShown([&](QWidget*) {
        dialog.Word_Search->setText(QStringLiteral("ninguem"));
        dialog.B_Pesquisa->click();
        EXPECT_EQ(dialog.Query->recordCount(), 0);
        dialog.B_OK->click();
    });
    // Confirming without a row is not a cancel: the earlier pick is overwritten with nulls, one
    // for each of the two columns, so asking for a third still throws.
    EXPECT_TRUE(dialog.Open().isNull());
    EXPECT_TRUE(dialog.GetResults(1).isNull()) << dialog.GetResults(1).toString().toStdString();
    EXPECT_TRUE(dialog.GetResults(2).isNull()) << dialog.GetResults(2).toString().toStdString();
    EXPECT_THROW(dialog.GetResults(3), std::exception) << "one element per column of the result";
}

TEST_F(PesquisaGlobalTest, TitleClicksToggleTheOrder) {
    // The statement has no :WordSearch and no order of its own. With WordSearch off the search
    // panel is hidden, and the order seen comes from the title clicks.
    dialog.setSql({QStringLiteral("select ID_ENTIDADE, NOME from orvan_ven.entidade")});
    dialog.WordSearch = false;
    std::vector<QStringList> orders;
    whenShown([&](QWidget*) {
        EXPECT_TRUE(dialog.Panel1->isHidden());
        // The names are taken after each click, so the three lists show ascending, descending and
        // ascending again.
        for (int click = 0; click < 3; ++click) {
            clickTitle(QStringLiteral("NOME"));
            orders.push_back(names());
        }
        dialog.B_Cancela->click();
    });
    dialog.Open();
    const QStringList ascending{"ANA SILVEIRA", "BRUNO SILVA", "JOSE SILVA", "PEDRO SOUZA"};
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    // Stops the case here if a click left no list, since the lines below index all three.
    ASSERT_EQ(orders.size(), 3u);
    EXPECT_EQ(orders[0], ascending);
    EXPECT_EQ(orders[1], descending);
    EXPECT_EQ(orders[2], ascending);
}

TEST_F(PesquisaGlobalTest, ARewriteThatBreaksTheStatementRestoresIt) {
    // The first "where" belongs to the sub-query, so the rewrite cuts the statement apart.
    const QStringList statement{
        QStringLiteral(
            "select * from (select ID_ENTIDADE, NOME from orvan_ven.entidade where ID_ENTIDADE > 1 "
            "order by NOME) t"),
        QStringLiteral("where NOME like :WordSearch")};
    // The list is kept apart so that the text left in the query can be compared with it at the
    // end.
    dialog.setSql(statement);
    dialog.WordSearch = true;
    QString message;
    QStringList before, after, sqlAfter;
    whenShown([&](QWidget*) {
        // The sub-query drops id 1, JOSE SILVA. The other three names all contain an S and come in
        // order of name.
        dialog.Word_Search->setText(QStringLiteral("S"));
        dialog.B_Pesquisa->click();
        before = names();
        // Armed before the title click, which does not return until the error message is answered.
        answerMessageBox(&message);
        clickTitle(QStringLiteral("NOME"));
        after = names();
        sqlAfter = dialog.Query->sql();
        dialog.B_Cancela->click();
    });
    dialog.Open();
    EXPECT_EQ(message, QStringLiteral("Erro no filtro!"));
    EXPECT_EQ(before, (QStringList{"ANA SILVEIRA", "BRUNO SILVA", "PEDRO SOUZA"}));
    // Getting the same three rows back needs both the old text and the old value of :WordSearch.
    EXPECT_EQ(after, before) << "the previous result is back, with its search value";
    EXPECT_EQ(sqlAfter, statement);
}

} // namespace
