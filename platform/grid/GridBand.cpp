/*
 * Holds a band's caption, visibility and header style; each setter emits changed, even for an
 * equal value, and the banded view answers with columnsChanged.
 */
#include "platform/grid/GridBand.h"

namespace platform::grid {

GridBand::GridBand(QObject* view, const QString& caption)
    : QObject(view)
    , m_caption(caption) {}

void GridBand::setCaption(const QString& caption) {
    m_caption = caption;
    emit changed();
}

void GridBand::setVisible(bool visible) {
    m_visible = visible;
    emit changed();
}

void GridBand::setHeaderStyle(const GridStyle& style) {
    m_headerStyle = style;
    emit changed();
}

} // namespace platform::grid
