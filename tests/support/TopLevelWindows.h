#pragma once

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

// Deletes every top-level window with this object name. Deleting a screen deletes the windows it owns,
// which may stand later in the same list: they are guarded before any is deleted.
inline void deleteTopLevelWindows(const QString& name) {
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == name)
            windows << window;
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
}
