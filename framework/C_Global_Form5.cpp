/*
 * Builds the frame shared by the working screens: a fixed-size window whose top strip stacks a
 * margin, the tool bar and a rule, placed by alignment instead of coordinates. The form's aligned
 * layout is created first, since the strip is handed to it, and each control gets a parent, so Qt
 * deletes it with the form. When the program shows the window, showEvent centres it before passing
 * the event on.
 */
#include "framework/C_Global_Form5.h"

#include "platform/controls/Bevel.h"
#include "platform/controls/Panel.h"
#include "platform/controls/ToolBar.h"

#include <QScreen>
#include <QShowEvent>

using platform::controls::Align;
using platform::controls::AlignedLayout;
using platform::controls::Bevel;
using platform::controls::Panel;
using platform::controls::ToolBar;

TF_Global_Form5::TF_Global_Form5(QWidget* parent)
    : platform::ui::Form(parent)
    , m_layout(new AlignedLayout(this)) {
    setObjectName(QStringLiteral("F_Global_Form5"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    setFixedSize(398, 210);
    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setPointSize(8);
    setFont(formFont);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    Panel_ToolBar = new Panel(this, QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->setColor(Qt::white);
    m_layout->addAligned(Panel_ToolBar, Align::Top, 37);

    Panel_TopToolBar = new Panel(Panel_ToolBar, QStringLiteral("Panel_TopToolBar"));
    Panel_TopToolBar->setColor(Qt::white);
    Panel_ToolBar->addAligned(Panel_TopToolBar, Align::Top, 5);

    ToolBar1 = new ToolBar(Panel_ToolBar, QStringLiteral("ToolBar1"));
    ToolBar1->setButtonSize(QSize(70, 26));
    ToolBar1->setColor(Qt::white);
    ToolBar1->setFlat(false);
    Panel_ToolBar->addAligned(ToolBar1, Align::Top, 30);

    // The spacer goes in before any button, so the buttons that derived screens append later come
    // after it.
    Panel_Separator_1 = new Panel(ToolBar1, QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setColor(Qt::white);
    Panel_Separator_1->setFixedSize(1, 26);
    ToolBar1->addItem(Panel_Separator_1);

    Bevel_Panel = new Bevel(Panel_ToolBar, QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setShape(Bevel::Shape::BottomLine);
    Panel_ToolBar->addAligned(Bevel_Panel, Align::Bottom, 3);
}

void TF_Global_Form5::showEvent(QShowEvent* event) {
    // Shown centred on the screen, not over whichever window happens to be its parent; a restore from
    // minimized (a spontaneous show) keeps the place the operator gave the window.
    QScreen* current = event->spontaneous() ? nullptr : screen();
    // Adding pos() turns the distance between the two centres into a position for the frame's
    // corner. With an available area of 1920 × 1040 at the origin (centre 959, 519) and a 400 ×
    // 240 frame at 0, 0 (centre 199, 119), the window moves to 760, 400.
    if (current != nullptr)
        move(current->availableGeometry().center() - frameGeometry().center() + pos());
    platform::ui::Form::showEvent(event);
}
