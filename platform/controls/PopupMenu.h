#pragma once

#include <QKeySequence>
#include <QMenu>
#include <QPointer>

#include <functional>

namespace platform::controls {

// The pop-up menu of a control (its owner): shown on a right click, and its items' shortcuts work
// while the focus is in the owner or in any control inside it. A key is looked up from the focused
// control outwards, in the pop-up menu of each control up to the window, and the nearest item with
// that shortcut wins; a control that claims the key itself (it accepts the shortcut override, as
// an edit does for its own editing keys) keeps it. Qt's own shortcut contexts cannot express
// "nearest wins": two menus on nested controls with one key would be ambiguous and neither fires.
class PopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit PopupMenu(QWidget* owner, const QString& name = QString());

    QWidget* owner() const { return m_owner; }

    // The handler runs inside the application's exception guard.
    QAction* addItem(const QString& name, const QString& caption, const QKeySequence& shortcut,
                     std::function<void()> handler);
    QAction* item(const QString& name) const;

    // The enabled, visible item whose shortcut is the key, if any.
    QAction* itemForKey(const QKeySequence& key) const;

    // The nearest pop-up menu item for the key, from the widget outwards to its window.
    static QAction* findShortcut(QWidget* focus, const QKeySequence& key);

private:
    QPointer<QWidget> m_owner;
};

} // namespace platform::controls
