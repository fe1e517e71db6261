/*
 * Checks which popup menu answers a shortcut key when menus are nested. The fixture builds a
 * window and a panel inside it, each with its own menu, and every item used here adds its name to
 * one shared list when it fires. The cases put the focus on a control, send it a key and compare
 * that list, so both a missing and a doubled firing show up.
 */
#include "ScreenTestSupport.h"

#include "platform/controls/Panel.h"
#include "platform/controls/PopupMenu.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using platform::controls::Panel;
using platform::controls::PopupMenu;

namespace {

// A window with a menu (Esc, Enter and the plain letter A) and a panel inside it with a menu of its
// own that also answers Enter; an edit and a check box in each.
class PopupMenuTest : public testing::Test {
protected:
    PopupMenuTest() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(outerEdit);
        layout->addWidget(outerBox);
        layout->addWidget(panel);
        panel->addAligned(innerEdit, platform::controls::Align::Top, 24);
        panel->setMinimumHeight(30);

        auto* windowMenu = new PopupMenu(&window, QStringLiteral("windowMenu"));
        windowMenu->addItem(QStringLiteral("exit"), QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape),
                            [this] { fired << "window Esc"; });
        windowMenu->addItem(QStringLiteral("ok"), QStringLiteral("OK"), QKeySequence(Qt::Key_Return),
                            [this] { fired << "window Enter"; });
        letterItem = windowMenu->addItem(QStringLiteral("letter"), QStringLiteral("A"),
                                         QKeySequence(Qt::Key_A), [this] { fired << "window A"; });
        // Shares Enter with the window's menu and leaves Esc out, so one key tests precedence and
        // the other tests passing on to the outer menu.
        auto* panelMenu = new PopupMenu(panel, QStringLiteral("panelMenu"));
        panelMenu->addItem(QStringLiteral("search"), QStringLiteral("&Localizar"),
                           QKeySequence(Qt::Key_Return), [this] { fired << "panel Enter"; });
        screentest::showAndFocus(&window);
    }

    // The controls are created as its children in declaration order, so it has to come before
    // them, and the panel before the edit inside it. The window deletes them when it is destroyed.
    QWidget window;
    QLineEdit* outerEdit = new QLineEdit(&window);
    QCheckBox* outerBox = new QCheckBox(QStringLiteral("caixa"), &window);
    Panel* panel = new Panel(&window, QStringLiteral("panel"));
    QLineEdit* innerEdit = new QLineEdit(panel);
    QAction* letterItem = nullptr;
    QStringList fired;
};

TEST_F(PopupMenuTest, TheNearestMenuWithTheKeyWins) {
    struct Case {
        const char* focus;
        Qt::Key key;
        const char* expected;
    };
    const Case cases[] = {
        {"outer edit", Qt::Key_Escape, "window Esc"},
        {"inner edit", Qt::Key_Escape, "window Esc"}, // the panel's menu lacks Esc: the window's answers
        {"outer edit", Qt::Key_Return, "window Enter"},
        {"inner edit", Qt::Key_Return, "panel Enter"}, // both menus have Enter: no ambiguity, nearest
        {"inner edit", Qt::Key_Enter, "panel Enter"},  // the keypad's Enter is Return
    };
    for (const Case& c : cases) {
        // Without this, the firings of earlier cases would stay in the list and fail the
        // comparison with a single entry.
        fired.clear();
        QWidget* focus = QString(c.focus) == "outer edit" ? static_cast<QWidget*>(outerEdit) : innerEdit;
        focus->setFocus();
        QTest::keyClick(focus, c.key);
        EXPECT_EQ(fired, QStringList{c.expected}) << c.focus << " key " << c.key;
    }
}

TEST_F(PopupMenuTest, AControlThatClaimsTheKeyKeepsIt) {
    // A line edit uses a plain letter as typing, so the key ends up as text and the window's item
    // must stay silent.
    outerEdit->setFocus();
    QTest::keyClick(outerEdit, Qt::Key_A);
    EXPECT_TRUE(fired.isEmpty());
    EXPECT_EQ(outerEdit->text(), QStringLiteral("a"));

    // A check box has no use for the letter, so the same key now goes on to the menu.
    outerBox->setFocus();
    QTest::keyClick(outerBox, Qt::Key_A);
    EXPECT_EQ(fired, QStringList{"window A"});
}

TEST_F(PopupMenuTest, ADisabledItemDoesNotFire) {
    // Focus and key are the ones that fire the item in the previous case, so only the disabled
    // state can account for the silence.
    letterItem->setEnabled(false);
    outerBox->setFocus();
    QTest::keyClick(outerBox, Qt::Key_A);
    EXPECT_TRUE(fired.isEmpty());
}

} // namespace
