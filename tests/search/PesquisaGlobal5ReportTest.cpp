// The multi-select dialog: its parameter record, ticks kept in memory, the active/inactive boxes and
// the errors it reports to the operator instead of swallowing them.

#include "SearchDatabase.h"

#include "framework/C_PesquisaGlobal5Report.h"
#include "platform/controls/Panel.h"
#include "platform/controls/SpeedButton.h"
#include "platform/data/Query.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridTableView.h"
#include "platform/ui/Application.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>

namespace {

using platform::ui::Application;

// Members are built in the order they are declared and destroyed in reverse, so the database
// exists before the dialog and outlives it.
class PesquisaGlobal5ReportTest : public testing::Test {
protected:
    PesquisaGlobal5ReportTest() {
        // The handler collects the text of the errors that reach the application, so a case can
        // check that a failure was reported, or that none was.
        Application::instance().setExceptionHandler(
            [this](QObject*, const std::exception& error) { reported << QString::fromUtf8(error.what()); });
    }
    // The handler captures this fixture and writes to its list, so it is removed here, before the
    // members are destroyed.
    ~PesquisaGlobal5ReportTest() override { Application::instance().clearExceptionHandler(); }

    // Ticks a row as an operator would, with the space bar on its selection cell. The row counts
    // from 0, and the view needs the focus first for the key to act there.
    void tick(int row) {
        platform::grid::GridTableView* view = dialog.cxGrid1DBTableView1;
        view->setFocus();
        view->focusCell(row, dialog.grdColunSelecionado);
        QTest::keyClick(view, Qt::Key_Space);
    }
    // Reads column 0 of each row, so a statement used with it must name its SEL column first. The
    // reading goes by row number and does not move the current row.
    std::vector<int> ticks() {
        std::vector<int> result;
        platform::data::Query& q = *dialog.Query;
        for (int i = 0; i < q.recordCount(); ++i)
            result.push_back(q.valueAt(i, 0).toInt());
        return result;
    }
    // Call it before each Open that needs it, since Open resets the parameter record when it ends.
    void multiSelect(const QString& sql) {
        dialog.parametrosPesquisa().Sql = sql;
        dialog.parametrosPesquisa().utilizaMultiplasSelecao = true;
    }

    // The ids follow this order: ANA SILVA is 1 and DANIEL PEREIRA is 4.
    SearchDatabase db{{"ANA SILVA", "BRUNO SOUZA", "CARLOS SILVA", "DANIEL PEREIRA"}};
    Watchdog watchdog;
    TF_PesquisaGlobal5Report dialog;
    QStringList reported;
};

TEST_F(PesquisaGlobal5ReportTest, TwoTickedRowsGiveTheirResultColumn) {
    multiSelect(
        QStringLiteral("select 0 SEL, ID_ENTIDADE, NOME from orvan_ven.entidade order by ID_ENTIDADE"));
    QStringList offered;
    whenShown([&](QWidget*) {
        EXPECT_FALSE(dialog.pnlMultiplasSelecao->isHidden());
        EXPECT_TRUE(dialog.pnlAtivo->isHidden());
        for (int i = 0; i < dialog.ComboBox1->count(); ++i)
            offered << dialog.ComboBox1->itemText(i);
        EXPECT_EQ(dialog.ComboBox1->currentText(), QStringLiteral("NOME"));
        // Rows 3 and 1 hold ids 4 and 2. They are ticked from the bottom up to show that the
        // answer follows the order of the rows, not that of the ticks.
        tick(3);
        tick(1);
        dialog.B_OK->click();
    });
    // Column 0 is SEL and column 1 is ID_ENTIDADE, which the result field's default of 1 selects.
    EXPECT_EQ(dialog.Open(), (QStringList{"2", "4"}));
    // The tick column is not offered as a field to search by.
    EXPECT_EQ(offered, (QStringList{"ID_ENTIDADE", "NOME"}));
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u'\n').toStdString();
}

TEST_F(PesquisaGlobal5ReportTest, OneRowConfirmsWithEveryColumn) {
    multiSelect(
        QStringLiteral("select 0 SEL, ID_ENTIDADE, NOME from orvan_ven.entidade where ID_ENTIDADE = 3"));
    // No action is armed here because a single row confirms without the operator. The list then
    // holds the whole row, with the unticked SEL value 0 in front, instead of just the result
    // column.
    EXPECT_EQ(dialog.Open(), (QStringList{"0", "3", "CARLOS SILVA"}));
}

