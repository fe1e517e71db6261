/*
 * Lines up widgets in a horizontal layout that ends in a stretch, which keeps them packed to the
 * left. addSeparator goes through addItem like any other item, and items reads the widgets back
 * from the layout in order.
 */
#include "platform/controls/ToolBar.h"

#include "platform/controls/ToolSeparator.h"

#include <QHBoxLayout>
#include <QPainter>

namespace platform::controls {

ToolBar::ToolBar(QWidget* parent, const QString& name)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this)) {
    setObjectName(name);
    setAutoFillBackground(true);
    m_layout->setContentsMargins(0, 2, 0, 2);
    m_layout->setSpacing(0);
    m_layout->addStretch(1);
}

void ToolBar::setColor(const QColor& color) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    // Child buttons inherit the palette, so they take the bar's colour as well.
    pal.setColor(QPalette::Button, color);
    setPalette(pal);
}

void ToolBar::setFlat(bool flat) {
    m_flat = flat;
    update();
}

void ToolBar::addItem(QWidget* item) {
    item->setParent(this);
    // Equal minimum and maximum mean a fixed size. Each direction is tested alone, so a separator
    // keeps its width and takes the button height.
    const bool fixedWidth = item->minimumWidth() == item->maximumWidth();
    const bool fixedHeight = item->minimumHeight() == item->maximumHeight();
    if (!fixedWidth)
        item->setFixedWidth(m_buttonSize.width());
    if (!fixedHeight)
        item->setFixedHeight(m_buttonSize.height());
    // Inserts before the closing stretch: with two items the count is 3, and the new one goes in
    // at index 2.
    m_layout->insertWidget(m_layout->count() - 1, item, 0, Qt::AlignVCenter);
    // setParent hides a widget, so it must be shown again.
    item->show();
}

QWidget* ToolBar::addSeparator(int width, bool divider, const QString& name) {
    auto* separator = new ToolSeparator(width, divider, this, name);
    addItem(separator);
    return separator;
}

QList<QWidget*> ToolBar::items() const {
    QList<QWidget*> result;
    for (int i = 0; i < m_layout->count(); ++i) {
        // The stretch has no widget and is skipped.
        if (QWidget* widget = m_layout->itemAt(i)->widget())
            result.append(widget);
    }
    return result;
}

void ToolBar::paintEvent(QPaintEvent*) {
    if (m_flat)
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, 0, width() - 1, 0);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
}

} // namespace platform::controls
