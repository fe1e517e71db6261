#pragma once

#include <QFrame>

namespace platform::grid {

class GridTableView;
class GridBandedTableView;

// The grid control of the pack: a frame holding one view (its level) that fills it. Screens find the
// grid, its view and the view's columns by their object names.
class Grid : public QFrame {
    Q_OBJECT
public:
    explicit Grid(QWidget* parent = nullptr, const QString& name = QString());

    GridTableView* addTableView(const QString& name);
    GridBandedTableView* addBandedTableView(const QString& name);
    GridTableView* view() const { return m_view; }

private:
    void setView(GridTableView* view);

    GridTableView* m_view = nullptr;
};

} // namespace platform::grid