TEST_F(PesquisaGlobal5ReportTest, SingleModeGivesTheCurrentRowAndCancelResetsTheParameters) {
    dialog.parametrosPesquisa().Sql = QStringLiteral("select ID_ENTIDADE, NOME from orvan_ven.entidade");
    dialog.parametrosPesquisa().DefaultField = 1;
    whenShown([&](QWidget*) {
        EXPECT_TRUE(dialog.grdColunSelecionado->isVisible() == false);
        // Index 2 is the third row, id 3, and Enter in the grid confirms it with both of its
        // columns.
        dialog.Query->setCurrentIndex(2);
        dialog.cxGrid1DBTableView1->setFocus();
        QTest::keyClick(dialog.cxGrid1DBTableView1, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.Open(), (QStringList{"3", "CARLOS SILVA"}));

    // The same dialog is opened again, so the parameters have to be filled in anew.
    multiSelect(QStringLiteral("select 0 SEL, ID_ENTIDADE, NOME from orvan_ven.entidade"));
    dialog.parametrosPesquisa().nomeCampoAtivo = QStringLiteral("X");
    whenShown([&](QWidget*) { QTest::keyClick(dialog.Word_Search, Qt::Key_Escape); });
    // The bad active-flag name fails the show step's search; the cancel still leaves no list.
    EXPECT_EQ(dialog.Open(), std::nullopt);
    // A cancel also clears what the caller had set. The default field was set to 1 for the first
    // showing, yet reads 2 here, its reset value.
    const orvan::TParametrosPesquisa& p = dialog.parametrosPesquisa();
    EXPECT_TRUE(p.Sql.isEmpty() && p.nomeCampoAtivo.isEmpty() && !p.utilizaMultiplasSelecao);
    EXPECT_EQ(p.ResultField.toInt(), 1);
    EXPECT_EQ(p.DefaultField.toInt(), 2);
    EXPECT_EQ(p.DefaultOperator.toInt(), 3);
}

// OK without a row is still a confirmation, so Open gives a list and not nullopt. Its content
// depends on the mode: two empty texts for the two columns, or an empty list when nothing is
// ticked.
TEST_F(PesquisaGlobal5ReportTest, OkOnAnEmptyResult) {
    struct Case {
        const char* name;
        bool multiSelect;
        QStringList expected;
    };
    const Case cases[] = {
        {"single mode: one empty text per column", false, {QString(), QString()}},
        {"multi-select: no row ticked", true, {}},
    };
    for (const Case& c : cases) {
        dialog.parametrosPesquisa().Sql = QString::fromLatin1(
            c.multiSelect ? "select 0 SEL, ID_ENTIDADE, NOME from orvan_ven.entidade where ID_ENTIDADE > 9"
                          : "select ID_ENTIDADE, NOME from orvan_ven.entidade where ID_ENTIDADE > 9");
        dialog.parametrosPesquisa().utilizaMultiplasSelecao = c.multiSelect;
        whenShown([&](QWidget*) {
            EXPECT_EQ(dialog.Query->recordCount(), 0) << c.name;
            dialog.B_OK->click();
        });
        // The expected list is wrapped in an optional so that an empty list and a cancel stay
        // distinct.
        EXPECT_EQ(dialog.Open(), std::optional<QStringList>(c.expected)) << c.name;
    }
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u'\n').toStdString();
}

TEST_F(PesquisaGlobal5ReportTest, ActiveBoxesFilterColourAndAskForOneSituation) {
    // Ids 2 and 4 are inactive, 1 and 3 active, so either box alone shows two rows and both boxes
    // show four.
    dialog.parametrosPesquisa().Sql =
        QStringLiteral("select ID_ENTIDADE, NOME, case when ID_ENTIDADE in (2, 4) then 0 else 1 end ATIVO "
                       "from orvan_ven.entidade order by ID_ENTIDADE");
    QString message;
    int onlyActive = 0, both = 0, onlyInactive = 0, stillShown = 0;
    bool redText = false;
    whenShown([&](QWidget*) {
        EXPECT_FALSE(dialog.pnlAtivo->isHidden());
        EXPECT_FALSE(dialog.grdAtivo->isVisible());
        EXPECT_EQ(dialog.ComboBox1->findText(QStringLiteral("ATIVO")), -1);
        onlyActive = dialog.Query->recordCount();
        // The dialog starts with the active rows alone. This click adds the inactive ones, and the
        // click on the other box below takes the active ones away.
        dialog.chkInativos->click();
        both = dialog.Query->recordCount();
        // The picture is taken while the inactive rows are in view. The scan accepts a range of
        // reds instead of one exact colour and stops at the first match.
        const QImage picture = dialog.cxGrid1->grab().toImage();
        for (int y = 0; y < picture.height() && !redText; ++y)
            for (int x = 0; x < picture.width() && !redText; ++x) {
                const QColor c = picture.pixelColor(x, y);
                redText = c.red() > 180 && c.green() < 80 && c.blue() < 80;
            }
        dialog.chkAtivos->click();
        onlyInactive = dialog.Query->recordCount();
        // The answer is armed before the click, because the message box holds that click until it
        // is closed.
        answerMessageBox(&message);
        // This would leave both boxes unticked. The dialog refuses with a message and keeps the
        // two rows it was showing.
        dialog.chkInativos->click();
        stillShown = dialog.Query->recordCount();
        dialog.B_Cancela->click();
    });
    EXPECT_EQ(dialog.Open(), std::nullopt);
    EXPECT_EQ(onlyActive, 2);
    EXPECT_EQ(both, 4);
    EXPECT_TRUE(redText) << "inactive rows are drawn in red";
    EXPECT_EQ(onlyInactive, 2);
    EXPECT_EQ(message, QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
    EXPECT_EQ(stillShown, 2);
}

TEST_F(PesquisaGlobal5ReportTest, ATIVOElsewhereInTheStatementIsNoFlag) {
    // The fifth row carries the word as data and the statement carries it inside a literal.
    // Neither is a column, so the panel stays hidden and the statement's own condition leaves 4 of
    // the 5 rows.
    db.execute("INSERT INTO ORVAN_VEN__ENTIDADE (ID_ENTIDADE, NOME) VALUES (5, 'INATIVO')");
    dialog.parametrosPesquisa().Sql =
        QStringLiteral("select ID_ENTIDADE, NOME from orvan_ven.entidade where NOME <> 'INATIVO'");
    int rows = -1;
    whenShown([&](QWidget*) {
        EXPECT_TRUE(dialog.pnlAtivo->isHidden());
        rows = dialog.Query->recordCount();
        dialog.B_Cancela->click();
    });
    dialog.Open();
    EXPECT_EQ(rows, 4);
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u'\n').toStdString();
}

TEST_F(PesquisaGlobal5ReportTest, InvertingKeepsTheCurrentRow) {
    // The ticks start as 1, 0, 1, so inverting gives 0, 1, 0, a result that neither ticking all
    // nor clearing all could produce.
    multiSelect(QStringLiteral("select case when ID_ENTIDADE = 2 then 0 else 1 end SEL, ID_ENTIDADE, NOME "
                               "from orvan_ven.entidade where ID_ENTIDADE < 4 order by ID_ENTIDADE"));
    std::vector<int> inverted, all, none;
    int current = -1;
    whenShown([&](QWidget*) {
        // Row 1 is made current first. A walk over the rows that did not return would leave
        // another index behind.
        dialog.cxGrid1DBTableView1->focusCell(1, dialog.grdColunSelecionado);
        dialog.b_InverterSelecao->click();
        inverted = ticks();
        current = dialog.Query->currentIndex();
        dialog.b_SelecionarTodos->click();
        all = ticks();
        dialog.b_DesmarcarTodos->click();
        none = ticks();
        dialog.B_Cancela->click();
    });
    dialog.Open();
    EXPECT_EQ(inverted, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(current, 1);
    EXPECT_EQ(all, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(none, (std::vector<int>{0, 0, 0}));
}

// A failed Open must give nullopt, report exactly one error and still reset the parameters, so
// that the next caller does not inherit the multi-select flag.
TEST_F(PesquisaGlobal5ReportTest, FailuresReachTheOperatorAndGiveNoList) {
    struct Case {
        const char* name;
        const char* sql;
    };
    const Case cases[] = {
        {"a bad statement", "select NADA from orvan_ven.entidade"},
        {"more columns than the grid has",
         "select 1 A, 2 B, 3 C, 4 D, 5 E, 6 F, 7 G, 8 H, 9 I, 10 J, 11 K from dual"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the count of one belongs to this statement alone.
        reported.clear();
        dialog.parametrosPesquisa().Sql = QString::fromLatin1(c.sql);
        dialog.parametrosPesquisa().utilizaMultiplasSelecao = true;
        EXPECT_EQ(dialog.Open(), std::nullopt) << c.name;
        EXPECT_EQ(reported.size(), 1) << c.name;
        EXPECT_FALSE(dialog.parametrosPesquisa().utilizaMultiplasSelecao) << c.name;
    }
}

} // namespace
