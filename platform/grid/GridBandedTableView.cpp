/*
 * Extends the table view with a row of captions, each spanning the columns that carry its band's
 * index. Adding or changing a band calls columnsChanged. The overrides of orderedColumns and
 * isColumnShown group columns by band and hide those of a hidden band, and paintBands derives each
 * caption's extent from the column places.
 */
#include "platform/grid/GridBandedTableView.h"

#include "platform/grid/GridBand.h"
#include "platform/grid/GridColumn.h"

#include <QPainter>

#include <algorithm>

namespace platform::grid {

GridBandedTableView::GridBandedTableView(QWidget* parent, const QString& name)
    : GridTableView(parent, name) {}

GridBand* GridBandedTableView::addBand(const QString& caption) {
    auto* band = new GridBand(this, caption);
    m_bands.push_back(band);
    connect(band, &GridBand::changed, this, [this] { columnsChanged(false); });
    columnsChanged(false);
    return band;
}

GridBand* GridBandedTableView::band(int index) const {
    // An index outside the list gives null, so a column may carry one that matches no band.
    return index >= 0 && index < bandCount() ? m_bands[static_cast<size_t>(index)] : nullptr;
}

int GridBandedTableView::bandRowHeight() const {
    return m_bands.empty() ? 0 : QFontMetrics(styles().bandHeader.font.value_or(font())).height() + 8;
}

QList<GridColumn*> GridBandedTableView::orderedColumns() const {
    QList<GridColumn*> ordered = GridTableView::orderedColumns();
    // The sort must be stable to keep the base order within a band: columns A, B, C, D with band
    // indexes 1, 0, 1, 0 come out as B, D, A, C.
    std::stable_sort(ordered.begin(), ordered.end(), [](const GridColumn* a, const GridColumn* b) {
        return a->bandIndex() < b->bandIndex();
    });
    return ordered;
}

bool GridBandedTableView::isColumnShown(const GridColumn* column) const {
    const GridBand* owner = band(column->bandIndex());
    // A column without a band is shown or hidden by the base rule alone.
    return GridTableView::isColumnShown(column) && (!owner || owner->isVisible());
}

void GridBandedTableView::paintBands(QPainter& painter, const QRect& area, int xOffset) {
    painter.fillRect(area, palette().color(QPalette::Mid));
    const std::vector<ColumnPlace>& places = columnPlaces();
    auto edgeColour = [this](QPalette::ColorRole role) {
        return palette().color(role);
    };
    const QRect indent(area.left() - xOffset, area.top(), groupIndent(), area.height());
    painter.fillRect(indent, palette().color(QPalette::Button));
    for (int index = 0; index < bandCount(); ++index) {
        const GridBand* current = m_bands[static_cast<size_t>(index)];
        // -1 marks that no column of this band has been met yet.
        int left = -1;
        int right = -1;
        for (const ColumnPlace& place : places) {
            if (place.column->bandIndex() != index)
                continue;
            // Widens one span over the band's columns, which relies on them standing side by side.
            // Columns at x 40 (width 60) and x 100 (width 80) give 40 to 180; with xOffset 30 the
            // caption starts at 10 and is 140 wide.
            left = left < 0 ? place.x : std::min(left, place.x);
            right = std::max(right, place.x + place.width);
        }
        if (left < 0 || !current->isVisible())
            continue;
        const QRect rect(left - xOffset, area.top(), right - left, area.height());
        const GridStyle& style = current->headerStyle();
        // The band's own colour wins, then the view's band header style, then the palette.
        painter.fillRect(
            rect, style.color.value_or(styles().bandHeader.color.value_or(edgeColour(QPalette::Button))));
        painter.setPen(edgeColour(QPalette::Light));
        painter.drawLine(rect.topLeft(), rect.topRight());
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
        painter.setPen(edgeColour(QPalette::Dark));
        painter.drawLine(rect.topRight(), rect.bottomRight());
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        painter.setFont(
            style.font.value_or(styles().bandHeader.font.value_or(styles().font.value_or(font()))));
        painter.setPen(style.textColor.value_or(
            styles().bandHeader.textColor.value_or(edgeColour(QPalette::ButtonText))));
        painter.drawText(rect.adjusted(3, 0, -3, 0), Qt::AlignCenter, current->caption());
    }
}

} // namespace platform::grid
