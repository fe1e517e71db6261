#include "framework/C_Form5.h"

#include "platform/controls/DBGrid.h"
#include "platform/controls/Memo.h"
#include "platform/controls/PopupMenu.h"
#include "platform/controls/SpeedButton.h"
#include "platform/controls/ToolBar.h"
#include "platform/grid/GridTableView.h"
#include "platform/ui/Application.h"

#include <algorithm>

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>

using platform::controls::DBGrid;
using platform::controls::Glyph;
using platform::controls::Memo;
using platform::controls::PopupMenu;
using platform::controls::SpeedButton;

TF_Single_Form5::TF_Single_Form5(QWidget* parent)
    : TF_Global_Form5(parent) {
    setObjectName(QStringLiteral("F_Single_Form5"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // A sizeable border: the fixed size of the root screen becomes the initial size only.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(398, 210);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    setKeyPreview(true);

    B_Sair = addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"),
                           [this] { B_SairClick(); });
    B_Sair->setGlyph(Glyph::Exit);

    PopupMenu3 = new PopupMenu(this, QStringLiteral("PopupMenu3"));
    Sair1 = PopupMenu3->addItem(QStringLiteral("Sair1"), QStringLiteral("&Sair"),
                                QKeySequence(Qt::Key_Escape), [this] { Sair1Click(); });
}

SpeedButton* TF_Single_Form5::addToolButton(const QString& name, const QString& caption, const QString& hint,
                                            std::function<void()> handler, int width) {
    auto* button = new SpeedButton(ToolBar1, name);
    button->setCaption(caption);
    button->setHint(hint);
    button->setFlat(true);
    button->setGlyphAbove(true);
    button->setCaptionFont(SpeedButton::toolBarFont(), SpeedButton::toolBarColor());
    // The design width, unless the caption needs more with this machine's fonts.
    QString text = caption;
    text.remove(QLatin1Char('&'));
    const int captionWidth = QFontMetrics(SpeedButton::toolBarFont(), button).horizontalAdvance(text) + 10;
    button->setFixedSize(std::max(width, captionWidth), 26);
    button->onClick(std::move(handler));
    ToolBar1->addItem(button);
    return button;
}

void TF_Single_Form5::B_SairClick() {
    closeForm();
}

void TF_Single_Form5::Sair1Click() {
    B_Sair->performClick();
}

void TF_Single_Form5::formCreate() {
    platform::ui::Application::processMessages();
}

void TF_Single_Form5::formShow() {}

void TF_Single_Form5::formDestroy() {}

void TF_Single_Form5::formKeyPress(QChar& key) {
    if (key != QChar(u'\r'))
        return;
    QWidget* focused = focusWidget();
    if (auto* grid = qobject_cast<DBGrid*>(focused)) {
        // The key still reaches the grid afterwards.
        const int columns = grid->fieldColumnCount();
        if (columns > 0)
            grid->setSelectedIndex(grid->selectedIndex() + 1 < columns ? grid->selectedIndex() + 1 : 0);
        return;
    }
    if (Memo::isMultiLineText(focused) || platform::grid::GridTableView::isDataArea(focused))
        return;
    key = QChar();
    focusNextChild();
}

bool TF_Single_Form5::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !keyPreview() || !watched->isWidgetType())
        return TF_Global_Form5::eventFilter(watched, event);
    // The screen previews a key once, where it is first delivered: the focused control, or the screen
    // itself when no control has the focus. A key that a control passes on to its parent is not new.
    // (The base form tells the two apart by the event's address, which the next key may reuse.)
    auto* receiver = static_cast<QWidget*>(watched);
    QWidget* focused = QApplication::focusWidget();
    QWidget* firstReceiver = focused && focused->window() == this ? focused : this;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    if (receiver != firstReceiver || receiver->window() != this || keyEvent->text().isEmpty())
        return false;
    QChar key = keyEvent->text().at(0);
    platform::ui::Application::instance().guard(this, [this, &key] { formKeyPress(key); });
    return key.isNull();
}
