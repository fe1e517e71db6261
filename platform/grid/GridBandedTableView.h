#pragma once

#include "platform/grid/GridTableView.h"

namespace platform::grid {

class GridBand;

// A table view whose columns sit under bands: a row of band captions over the column headers, each
// band with its own header colours. Columns are shown band by band, in the order of the bands and,
// within a band, in the order they were created; hiding a band hides its columns.
class GridBandedTableView : public GridTableView {
    Q_OBJECT
public:
    explicit GridBandedTableView(QWidget* parent = nullptr, const QString& name = QString());

    GridBand* addBand(const QString& caption);
    GridBand* band(int index) const;
    int bandCount() const { return static_cast<int>(m_bands.size()); }

protected:
    int bandRowHeight() const override;
    void paintBands(QPainter& painter, const QRect& area, int xOffset) override;
    QList<GridColumn*> orderedColumns() const override;
    bool isColumnShown(const GridColumn* column) const override;

private:
    std::vector<GridBand*> m_bands;
};

} // namespace platform::grid
