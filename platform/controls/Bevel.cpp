/*
 * Paints a two-tone etched line or frame in the palette's dark and light colours, redrawing when
 * the shape changes.
 */
#include "platform/controls/Bevel.h"

#include <QPainter>

namespace platform::controls {

Bevel::Bevel(QWidget* parent, const QString& name)
    : QWidget(parent) {
    setObjectName(name);
}

void Bevel::setShape(Shape shape) {
    m_shape = shape;
    update();
}

void Bevel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor highlight = palette().color(QPalette::Light);
    const QRect r = rect();
    auto etch = [&](int y) {
        painter.setPen(shadow);
        painter.drawLine(r.left(), y, r.right(), y);
        painter.setPen(highlight);
        painter.drawLine(r.left(), y + 1, r.right(), y + 1);
    };
    switch (m_shape) {
    case Shape::BottomLine:
        // The highlight goes one row below the shadow, so starting at bottom() - 1 keeps both
        // visible: at height 10 they land on rows 8 and 9.
        etch(r.bottom() - 1);
        break;
    case Shape::TopLine:
        etch(r.top());
        break;
    case Shape::Box:
        painter.setPen(shadow);
        // A one-pixel pen draws one pixel past a rectangle's width and height. In a 10x10 widget
        // the shadow frame spans 0 to 8 and the highlight frame 1 to 9.
        painter.drawRect(r.adjusted(0, 0, -2, -2));
        painter.setPen(highlight);
        painter.drawRect(r.adjusted(1, 1, -1, -1));
        break;
    }
}

} // namespace platform::controls
