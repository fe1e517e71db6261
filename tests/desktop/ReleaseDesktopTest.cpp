// The release screens on a real X desktop with a window manager, driven through the plug-in's entries
// with the real pointer and keyboard: what the operator ticked, typed and chose survives minimize and
// restore, maximize and back, and a trip to another virtual desktop; each screen's show handler runs
// once per showing; the modal detail and its message boxes stay above the list; Esc and Enter act
// on the real windows.

#include "ReleaseDesktop.h"

#include <QDateEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>

namespace {

using namespace release_desktop;

// The empty subclass gives these tests a suite name of their own. Each test first records its
// steps in a Script and run() then plays them, so the lambdas capture the test's locals by
// reference: what an early step fills in (detail, grid, box) may be used only by the steps after
// it, and those locals must outlive run().
class ReleaseDesktopTest : public ReleaseDesktop {};

// The issue as the operator met it: ticks and a typed price on the maximized detail, then the window
// minimized and restored, unmaximized and maximized, sent to another desktop and fetched back.
TEST_F(ReleaseDesktopTest, TheDetailKeepsTheOperatorsWorkThroughWindowChanges) {
    std::vector<long long> lines;
    const long long order = orderWithLines(3, lines);
    // Both counters have to exist before openList shows the list, since the runs they expect
    // include the first showing: 1 means opened once, 2 means a window change ran the handler
    // again.
    ShowHandlerRuns detailRuns(DetailName, "Q_LoteAbatePreco");
    ShowHandlerRuns listRuns(ListName, "Q_Principal");
    QWidget* list = openList(order);
    // Empty until the detail comes up during the script. The QPointer turns null if the window is
    // deleted, so a condition can test it before using it.
    QPointer<QWidget> detail;
    std::unique_ptr<LotGrid> grid;
    // The row and record stay at -1 until the step that ticks the third line stores them;
    // expectWorkKept reads them by reference and is of use only after that step.
    int focusedRow = -1;
    int currentRecord = -1;
    // The expected ticks are 1, 0, 1: the middle line is never clicked, so a tick that is lost and
    // one that spreads to a neighbour both show. The trace adds the name of the window change to
    // each failure reported from here.
    const auto expectWorkKept = [&](const char* after) {
        SCOPED_TRACE(after);
        EXPECT_EQ(grid->value(lines[0], "SELECIONADO").toInt(), 1);
        EXPECT_EQ(grid->value(lines[1], "SELECIONADO").toInt(), 0);
        EXPECT_EQ(grid->value(lines[2], "SELECIONADO").toInt(), 1);
        // An exact comparison is fine for this price: 331.5 has an exact binary form, unlike a
        // price such as 331.1.
        EXPECT_EQ(grid->value(lines[0], "PRECO_LIBERADO").toDouble(), 331.5);
        EXPECT_EQ(grid->view->focusedRow(), focusedRow) << "the grid's current line";
        EXPECT_EQ(grid->query->currentIndex(), currentRecord);
        EXPECT_EQ(detailRuns.runs(), 1) << "the detail's show handler ran again";
    };

    desktop::Script script;
    script.then("press Detalhe on the list", [&] { desktop::click(child(list, "btnDetalhe")); })
        .when(
            "the detail up, maximized by the window manager",
            [&] {
                // The condition is asked again until it holds, so the pointer is looked up afresh
                // each time and tested before the window is touched.
                detail = modal(DetailName);
                // The maximized state alone does not show that the new size has arrived, so the
                // width must also pass nine tenths of the screen's usable width: on 1920 pixels,
                // more than 1728.
                return detail && detail->isActiveWindow() && maximized(detail) &&
                       detail->width() > detail->screen()->availableGeometry().width() * 9 / 10;
            },
            [&] {
                // Built only now because it needs the open detail; every later step reads the lot
                // lines through it.
                grid = std::make_unique<LotGrid>(detail);
                grid->click(lines[0], "SELECIONADO");
            })
        .when(
            "the first line ticked", [&] { return grid->value(lines[0], "SELECIONADO").toInt() == 1; },
            [&] { desktop::keys(grid->arrowsTo("PRECO_LIBERADO")); })
        .when(
            "the price column focused",
            [&] { return grid->view->focusedColumn() == grid->column("PRECO_LIBERADO"); },
            [&] {
                // Typed with a decimal comma, as the operator does; the next step waits until the
                // field holds the number 331.5.
                desktop::type(QStringLiteral("331,5"));
                desktop::keys({QStringLiteral("Return")});
            })
        .when(
            "the price posted by Enter",
            [&] {
                // The value alone is not enough: the cell editor must be closed too, so that the
                // arrow keys sent next move between cells and do not go to an open editor.
                return !grid->view->isEditing() &&
                       grid->value(lines[0], "PRECO_LIBERADO").toDouble() == 331.5;
            },
            [&] { desktop::keys(grid->arrowsTo("SELECIONADO")); })
        .when(
            "back at the tick column",
            [&] { return grid->view->focusedColumn() == grid->column("SELECIONADO"); },
            [&] { grid->click(lines[2], "SELECIONADO"); })
        .when(
            "the third line ticked", [&] { return grid->value(lines[2], "SELECIONADO").toInt() == 1; },
            [&] {
                // Taken at the last moment before the first window change, as the reference for
                // every later check. The click on the third line must have made it the current
                // one, which the comparison with rowOf confirms.
                focusedRow = grid->view->focusedRow();
                currentRecord = grid->query->currentIndex();
                EXPECT_EQ(focusedRow, grid->rowOf(lines[2]));
                desktop::minimize(detail);
            })
        .when(
            "the detail minimized", [&] { return minimized(detail); }, [&] { desktop::activate(detail); })
        .when(
            "the detail restored and active", [&] { return !minimized(detail) && detail->isActiveWindow(); },
            [&] {
                expectWorkKept("minimize and restore");
                // The later double clicks on the title bar toggle the state, so they rely on the
                // window being maximized at this point: the first unmaximizes it, the second
                // maximizes it again.
                EXPECT_TRUE(maximized(detail)) << "restored as it was";
            })
        // The window manager animates the restore; a click before its end misses the title bar.
        .when("the restore animation over", after(600), [&] { desktop::doubleClickTitleBar(detail); })
        .when(
            "the detail unmaximized", [&] { return !maximized(detail) && detail->isActiveWindow(); },
            [&] {
                expectWorkKept("unmaximize");
                desktop::picture(QStringLiteral("desktop-detail-unmaximized"));
                desktop::doubleClickTitleBar(detail);
            })
        .when(
            "the detail maximized again", [&] { return maximized(detail) && detail->isActiveWindow(); },
            [&] {
                expectWorkKept("maximize");
                // Desktops count from 0. The window goes to the second one first and the view
                // follows; the view then returns alone, leaving the detail unexposed, before the
                // window is brought back and activated.
                desktop::toDesktop(detail, 1);
                desktop::showDesktop(1);
            })
        .when(
            "the detail shown on the second desktop", [&] { return exposed(detail); },
            [&] { desktop::showDesktop(0); })
        .when(
            "the first desktop shown, without the detail", [&] { return !exposed(detail); },
            [&] { desktop::toDesktop(detail, 0); })
        .when(
            "the detail moved back", [&] { return desktop::desktopOf(detail) == 0; },
            [&] { desktop::activate(detail); })
        .when(
            "the detail fetched back and active",
            [&] { return exposed(detail) && !minimized(detail) && detail->isActiveWindow(); },
            [&] {
                expectWorkKept("another desktop");
                desktop::keys({QStringLiteral("Escape")});
            })
        .when(
            "Esc closed the detail", [&] { return modal(DetailName) == nullptr; }, [] {});
    script.run();

    // Checked after the whole script, so it covers the closing of the detail as well as the window
    // changes.
    EXPECT_EQ(listRuns.runs(), 1) << "the list's show handler ran again (a new search)";
}

// The list keeps the date the operator chose through minimize, restore, maximize and back; Enter
// moves on from the date field, Esc closes the list.
TEST_F(ReleaseDesktopTest, TheListKeepsTheOperatorsChoices) {
    std::vector<long long> lines;
    const long long order = orderWithLines(1, lines);
    ShowHandlerRuns listRuns(ListName, "Q_Principal");
    // Esc closes the list at the end, and the last step accepts either outcome: the window
    // deleted, which empties this pointer, or merely hidden.
    QPointer<QWidget> list = openList(order);
    auto* date = child<QDateEdit>(list, "edtDataAbate");
    const QDate shown = date->date();
    // A neighbouring day in the same month, so that one arrow key on the day reaches it: the 27th
    // goes to the 28th, the 28th back to the 27th, the 31st to the 30th. No month is shorter than
    // 28 days.
    const QDate chosen = shown.day() < 28 ? shown.addDays(1) : shown.addDays(-1);
    const auto expectChoiceKept = [&](const char* after) {
        EXPECT_EQ(date->date().toString(Qt::ISODate), chosen.toString(Qt::ISODate)) << after;
        EXPECT_EQ(listRuns.runs(), 1) << after << ": the list's show handler ran again";
    };

    desktop::Script script;
    script
        .then("click the day of the date",
              [&] {
                  // One digit's width from the left edge puts the cursor in the first part of the
                  // date. Up and Down step only the part under the cursor, so a click further
                  // right would change the month or the year.
                  desktop::click(date,
                                 QPoint(date->fontMetrics().horizontalAdvance(u'0'), date->height() / 2));
              })
        .when(
            "the date field focused", [&] { return date->hasFocus(); },
            [&] { desktop::keys({QString::fromLatin1(chosen > shown ? "Up" : "Down")}); })
        .when(
            "the date changed", [&] { return date->date() == chosen; },
            [&] { desktop::keys({QStringLiteral("Return")}); })
        .when(
            "Enter moved on", [&] { return !date->hasFocus() && list->focusWidget() != nullptr; },
            [&] { desktop::doubleClickTitleBar(list); })
        .when(
            "the list maximized", [&] { return maximized(list); },
            [&] {
                expectChoiceKept("maximize");
                desktop::doubleClickTitleBar(list);
            })
        .when(
            "the list back to its size", [&] { return !maximized(list) && list->isActiveWindow(); },
            [&] {
                expectChoiceKept("unmaximize");
                desktop::minimize(list);
            })
        .when(
            "the list minimized", [&] { return minimized(list); }, [&] { desktop::activate(list); })
        .when(
            "the list restored", [&] { return !minimized(list) && list->isActiveWindow(); },
            [&] {
                expectChoiceKept("minimize and restore");
                desktop::keys({QStringLiteral("Escape")});
            })
        .when(
            "Esc closed the list", [&] { return !list || !list->isVisible(); }, [] {});
    script.run();
}

// With the detail open, and then a message box over it, a click on the list brings neither the list
// above them nor the keyboard to it: Esc and Enter still answer the box.
TEST_F(ReleaseDesktopTest, TheModalWindowsStayAboveTheList) {
    std::vector<long long> lines;
    const long long order = orderWithLines(1, lines);
    QWidget* list = openList(order);
    QPointer<QWidget> detail;
    QPointer<QMessageBox> box;
    QStringList texts;
    QPoint unmoved;
    // The clicks that reached the list: only then has the window manager acted on them.
    const desktop::Presses onTheList(list);
    // A point inside the list the detail leaves uncovered.
    const auto uncoveredPointOfList = [&] {
        // Both rectangles are in screen coordinates. The list counts without its frame, so the
        // click lands on its contents; the detail counts with its frame, because its title bar
        // covers the list too.
        const QRect inside = list->geometry();
        const QRect covering = detail->frameGeometry();
        // Tries the middle row, then one just above the bottom edge, stepping 8 pixels from the
        // left: a list starting at x = 100 is probed at 104, 112, 120 and so on.
        for (int y : {inside.center().y(), inside.bottom() - 4})
            for (int x = inside.left() + 4; x < inside.right(); x += 8)
                if (!covering.contains(x, y))
                    return QPoint(x, y);
        throw std::runtime_error("the detail covers the whole list");
    };
    int pressesBefore = 0;
    const auto clickTheList = [&] {
        // Noted before the click: were it read afterwards, the press might already be counted and
        // the wait for a higher count would never end.
        pressesBefore = onTheList.count();
        const QPoint at = uncoveredPointOfList();
        desktop::click(list, list->mapFromGlobal(at));
    };
    // Expects the order from the bottom up to be list, detail and, when one is open, the box.
    // Passing the detail itself as the top skips the box checks.
    const auto expectOnTop = [&](QWidget* top, const char* when) {
        EXPECT_TRUE(desktop::above(detail, list)) << when << ": the list came above the detail";
        if (top != detail) {
            EXPECT_TRUE(desktop::above(top, detail)) << when << ": the detail came above the box";
            EXPECT_EQ(desktop::windowAt(top->mapToGlobal(top->rect().center())), desktop::frameOf(top))
                << when << ": the box is not what the pointer is over";
        }
        EXPECT_TRUE(top->isActiveWindow()) << when << ": the keyboard left the top window";
    };
    // The button is looked up at each press, because the detail does not exist yet when this
    // lambda is defined.
    const auto pressLiberar = [&] {
        desktop::click(child(detail, "btnLiberar"));
    };

    desktop::Script script;
    script.then("press Detalhe on the list", [&] { desktop::click(child(list, "btnDetalhe")); })
        .when(
            "the detail up and maximized",
            [&] {
                detail = modal(DetailName);
                return detail && detail->isActiveWindow() && maximized(detail);
            },
            [&] { desktop::doubleClickTitleBar(detail); })
        .when(
            "the detail unmaximized", [&] { return !maximized(detail) && detail->isActiveWindow(); },
            [&] {
                const QRect area = detail->screen()->availableGeometry();
                // Kept so that the next step can tell that the move has begun: the frame's corner
                // then differs from this one.
                unmoved = detail->frameGeometry().topLeft();
                // Puts the detail in the lower right corner to uncover part of the list: with the
                // area ending at (1919, 1079) and a frame of 800 by 600, its corner goes to (1119,
                // 479).
                desktop::moveTo(detail, area.bottomRight() - QPoint(detail->frameGeometry().width(),
                                                                    detail->frameGeometry().height()));
            })
        .when(
            "the detail moving aside", [&] { return detail->frameGeometry().topLeft() != unmoved; }, [] {})
        .when("the detail moved aside", after(200), clickTheList)
        .when(
            "the click reached the list", [&] { return onTheList.count() > pressesBefore; }, [] {})
        // What the application then asks of the window manager is not seen from here: some time for it.
        .when("the click on the list handled", after(300),
              [&] {
                  expectOnTop(detail, "a click on the list");
                  pressLiberar();
              })
        .when(
            "the confirmation", [&] { return (box = messageBox(ConfirmaLiberacao)) != nullptr; },
            [&] {
                // Each box's text is noted as it appears; the sequence is compared at the end of
                // the test.
                texts << box->text();
                clickTheList();
            })
        .when(
            "the click under the box reached the list", [&] { return onTheList.count() > pressesBefore; },
            [] {})
        .when("the click on the list under the box handled", after(300),
              [&] {
                  expectOnTop(box, "a click on the list under the box");
                  desktop::picture(QStringLiteral("desktop-confirmation-over-the-list"));
                  // Esc must leave the detail open and active again, with no release attempted;
                  // the same button is then pressed a second time to try Enter.
                  desktop::keys({QStringLiteral("Escape")});
              })
        .when(
            "Esc answered No", [&] { return modal(DetailName) != nullptr && detail->isActiveWindow(); },
            pressLiberar)
        .when(
            "the confirmation again", [&] { return (box = messageBox(ConfirmaLiberacao)) != nullptr; },
            [&] {
                texts << box->text();
                desktop::keys({QStringLiteral("Return")});
            })
        .when(
            "Enter answered Yes: nothing is ticked", [&] { return (box = messageBox(Selecione)) != nullptr; },
            [&] {
                texts << box->text();
                expectOnTop(box, "the warning");
                desktop::keys({QStringLiteral("Return")});
            })
        .when(
            "Enter closed the warning",
            [&] { return modal(DetailName) != nullptr && detail->isActiveWindow(); },
            [&] { desktop::keys({QStringLiteral("Escape")}); })
        .when(
            "Esc closed the detail", [&] { return modal(DetailName) == nullptr; }, [] {});
    script.run();

    // The order tells the two answers apart: the confirmation dismissed with Esc is followed by no
    // warning, the one accepted with Enter leads to the warning because no line was ticked.
    EXPECT_EQ(texts, (QStringList{ConfirmaLiberacao, ConfirmaLiberacao, Selecione}));
}

} // namespace
