/*
 * Checks what TF_Single_Form5 gives the screens derived from it: where Enter moves the focus, how
 * Esc leaves, when the show handler runs and how the frame is laid out. Small screens call
 * created() at the end of their constructor, then are shown and fed keys and clicks through QTest.
 * The fixture gives each test its own database and query. The modal case registers its answer with
 * whenModal first, because showModal does not return until the screen has closed.
 */
#include "ScreenTestSupport.h"

#include "framework/C_Form5.h"
#include "platform/controls/DBGrid.h"
#include "platform/controls/Memo.h"
#include "platform/controls/Panel.h"
#include "platform/controls/PopupMenu.h"
#include "platform/controls/Screenshot.h"
#include "platform/controls/SpeedButton.h"
#include "platform/controls/ToolBar.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridTableView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

using platform::controls::Align;
using platform::ui::ModalResult;

namespace {

// A screen with one control of every kind the Enter rules tell apart, in this tab order.
class FieldsScreen : public TF_Single_Form5 {
public:
    explicit FieldsScreen(platform::data::DataSource* source) {
        resize(500, 420);
        for (QWidget* field : std::initializer_list<QWidget*>{edit, check, memo, dbGrid, packGrid, lastEdit})
            alignedLayout()->addAligned(field, Align::Top, field == dbGrid || field == packGrid ? 90 : 24);
        // Starts checked, so that a Return that toggled the box would show up as unchecked.
        check->setChecked(true);
        memo->setPlainText(QStringLiteral("linha"));
        // With the cursor at the end, the one Return meant for the memo gives "linha" plus a line
        // break; at the start it would give the break first.
        memo->moveCursor(QTextCursor::End);
        dbGrid->setDataSource(source);
        view->setDataSource(source);
        view->setGroupByBoxVisible(false);
        view->setGoToNextCellOnEnter(true);
        // With two columns, one step from the first lands on the last, which is what the test
        // compares.
        view->createColumn(QStringLiteral("A"));
        view->createColumn(QStringLiteral("B"));
        // created() lets pending events run, so it comes after the fields are set up.
        created();
    }

    // Qt chains widgets for Tab in the order they are created, and these initializers run in order
    // of declaration. Reordering them changes where Enter goes. view must also follow packGrid,
    // which creates it.
    QLineEdit* edit = new QLineEdit(this);
    QCheckBox* check = new QCheckBox(QStringLiteral("marcado"), this);
    platform::controls::Memo* memo = new platform::controls::Memo(this);
    platform::controls::DBGrid* dbGrid = new platform::controls::DBGrid(this);
    platform::grid::Grid* packGrid = new platform::grid::Grid(this);
    platform::grid::GridTableView* view = packGrid->addTableView(QStringLiteral("packView"));
    QLineEdit* lastEdit = new QLineEdit(this);
};

class BaseScreenTest : public testing::Test {
protected:
    BaseScreenTest() {
        db.exec(
            "CREATE TABLE T (A NUMBER, B NUMBER, C NUMBER, D NUMBER); INSERT INTO T VALUES (1, 2, 3, 4);");
        // Four fields give the plain grid the column indexes 0 to 3, so index 3 is its last
        // column.
        query = &db.openQuery(QStringLiteral("Q"), QStringLiteral("SELECT A, B, C, D FROM T"));
    }
    screentest::ScratchDatabase db;
    platform::data::Query* query = nullptr;
};

TEST_F(BaseScreenTest, EnterMovesOnExceptInMemosAndGrids) {
    FieldsScreen screen(&db.sourceOf(*query));
    screentest::showAndFocus(&screen);
    struct Case {
        const char* name;
        QWidget* focus;
        int selectedBefore; // the plain data grid's selected column
        int selectedAfter;
        QWidget* focusAfter;
    };
    // In the plain grid Enter moves one column on and wraps at the end: 1 goes to 2, and 3 goes to
    // 0. The focus stays in the grid both times.
    const Case cases[] = {
        {"single-line edit", screen.edit, 0, 0, screen.check},
        {"check box", screen.check, 0, 0, screen.memo},
        {"multi-line text", screen.memo, 0, 0, screen.memo},
        {"plain data grid, last column", screen.dbGrid, 3, 0, screen.dbGrid},
        {"plain data grid, second column", screen.dbGrid, 1, 2, screen.dbGrid},
        {"grid of the pack", screen.view, 0, 0, screen.view},
    };
    for (const Case& c : cases) {
        c.focus->setFocus();
        screen.dbGrid->setSelectedIndex(c.selectedBefore);
        // Both grids are put back before each key, so a move made in one case cannot leak into the
        // next. The check after the loop therefore sees only the last case's step, from A to B.
        screen.view->setFocusedColumn(screen.view->columns().front());
        // The key goes to whichever widget really holds the focus, which need not be the one named
        // in the case.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), c.focusAfter) << c.name;
        EXPECT_EQ(screen.dbGrid->selectedIndex(), c.selectedAfter) << c.name;
    }
    EXPECT_EQ(screen.edit->text(), QString()) << "no character reached the edit";
    EXPECT_TRUE(screen.check->isChecked());
    // The check box case moves the focus into the memo. If the same Return also reached it there,
    // the text would end in two breaks.
    EXPECT_EQ(screen.memo->toPlainText(), QStringLiteral("linha\n")) << "the memo got its line break";
    EXPECT_EQ(screen.view->focusedColumn(), screen.view->columns().back())
        << "the pack's grid moved by itself";

    QApplication::focusWidget()->clearFocus(); // no control focused: the first one gets it
    QTest::keyClick(&screen, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), screen.edit);
}

