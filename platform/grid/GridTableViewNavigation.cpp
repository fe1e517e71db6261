// The table view's focus and navigation: the focused cell, Tab and Enter through the cells, the keys
// and the mouse.
#include "platform/grid/GridTableView.h"

#include "platform/grid/GridColumn.h"
#include "platform/ui/Application.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace platform::grid {

// Qt event handlers must not let exceptions escape, so work that can raise goes through here. A
// throw ends the handler at that point, and its remaining steps do not run.
void GridTableView::guarded(const std::function<void()>& handler) {
    ui::Application::instance().guard(this, handler);
}

void GridTableView::setFocusedColumn(GridColumn* column) {
    m_focusedColumn = column;
    ensureVisible(-1, column);
    viewport()->update();
}

// The open editor is posted before anything moves; if that raises, the focused row and column are
// still those of the cell being edited. Focusing the cell already being edited leaves its editor
// open.
void GridTableView::focusCell(int row, GridColumn* column) {
    if (isEditing() && (row != focusedRow() || column != m_editColumn))
        postEditor();
    m_focusedColumn = column;
    m_controller.setFocusedRow(row);
    ensureVisible(row, column);
    viewport()->update();
}

// The starting row itself is not tested and may lie just outside the grid: -1 with step 1 begins
// at row 0, and rowCount() with step -1 begins at the last row. The step must not be 0. Returns -1
// when only group rows, or none, lie that way.
int GridTableView::nextDataRow(int row, int step) const {
    for (int candidate = row + step; candidate >= 0 && candidate < m_controller.rowCount();
         candidate += step) {
        if (!m_controller.isGroupRow(candidate))
            return candidate;
    }
    return -1;
}

bool GridTableView::moveToNextCell(bool forward) {
    const QList<GridColumn*> shown = visibleColumns();
    if (shown.isEmpty() || m_controller.dataRowCount() == 0)
        return false;
    int row = focusedRow();
    int position = m_focusedColumn ? static_cast<int>(shown.indexOf(m_focusedColumn.data())) : -1;
    // From a group row the walk enters the nearest data row at its edge. With 4 shown columns,
    // forward sets -1, which the step below turns into 0, and backward sets 4, which becomes 3.
    if (row < 0 || m_controller.isGroupRow(row)) {
        row = nextDataRow(row, forward ? 1 : -1);
        position = forward ? -1 : static_cast<int>(shown.size());
    }
    position += forward ? 1 : -1;
    // With 3 shown columns, going forward from position 2 gives 3, so the next data row is entered
    // at 0; going back from 0 gives -1, so the previous one is entered at 2. With a single data
    // row the wrap leads back to that same row.
    if (position < 0 || position >= shown.size()) {
        int next = nextDataRow(row, forward ? 1 : -1);
        // Tab cycles: past the last cell it starts again at the first line.
        if (next < 0)
            next = nextDataRow(forward ? -1 : m_controller.rowCount(), forward ? 1 : -1);
        row = next;
        position = forward ? 0 : static_cast<int>(shown.size()) - 1;
    }
    if (row < 0)
        return false;
    focusCell(row, shown[position]);
    return true;
}

// Qt calls this for a plain Tab or Backtab before keyPressEvent sees the key. It returns true even
// if no cell could be reached, so Tab stays in the grid. While an editor is closing, the call may
// come from the hiding widget rather than a key, and the base class handles it.
bool GridTableView::focusNextPrevChild(bool next) {
    if (!m_nextCellOnTab || m_closingEditor)
        return QAbstractScrollArea::focusNextPrevChild(next);
    guarded([&] { moveToNextCell(next); });
    return true;
}

void GridTableView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // Without a focused column the keys that edit or open a cell would have nothing to act on, so
    // the first visible one is taken.
    if (!m_focusedColumn && !visibleColumns().isEmpty())
        m_focusedColumn = visibleColumns().first();
    viewport()->update();
}

