#include "platform/controls/PopupMenu.h"

#include "platform/ui/Application.h"

#include <QApplication>
#include <QKeyEvent>

namespace platform::controls {

namespace {

// The keypad's Enter is the same key as Return for the operator.
QKeySequence keyOf(const QKeyEvent* event) {
    int key = event->key();
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key)));
}

// One filter for the whole application: it sees a key before the focused control does, asks that
// control whether it claims the key, and otherwise runs the nearest menu item. The question goes
// through the control's event filters too: a grid answers for its in-place editor that way.
class ShortcutDispatcher : public QObject {
public:
    // The filter installed last runs first. Re-installing it with every new menu keeps menu shortcuts
    // ahead of a form's key preview (a form installs its own filter when it is created, before its
    // menus), as the framework checks shortcuts before the form sees the character.
    static void ensureFirst() {
        static QPointer<ShortcutDispatcher> dispatcher;
        if (!dispatcher)
            dispatcher = new ShortcutDispatcher(qApp);
        qApp->removeEventFilter(dispatcher);
        qApp->installEventFilter(dispatcher);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        QWidget* focus = QApplication::focusWidget();
        // Only the first delivery counts; a key that propagates to a parent was already looked up.
        if (!focus || watched != focus)
            return false;
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        const QKeySequence key = keyOf(keyEvent);
        QAction* action = PopupMenu::findShortcut(focus, key);
        if (!action)
            return false;
        QKeyEvent override(QEvent::ShortcutOverride, keyEvent->key(), keyEvent->modifiers(),
                           keyEvent->text());
        override.ignore();
        QCoreApplication::sendEvent(focus, &override);
        if (override.isAccepted())
            return false;
        action->trigger();
        return true;
    }

private:
    using QObject::QObject;
};

} // namespace

PopupMenu::PopupMenu(QWidget* owner, const QString& name)
    : QMenu(owner)
    , m_owner(owner) {
    setObjectName(name);
    ShortcutDispatcher::ensureFirst();
    owner->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(owner, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { popup(m_owner->mapToGlobal(pos)); });
}

QAction* PopupMenu::addItem(const QString& name, const QString& caption, const QKeySequence& shortcut,
                            std::function<void()> handler) {
    QAction* action = addAction(caption);
    action->setObjectName(name);
    // The shortcut is shown in the menu only; the dispatcher above decides when it fires.
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WidgetShortcut);
    connect(action, &QAction::triggered, this,
            [this, handler = std::move(handler)] { ui::Application::instance().guard(this, handler); });
    return action;
}

QAction* PopupMenu::item(const QString& name) const {
    return findChild<QAction*>(name);
}

QAction* PopupMenu::itemForKey(const QKeySequence& key) const {
    for (QAction* action : actions()) {
        if (action->isEnabled() && action->isVisible() && !action->isSeparator() && action->shortcut() == key)
            return action;
    }
    return nullptr;
}

QAction* PopupMenu::findShortcut(QWidget* focus, const QKeySequence& key) {
    for (QWidget* widget = focus; widget; widget = widget->parentWidget()) {
        for (PopupMenu* menu : widget->findChildren<PopupMenu*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (menu->owner() != widget)
                continue;
            if (QAction* action = menu->itemForKey(key))
                return action;
        }
        if (widget->isWindow())
            break;
    }
    return nullptr;
}

} // namespace platform::controls
