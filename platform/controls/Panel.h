#pragma once

#include "platform/controls/AlignedLayout.h"

#include <QColor>
#include <QFrame>

namespace platform::controls {

// A plain container with a colour of its own and an optional raised or lowered edge. Its children
// are laid out by alignment (see AlignedLayout); a panel owns its layout.
class Panel : public QFrame {
    Q_OBJECT
public:
    enum class Edge { None, Raised, Lowered };

    explicit Panel(QWidget* parent = nullptr, const QString& name = QString());

    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    void setEdge(Edge edge);

    AlignedLayout* alignedLayout() const { return m_layout; }
    void addAligned(QWidget* child, Align align, int extent = 0) {
        m_layout->addAligned(child, align, extent);
    }

private:
    AlignedLayout* m_layout;
    QColor m_color;
};

} // namespace platform::controls