// A screen whose exit button only counts: Esc must take the same road.
class CountingExitScreen : public TF_Single_Form5 {
public:
    CountingExitScreen() {
        alignedLayout()->addAligned(edit, Align::Top, 24);
        created();
    }
    // The base handler is not called, so nothing closes the screen and one instance can count all
    // three exits.
    void B_SairClick() override { ++exits; }
    QLineEdit* edit = new QLineEdit(this);
    int exits = 0;
};

// The count is compared after each step: 1 after Esc, 2 after the click, 3 after Esc with the
// button disabled. A route that ran the handler twice, or not at all, fails at its own step.
TEST_F(BaseScreenTest, EscAndTheExitButtonTakeOnePath) {
    CountingExitScreen screen;
    screentest::showAndFocus(&screen, screen.edit);
    QTest::keyClick(screen.edit, Qt::Key_Escape);
    EXPECT_EQ(screen.exits, 1);
    QTest::mouseClick(screen.B_Sair, Qt::LeftButton);
    EXPECT_EQ(screen.exits, 2);
    screen.B_Sair->setEnabled(false); // the menu command presses the button even so
    QTest::keyClick(screen.edit, Qt::Key_Escape);
    EXPECT_EQ(screen.exits, 3);
    EXPECT_TRUE(screen.isVisible()) << "the derived screen's exit keeps it open, for Esc as well";
}

TEST_F(BaseScreenTest, EscFromAnEditOfAModalScreenCancels) {
    FieldsScreen screen(&db.sourceOf(*query));
    screentest::whenModal([&](QWidget* modal) {
        // The window has to be active before setFocus can give the edit the keyboard focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(modal));
        screen.lastEdit->setFocus();
        QTest::keyClicks(screen.lastEdit, QStringLiteral("abc"));
        QTest::keyClick(screen.lastEdit, Qt::Key_Escape);
        // Esc normally has closed the screen by now, and its result must not be overwritten. If
        // the screen is still open, Abort ends the loop and the comparison with Cancel fails.
        if (screen.isVisible())
            screen.setModalResult(ModalResult::Abort); // the watchdog: never leave the loop running
    });
    EXPECT_EQ(screen.showModal(), ModalResult::Cancel);
}

