/*
 * A widget of fixed width that stays blank or paints a dark line with a light one beside it, which
 * looks engraved.
 */
#include "platform/controls/ToolSeparator.h"

#include <QPainter>

namespace platform::controls {

ToolSeparator::ToolSeparator(int width, bool divider, QWidget* parent, const QString& name)
    : QWidget(parent)
    , m_divider(divider) {
    setObjectName(name);
    setFixedWidth(width);
}

void ToolSeparator::paintEvent(QPaintEvent*) {
    if (!m_divider)
        return;
    QPainter painter(this);
    // The pair straddles the middle: a width of 8 gives lines at 3 and 4.
    const int x = width() / 2 - 1;
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(x, 2, x, height() - 3);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(x + 1, 2, x + 1, height() - 3);
}

} // namespace platform::controls
