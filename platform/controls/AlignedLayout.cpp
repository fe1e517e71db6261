/*
 * Docks child widgets against the edges of a rectangle that shrinks as each one is placed, then
 * gives the clients the remainder. Addition order is kept in one vector of entries, which
 * setGeometry walks once per side, so the order within a side comes from the vector and the order
 * between sides from the loop. The size calculations read the same entries and, like placement,
 * skip items that report themselves empty. The layout owns the items it holds until takeAt hands
 * one back.
 */
#include "platform/controls/AlignedLayout.h"

#include <QWidget>

#include <algorithm>

namespace platform::controls {

AlignedLayout::AlignedLayout(QWidget* parent)
    : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

// takeAt erases the entry before returning its item, so an item already handed to a caller is not
// deleted a second time here.
AlignedLayout::~AlignedLayout() {
    for (Entry& entry : m_entries)
        delete entry.item;
}

void AlignedLayout::addAligned(QWidget* widget, Align side, int extent) {
    auto found = std::find_if(m_entries.begin(), m_entries.end(),
                              [widget](const Entry& entry) { return entry.item->widget() == widget; });
    if (found != m_entries.end()) {
        // The entry is copied before the erase, which invalidates the iterator. The same layout
        // item is reused, so nothing is allocated or freed when a widget changes side.
        Entry moved = *found;
        m_entries.erase(found);
        moved.align = side;
        moved.extent = extent;
        m_entries.push_back(moved);
    } else {
        // QWidgetItem only points at the widget; this call is what makes the widget a child of the
        // layout's parent widget.
        addChildWidget(widget);
        m_entries.push_back({new QWidgetItem(widget), side, extent});
    }
    invalidate();
}

void AlignedLayout::addItem(QLayoutItem* item) {
    m_entries.push_back({item, Align::Client, 0});
}

QLayoutItem* AlignedLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? m_entries[static_cast<size_t>(index)].item : nullptr;
}

QLayoutItem* AlignedLayout::takeAt(int index) {
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem* item = m_entries[static_cast<size_t>(index)].item;
    m_entries.erase(m_entries.begin() + index);
    return item;
}

int AlignedLayout::extentOf(const Entry& entry) const {
    // A positive extent wins; zero or a negative value falls back to the size hint, read along the
    // axis the side consumes.
    if (entry.extent > 0)
        return entry.extent;
    const QSize hint = entry.item->sizeHint();
    return entry.align == Align::Left || entry.align == Align::Right ? hint.width() : hint.height();
}

QSize AlignedLayout::totalSize(bool minimum) const {
    int fixedHeight = 0;
    int fixedWidth = 0;
    QSize client(0, 0);
    for (const Entry& entry : m_entries) {
        if (entry.item->isEmpty())
            continue;
        switch (entry.align) {
        case Align::Top:
        case Align::Bottom:
            fixedHeight += extentOf(entry);
            break;
        case Align::Left:
        case Align::Right:
            fixedWidth += extentOf(entry);
            break;
        case Align::Client:
            // Clients all receive the same rectangle, so the largest width and height count, not
            // the sum: hints of 100x40 and 80x60 need 100x60.
            client = client.expandedTo(minimum ? entry.item->minimumSize() : entry.item->sizeHint());
            break;
        }
    }
    const QMargins margins = contentsMargins();
    return {fixedWidth + client.width() + margins.left() + margins.right(),
            fixedHeight + client.height() + margins.top() + margins.bottom()};
}

QSize AlignedLayout::sizeHint() const {
    return totalSize(false);
}

// Edge children still count at their full extent here, because setGeometry never squeezes them;
// only the clients' share drops to their minimum size.
QSize AlignedLayout::minimumSize() const {
    return totalSize(true);
}

void AlignedLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    QRect free = rect.marginsRemoved(contentsMargins());
    // The framework aligns all top children, then bottom, left and right, and gives the client
    // whatever is left; following the same order keeps screens looking as designed.
    for (Align side : {Align::Top, Align::Bottom, Align::Left, Align::Right}) {
        for (const Entry& entry : m_entries) {
            if (entry.align != side || entry.item->isEmpty())
                continue;
            const int extent = extentOf(entry);
            QRect placed;
            switch (side) {
            case Align::Top:
                placed = QRect(free.left(), free.top(), free.width(), extent);
                free.setTop(free.top() + extent);
                break;
            case Align::Bottom:
                // QRect's bottom() is the last row inside the rectangle, hence the + 1. With free
                // rows 0 to 99 and an extent of 30, the child covers rows 70 to 99 and free then
                // ends at row 69.
                placed = QRect(free.left(), free.bottom() - extent + 1, free.width(), extent);
                free.setBottom(free.bottom() - extent);
                break;
            case Align::Left:
                placed = QRect(free.left(), free.top(), extent, free.height());
                free.setLeft(free.left() + extent);
                break;
            case Align::Right:
                placed = QRect(free.right() - extent + 1, free.top(), extent, free.height());
                free.setRight(free.right() - extent);
                break;
            case Align::Client:
                break;
            }
            entry.item->setGeometry(placed);
        }
    }
    // Clients go last because free is final only after the edge children have taken their share.
    // Several visible clients overlap in that same area.
    for (const Entry& entry : m_entries) {
        if (entry.align == Align::Client && !entry.item->isEmpty())
            entry.item->setGeometry(free);
    }
}

} // namespace platform::controls
