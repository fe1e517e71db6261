/*
 * Sets the memo's name and Tab behaviour, and tells multi-line text boxes from other widgets.
 */
#include "platform/controls/Memo.h"

#include <QTextEdit>

namespace platform::controls {

Memo::Memo(QWidget* parent, const QString& name)
    : QPlainTextEdit(parent) {
    setObjectName(name);
    setTabChangesFocus(true);
}

bool Memo::isMultiLineText(const QWidget* widget) {
    // The two Qt classes are unrelated, so both are tested; a null widget gives false.
    return qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget);
}

} // namespace platform::controls