// Qt sends a spontaneous show event when a minimized window comes back, offscreen too: that is no new
// showing, so the handler that sets the screen up does not run again and the window stays where the
// operator left it. Hiding and showing again is a new showing.
TEST_F(BaseScreenTest, TheShowHandlerRunsOncePerShowing) {
    struct Screen : TF_Single_Form5 {
        Screen() { created(); }
        void formShow() override { ++shows; }
        int shows = 0;
    };
    Screen screen;
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    ASSERT_EQ(screen.shows, 1);
    // Moves the window off its initial place, since a restore that centred it again would
    // otherwise go unnoticed. The position is read back instead of computed, so it is the one the
    // window really has.
    screen.move(screen.pos() + QPoint(40, 30));
    const QPoint placed = screen.pos();

    screen.setWindowState(Qt::WindowMinimized);
    // The window system reports the new state through events, so it is polled for.
    QTRY_VERIFY(screen.windowHandle()->windowStates().testFlag(Qt::WindowMinimized));
    screen.setWindowState(Qt::WindowNoState);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    // Delivers the events still queued, so that a late second call of the handler is counted
    // before the check.
    QApplication::processEvents();
    EXPECT_EQ(screen.shows, 1) << "the restore ran the show handler again";
    EXPECT_EQ(screen.pos(), placed) << "the restore centred the window again";

    screen.hide();
    screen.show();
    // Read with no event processing in between: the handler has to run inside show() itself.
    EXPECT_EQ(screen.shows, 2);
}

TEST_F(BaseScreenTest, CreationLetsPendingEventsRun) {
    struct Screen : TF_Single_Form5 {
        Screen(bool& ran) {
            // The timer can fire only when events are processed. No loop runs between the
            // constructor and the check, so created() is the only place where that can happen. The
            // lambda refers to the test's own variable, which outlives the screen.
            QTimer::singleShot(0, this, [&ran] { ran = true; });
            created();
        }
    };
    bool ran = false;
    Screen screen(ran);
    EXPECT_TRUE(ran);
}

TEST_F(BaseScreenTest, TheFrameOfTheScreens) {
    TF_Global_Form5 root;
    EXPECT_EQ(root.windowTitle(), QStringLiteral("<Inserir um Título>"));
    EXPECT_EQ(root.size(), QSize(398, 210));
    EXPECT_EQ(root.minimumSize(), root.maximumSize()) << "the root screen has a fixed border";

    TF_Single_Form5 screen;
    screen.created();
    const QImage picture = platform::controls::renderWidget(&screen);
    EXPECT_EQ(screen.Panel_ToolBar->geometry(), QRect(0, 0, 398, 37));
    EXPECT_EQ(screen.Panel_TopToolBar->geometry(), QRect(0, 0, 398, 5));
    // The bar starts at y 5, where the strip of 5 pixels ends; with its 30 pixels it reaches 35 of
    // the panel's 37.
    EXPECT_EQ(screen.ToolBar1->geometry(), QRect(0, 5, 398, 30));
    EXPECT_EQ(screen.ToolBar1->items().mid(0, 2), (QList<QWidget*>{screen.Panel_Separator_1, screen.B_Sair}));
    EXPECT_EQ(screen.B_Sair->geometry().left(), 1);
    EXPECT_EQ(screen.B_Sair->size(), QSize(65, 26));
    EXPECT_EQ(screen.B_Sair->text(), QStringLiteral("&Sair"));
    EXPECT_EQ(screen.B_Sair->toolTip(), QStringLiteral("Fechar a tela"));
    EXPECT_EQ(screen.Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_TRUE(screen.keyPreview());
    EXPECT_NE(screen.minimumSize(), screen.maximumSize()) << "working screens are sizeable";
    // The point (300, 20) lies in the bar, which covers y 5 to 34, and well to the right of the
    // button, which ends at x 65. The point (300, 120) is below the panel.
    EXPECT_EQ(picture.pixelColor(300, 20), QColor(Qt::white)) << "the tool bar is white";
    EXPECT_NE(picture.pixelColor(300, 120), QColor(Qt::white)) << "the client area has the button face";

    if (!screentest::screenshotDir().isEmpty())
        platform::controls::renderToPng(&screen,
                                        QDir(screentest::screenshotDir()).filePath("base-screen.png"));
}

} // namespace
