#pragma once

#include "platform/grid/GridTableView.h"

#include <QPainter>
#include <QWidget>

#include <functional>

namespace platform::grid {

// The header and the footer are painted by the view itself; these areas only host the painting
// in the viewport's margins.
class GridTableView::PaintArea : public QWidget {
public:
    using Painter = std::function<void(QPainter&, const QRect&)>;
    PaintArea(QWidget* parent, Painter painter)
        : QWidget(parent)
        , m_painter(std::move(painter)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_painter(painter, rect());
    }

private:
    Painter m_painter;
};

} // namespace platform::grid
