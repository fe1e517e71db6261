/*
 * Drives the cell editors with simulated clicks and keys, then reads the result back from the
 * query and the view. A typical test clicks the cell of a line, types into the view's active
 * editor, leaves it with a key and checks the stored value, the modified flags and the query's
 * state. QTest delivers its events before each call returns, so the checks can follow at once. The
 * last tests leave the editors aside and check double clicks and the way focus travels from cell
 * to cell.
 */
#include "GridFixture.h"

#include "platform/controls/DateEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// Editing goes through the display rows of a grouped view, whose order differs from the query's: each
// case edits one line and checks that exactly that record of the query changed, and was posted.
class EditorsTest : public GridFixture {
protected:
    // The base constructor has built the view by now; clicks and keys need it shown and focused.
    EditorsTest() { screentest::showAndFocus(&grid, view); }

    void clickCell(int lineId, platform::grid::GridColumn* column) {
        const QRect cell = view->cellRect(rowOfLine(lineId), column);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_FALSE(cell.isEmpty());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }

    // Browse means that no edit is left pending. The loop goes over all six lines, so a change
    // that landed on a neighbour, say by mixing up display row and record, fails too. Line n is
    // record n - 1.
    void expectPosted(int lineId) {
        EXPECT_EQ(query->state(), platform::data::Query::State::Browse);
        for (int other = 1; other <= 6; ++other)
            EXPECT_EQ(query->isModified(other - 1), other == lineId) << "line " << other;
    }
};

TEST_F(EditorsTest, CheckBoxTicksOnAClickAndUnticksOnSpace) {
    clickCell(2, selecionado);
    EXPECT_EQ(valueOf(2, "SELECIONADO").toInt(), 1);
    EXPECT_FALSE(view->isEditing()) << "a check box has no editor to close";
    expectPosted(2);
    // Sent to the view itself, since a check box cell has no editor to receive it.
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_EQ(valueOf(2, "SELECIONADO").toInt(), 0);
}

TEST_F(EditorsTest, CurrencyTypedWithTheOperatorsDecimalComma) {
    clickCell(5, preco);
    auto* editor = qobject_cast<QLineEdit*>(view->activeEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("14,00"));
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("1234,5"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(valueOf(5, "PRECO").toDouble(), 1234.5);
    EXPECT_EQ(view->displayText(4, preco), QStringLiteral("1.234,50"));
    expectPosted(5);
    EXPECT_EQ(view->focusedColumn()->objectName(), justificativa->objectName())
        << "Enter goes on to the next cell";
}

TEST_F(EditorsTest, DateKeepsNoTimeOfDay) {
    clickCell(3, data);
    auto* editor = qobject_cast<platform::controls::DateEdit*>(view->activeEditor());
    ASSERT_NE(editor, nullptr);
    editor->setDate(QDate(2024, 5, 6));
    QTest::keyClick(editor, Qt::Key_Tab);
    // The column is a date with time, so the day chosen must be stored as its midnight.
    EXPECT_EQ(valueOf(3, "DATA_LIBERACAO").toDateTime(), QDateTime(QDate(2024, 5, 6), QTime(0, 0)));
    expectPosted(3);
    EXPECT_EQ(view->displayText(3, data), QStringLiteral("01/03/2024")) << "line 4 shows its date only";
}

TEST_F(EditorsTest, EscDropsWhatWasTypedAndIsNotAShortcutWhileEditing) {
    bool escShortcutFired = false;
    auto* shortcut = new QAction(&grid);
    shortcut->setShortcut(Qt::Key_Escape);
    // A window-wide shortcut on Esc competes with the editor for the key; the editor has to claim
    // it first, or the shortcut would fire and the typed text stay.
    shortcut->setShortcutContext(Qt::WindowShortcut);
    grid.addAction(shortcut);
    QObject::connect(shortcut, &QAction::triggered, [&] { escShortcutFired = true; });

    clickCell(1, preco);
    QTest::keyClicks(view->activeEditor(), QStringLiteral("99"));
    QTest::keyClick(view->activeEditor(), Qt::Key_Escape);
    EXPECT_FALSE(view->isEditing());
    EXPECT_DOUBLE_EQ(valueOf(1, "PRECO").toDouble(), 10.5);
    EXPECT_FALSE(escShortcutFired);
    EXPECT_FALSE(query->isModified(0));
}

TEST_F(EditorsTest, MemoPostsEveryChangeWhileThePopupIsOpen) {
    clickCell(6, justificativa);
    // The active editor here is the popup around the memo, so the text field is looked up among
    // its children.
    auto* memo = view->activeEditor() ? view->activeEditor()->findChild<QPlainTextEdit*>() : nullptr;
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(view->activeEditor()->size(), QSize(200, 140));
    QTest::keyClicks(memo, QStringLiteral("ab"));
    // No key has closed the popup yet: the text must already be in the query, and posted, while
    // typing goes on.
    EXPECT_EQ(valueOf(6, "JUSTIFICATIVA").toString(), QStringLiteral("ab"));
    expectPosted(6);
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("c"));
    EXPECT_EQ(valueOf(6, "JUSTIFICATIVA").toString(), QStringLiteral("ab\nc")) << "Enter is a line break";
    view->activeEditor()->close();
    EXPECT_FALSE(view->isEditing());
}

