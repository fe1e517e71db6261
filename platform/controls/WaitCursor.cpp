/*
 * Pushes a wait cursor onto Qt's override stack on construction and pops it on destruction.
 */
#include "platform/controls/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace platform::controls {

WaitCursor::WaitCursor() {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursor::~WaitCursor() {
    QGuiApplication::restoreOverrideCursor();
}

} // namespace platform::controls
