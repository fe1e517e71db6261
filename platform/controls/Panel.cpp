/*
 * Builds a frame whose background comes from its palette and whose edge and layout margins are
 * kept in step by setEdge.
 */
#include "platform/controls/Panel.h"

namespace platform::controls {

Panel::Panel(QWidget* parent, const QString& name)
    : QFrame(parent)
    , m_layout(new AlignedLayout(this)) {
    setObjectName(name);
    // Without this a child widget does not paint its Window colour, and setColor would have no
    // visible effect.
    setAutoFillBackground(true);
    // Needs m_layout, since it also sets the layout's margins.
    setEdge(Edge::None);
}

void Panel::setColor(const QColor& color) {
    m_color = color;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
}

void Panel::setEdge(Edge edge) {
    switch (edge) {
    case Edge::None:
        setFrameStyle(QFrame::NoFrame);
        break;
    case Edge::Raised:
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        break;
    case Edge::Lowered:
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        break;
    }
    setLineWidth(1);
    // The layout must start inside the edge, or children would paint over it.
    const int inset = edge == Edge::None ? 0 : 1;
    m_layout->setContentsMargins(inset, inset, inset, inset);
}

} // namespace platform::controls
