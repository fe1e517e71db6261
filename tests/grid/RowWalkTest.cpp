/*
 * Checks a grid that shows a query's six lines as one numbered list in which group rows and detail
 * rows are mixed. Focusing a row moves the query to that row's record, and moving the query moves
 * the focus to the line's row. Posting a changed grouping value or reopening the query rebuilds
 * the list, so row numbers taken earlier may then point elsewhere.
 */
#include "GridFixture.h"

namespace {

using RowWalkTest = GridFixture;

TEST_F(RowWalkTest, TwoLevelGroupingInDisplayOrder) {
    // Lots ascending, then "Morto" before "Vivo", then the query's order; a group row stands for the
    // first line of its group.
    EXPECT_EQ(describeRows(), (QStringList{"G0:4", "G1:4", "D:4", "G1:2", "D:2", "D:5", //
                                           "G0:3", "G1:3", "D:3", "D:6", "G1:1", "D:1"}));
    EXPECT_EQ(view->groupRowText(0), QStringLiteral("Lote : 10"));
    EXPECT_EQ(view->groupRowText(3), QStringLiteral("Peso : Vivo"));
    EXPECT_EQ(view->visibleColumns().size(), 5) << "grouping columns are not shown as columns";
}

TEST_F(RowWalkTest, WalkingTheLinesTicksEachOnceAndMovesTheQuery) {
    auto& controller = view->dataController();
    controller.expandAll();
    std::vector<int> visited;
    // Drops the scrolls recorded before the walk, so the comparison below sees only the moves made
    // by this loop.
    scrolledTo.clear();
    for (int row = 0; row < controller.rowCount(); ++row) {
        if (controller.isGroupRow(row))
            continue;
        controller.setFocusedRow(row);
        ASSERT_EQ(query->currentIndex(), controller.recordOf(row));
        visited.push_back(query->fieldByName(QStringLiteral("ID")).asInteger());
        query->edit();
        // Turns 0 into 1 and 1 into 0, so a line ticked twice would end at 0 and fail the check
        // after the loop.
        query->fieldByName(QStringLiteral("SELECIONADO"))
            .setAsFloat(1 - query->fieldByName(QStringLiteral("SELECIONADO")).asFloat());
        query->post();
    }
    EXPECT_EQ(visited, (std::vector<int>{4, 2, 5, 3, 6, 1}));
    EXPECT_EQ(scrolledTo, (std::vector<int>{4, 2, 5, 3, 6, 1})) << "every move runs the after-scroll";
    for (int lineId = 1; lineId <= 6; ++lineId)
        EXPECT_EQ(valueOf(lineId, "SELECIONADO").toInt(), 1) << "line " << lineId;
    EXPECT_EQ(query->recNo(), 1) << "the walk leaves the last line current";
    EXPECT_EQ(describeRows().size(), 12) << "ticks do not regroup";
}

TEST_F(RowWalkTest, AGroupRowKeepsTheFocusOnTheLineItStandsFor) {
    auto& controller = view->dataController();
    controller.setFocusedRow(6); // "Lote : 20", whose first line is ID 3
    EXPECT_EQ(query->recNo(), 3);
    EXPECT_EQ(controller.focusedRow(), 6);
    // Indexes count from 0 and recNo from 1, so index 0 is the line with ID 1.
    query->setCurrentIndex(0); // the query moves by itself: the focus follows to the line's row
    EXPECT_EQ(controller.focusedRow(), rowOfLine(1));
}

TEST_F(RowWalkTest, ChangingAGroupingValueRegroupsTheLine) {
    query->setCurrentIndex(0);
    query->edit();
    query->fieldByName(QStringLiteral("TIPO_PESO")).setAsString(QStringLiteral("Morto"));
    query->post();
    EXPECT_EQ(describeRows(), (QStringList{"G0:4", "G1:4", "D:4", "G1:2", "D:2", "D:5", //
                                           "G0:1", "G1:1", "D:1", "D:3", "D:6"}));
    EXPECT_EQ(view->focusedRow(), rowOfLine(1));
}

TEST_F(RowWalkTest, AReopenRebuildsTheRowsAndAClosedQueryHasNone) {
    query->close();
    EXPECT_EQ(view->dataController().rowCount(), 0);
    query->sql() = QStringList{QStringLiteral("SELECT * FROM LINHA WHERE NUMERO_LOTE = 10 ORDER BY ID")};
    query->open();
    EXPECT_EQ(describeRows(), (QStringList{"G0:4", "G1:4", "D:4", "G1:2", "D:2", "D:5"}));
}

} // namespace