TEST_F(EditorsTest, ReadOnlyColumnsAndAReadOnlyViewOpenNoEditor) {
    clickCell(1, id);
    EXPECT_FALSE(view->isEditing());
    preco->setEditable(false); // switched while the screen is shown
    clickCell(1, preco);
    EXPECT_FALSE(view->isEditing());
    // A check box never opens an editor, so isEditing() would prove nothing here; the value and
    // the modified flag are checked instead.
    view->setEditingAllowed(false);
    clickCell(1, selecionado);
    EXPECT_EQ(valueOf(1, "SELECIONADO").toInt(), 0);
    EXPECT_FALSE(query->isModified(0));
}

TEST_F(EditorsTest, DoubleClickRunsTheHandlerOnTheClickedLine) {
    std::vector<int> linesAtDoubleClick;
    view->onDblClick([&] { linesAtDoubleClick.push_back(query->recNo()); });
    const QRect cell = view->cellRect(rowOfLine(5), id);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(linesAtDoubleClick, std::vector<int>{5});
}

TEST_F(EditorsTest, TabAndEnterGoToTheNextCellAndCycle) {
    struct Case {
        int fromLine;
        platform::grid::GridColumn* fromColumn;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int toLine;
        platform::grid::GridColumn* toColumn;
    };
    const Case cases[] = {
        {4, selecionado, Qt::Key_Tab, Qt::NoModifier, 4, id},
        {4, data, Qt::Key_Tab, Qt::NoModifier, 2, selecionado}, // past a group row
        {1, data, Qt::Key_Tab, Qt::NoModifier, 4, selecionado}, // past the last cell: the first
        {4, selecionado, Qt::Key_Backtab, Qt::ShiftModifier, 1, data},
        {2, id, Qt::Key_Return, Qt::NoModifier, 2, preco},
    };
    for (const Case& c : cases) {
        // Each case sets its own starting cell, so none depends on where the one before ended.
        view->focusCell(rowOfLine(c.fromLine), c.fromColumn);
        QTest::keyClick(view, c.key, c.modifiers);
        EXPECT_EQ(view->focusedRow(), rowOfLine(c.toLine)) << "from line " << c.fromLine << " key " << c.key;
        EXPECT_EQ(view->focusedColumn(), c.toColumn) << "from line " << c.fromLine << " key " << c.key;
        // Qt would by default use Tab to move focus to another widget.
        EXPECT_TRUE(view->hasFocus()) << "Tab stays in the grid";
    }
}

} // namespace
