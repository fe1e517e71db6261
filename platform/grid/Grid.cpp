/*
 * Builds a framed widget around a single view; both add methods create the view as a child and
 * hand it to setView, which replaces the one before.
 */
#include "platform/grid/Grid.h"

#include "platform/grid/GridBandedTableView.h"

#include <QVBoxLayout>

namespace platform::grid {

Grid::Grid(QWidget* parent, const QString& name)
    : QFrame(parent) {
    setObjectName(name);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
}

GridTableView* Grid::addTableView(const QString& name) {
    auto* view = new GridTableView(this, name);
    setView(view);
    return view;
}

GridBandedTableView* Grid::addBandedTableView(const QString& name) {
    auto* view = new GridBandedTableView(this, name);
    setView(view);
    return view;
}

void Grid::setView(GridTableView* view) {
    // Deleting the old view also removes it from the layout; pointers a caller kept to it dangle.
    delete m_view;
    m_view = view;
    layout()->addWidget(view);
    // The view's frame would draw a second edge inside the grid's own.
    view->setFrameStyle(QFrame::NoFrame);
    setFocusProxy(view);
}

} // namespace platform::grid
