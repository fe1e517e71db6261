/*
 * Drives a shown grid over a small scratch database and checks the link between the two in both
 * directions. The fixture creates the table, opens a query, binds the grid to it through a data
 * source and gives it the focus, so that simulated keys reach it. Moves made on the query are then
 * read back from the grid, and keys and clicks sent to the grid are read back from the query.
 * Column fitting has a case of its own with a much longer result.
 */
#include "ScreenTestSupport.h"

#include "platform/controls/DBGrid.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTest>

using platform::controls::DBGrid;
using platform::data::Query;

namespace {

class DBGridTest : public testing::Test {
protected:
    DBGridTest() {
        db.exec("CREATE TABLE PESSOA (ID NUMBER, NOME VARCHAR2(20), CIDADE VARCHAR2(20), UF VARCHAR2(2));"
                "INSERT INTO PESSOA VALUES (1, 'Ana', 'Campo Grande', 'MS');"
                "INSERT INTO PESSOA VALUES (2, 'Bruno', 'Cuiabá', 'MT');"
                "INSERT INTO PESSOA VALUES (3, 'Carla', 'Goiânia', 'GO');");
        // Ordering by ID makes Ana, Bruno and Carla records 1, 2 and 3, which are grid rows 0, 1
        // and 2.
        query = &db.openQuery(QStringLiteral("Q"),
                              QStringLiteral("SELECT ID, NOME, CIDADE, UF FROM PESSOA ORDER BY ID"));
        grid.setDataSource(&db.sourceOf(*query));
        grid.resize(400, 200);
        screentest::showAndFocus(&grid, &grid);
    }

    // Declared before the grid, so it is destroyed after it: the query and data source the grid is
    // bound to outlive the grid.
    screentest::ScratchDatabase db;
    Query* query = nullptr;
    DBGrid grid;
};

TEST_F(DBGridTest, ColumnsComeFromTheFieldsAndHiddenOnesStayOut) {
    EXPECT_EQ(grid.fieldColumnCount(), 4);
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("NOME"));
    // The lower-case name must match the field ID, and NOME then moves up from column 1 to column
    // 0.
    grid.setFieldHidden(QStringLiteral("id"), true);
    EXPECT_EQ(grid.fieldColumnCount(), 3);
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("NOME"));
    query->close();
    query->open();
    EXPECT_EQ(grid.fieldColumnCount(), 3) << "a re-open rebuilds the columns, still without the hidden field";
}

TEST_F(DBGridTest, CurrentRowAndQueryRecordFollowEachOther) {
    grid.setSelectedIndex(3);
    query->next();
    EXPECT_EQ(grid.currentIndex().row(), 1);
    EXPECT_EQ(grid.selectedIndex(), 3) << "moving the record keeps the selected column";
    EXPECT_EQ(grid.selectedFieldName(), QStringLiteral("UF"));

    // The query already stands on record 2, so a single Down in the grid must bring it to record
    // 3.
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(query->recNo(), 3);
}

TEST_F(DBGridTest, TitleClickAndDoubleClickReachTheirHandlers) {
    QString clicked;
    int doubleClicks = 0;
    grid.onTitleClick([&](const QString& field) { clicked = field; });
    grid.onDblClick([&] { ++doubleClicks; });
    // Raises the header's signal directly instead of aiming a click; section 2 is the third
    // column, CIDADE.
    emit grid.horizontalHeader()->sectionClicked(2);
    EXPECT_EQ(clicked, QStringLiteral("CIDADE"));

    // Row 1, column 1 is Bruno's name. Model rows count from 0 and recNo from 1, so clicking here
    // must leave the query on record 2.
    const QRect cell = grid.visualRect(grid.model()->index(1, 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_EQ(query->recNo(), 2);
}

// Columns fit their title and the rows on screen, never content far below; a grid filled while
// hidden fits once it is shown.
TEST(DBGridFitTest, ColumnsFitTheirTitleAndTheRowsOnScreen) {
    const QString shown = QStringLiteral("Traseiro especial resfriado com osso");
    const QString farBelow = QString(120, u'W');
    screentest::ScratchDatabase db;
    QString rows = QStringLiteral("CREATE TABLE ITEM (ID NUMBER, DESCRICAO VARCHAR2(200));");
    for (int id = 1; id <= 300; ++id)
        rows += QStringLiteral("INSERT INTO ITEM VALUES (%1, '%2');")
                    .arg(id)
                    .arg(id == 1     ? shown
                         : id == 300 ? farBelow
                                     : QStringLiteral("x"));
    db.exec(rows.toStdString());
    Query& query =
        db.openQuery(QStringLiteral("Q"), QStringLiteral("SELECT ID, DESCRICAO FROM ITEM ORDER BY ID"));

    DBGrid grid;
    grid.resize(400, 200);
    // The rows arrive while the grid is still hidden, so the widths checked below depend on the
    // fitting done when it is shown.
    grid.setDataSource(&db.sourceOf(query));
    screentest::showAndFocus(&grid, &grid);

    const QFontMetrics cells = grid.fontMetrics();
    EXPECT_GE(grid.columnWidth(1), cells.horizontalAdvance(shown)) << "fitted to the first rows once shown";
    EXPECT_LT(grid.columnWidth(1), cells.horizontalAdvance(farBelow))
        << "the last row is far below the screen";
    EXPECT_GE(grid.columnWidth(0), grid.horizontalHeader()->sectionSizeHint(0))
        << "at least as wide as its title";
}

} // namespace