void GridTableView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void GridTableView::keyPressEvent(QKeyEvent* event) {
    const int row = focusedRow();
    const int page = visibleRowCount();
    const QList<GridColumn*> shown = visibleColumns();
    const int position = m_focusedColumn ? static_cast<int>(shown.indexOf(m_focusedColumn.data())) : -1;
    auto moveRow = [&](int target) {
        if (m_controller.rowCount() == 0)
            return;
        // Moves past an end stop there: Page Down from row 95 of 100 with a page of 20 aims at 115
        // and lands on 99. The empty grid is turned away above because clamp needs a valid range.
        // Group rows are stops here, unlike in moveToNextCell.
        target = std::clamp(target, 0, m_controller.rowCount() - 1);
        guarded([&] { focusCell(target, m_focusedColumn); });
    };
    auto moveColumn = [&](int target) {
        // Left and Right do not wrap. With no focused column the position is -1, so Right picks
        // the first column and Left does nothing.
        if (target >= 0 && target < shown.size())
            setFocusedColumn(shown[target]);
    };
    switch (event->key()) {
    case Qt::Key_Up:
        moveRow(row - 1);
        return;
    case Qt::Key_Down:
        moveRow(row + 1);
        return;
    case Qt::Key_PageUp:
        moveRow(row - page);
        return;
    case Qt::Key_PageDown:
        moveRow(row + page);
        return;
    case Qt::Key_Home:
        if (event->modifiers() & Qt::ControlModifier)
            moveRow(0);
        else
            moveColumn(0);
        return;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier)
            moveRow(m_controller.rowCount() - 1);
        else
            moveColumn(static_cast<int>(shown.size()) - 1);
        return;
    case Qt::Key_Left:
        moveColumn(position - 1);
        return;
    case Qt::Key_Right:
        moveColumn(position + 1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_nextCellOnEnter) {
            guarded([this] { moveToNextCell(true); });
            return;
        }
        // An ignored key travels on to the parent widget, where a dialog can use Enter for its
        // default button.
        event->ignore();
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Where Tab walks the cells, Ctrl+Tab is the way out to the screen's next control, as in the
        // pack's grids: without it the keyboard could never leave the grid.
        if (event->modifiers() & Qt::ControlModifier) {
            // The base version is named explicitly, because this class's override would walk to
            // the next cell instead of leaving the grid.
            QAbstractScrollArea::focusNextPrevChild(event->key() == Qt::Key_Tab &&
                                                    !(event->modifiers() & Qt::ShiftModifier));
            return;
        }
        break;
    case Qt::Key_F2:
        guarded([this] { showEditor(); });
        return;
    case Qt::Key_Space:
        // showEditor toggles the box. In other columns Space falls through to the typed text below
        // and opens the editor with a blank in it.
        if (m_focusedColumn && m_focusedColumn->editor().kind == ColumnEditor::Kind::CheckBox) {
            guarded([this] { showEditor(); });
            return;
        }
        break;
    default:
        break;
    }
    const QString typed = event->text();
    // isPrint keeps out keys whose text is a control character, such as Backspace or Tab, and the
    // modifier test keeps shortcuts from opening an editor.
    if (!typed.isEmpty() && typed.at(0).isPrint() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && canEdit(row, m_focusedColumn)) {
        guarded([&] { showEditor(typed); });
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void GridTableView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // Taking the focus makes an open line or date editor post through eventFilter, so a click
    // below the last row also keeps what was typed.
    setFocus(Qt::MouseFocusReason);
    const int row = rowAt(event->position().toPoint().y());
    if (row < 0)
        return;
    // A group row has no cells of its own, so the focused column is kept for when the focus
    // returns to a data row.
    GridColumn* column =
        m_controller.isGroupRow(row) ? m_focusedColumn.data() : columnAt(event->position().toPoint().x());
    guarded([&] {
        // showEditor works on the focused cell, so this has to come first; if it raises, no editor
        // opens on the clicked cell.
        focusCell(row, column);
        // The pack's editors open on the first click, and a check box ticks on it.
        if (!m_controller.isGroupRow(row) && canEdit(row, column))
            showEditor();
    });
}

void GridTableView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || rowAt(event->position().toPoint().y()) < 0)
        return;
    // An empty std::function throws when called, so the handler is optional only because of this
    // test.
    if (m_dblClick)
        guarded(m_dblClick);
}

} // namespace platform::grid
