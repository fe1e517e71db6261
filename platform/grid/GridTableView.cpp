/*
 * Lays out, scrolls and measures a table of records, and turns their values into the text shown
 * for cells, group rows and footer. Changes of columns, rows, styles or size end in updateLayout,
 * which computes the row height, the margins and the column places; hit testing and scrolling then
 * read those places rather than the columns. Rows come from the controller, whose signals drive
 * layout and repainting. Field positions are cached beside the columns and must be refreshed
 * whenever the columns or the query change.
 */
#include "platform/grid/GridTableView.h"

#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLocalizer.h"
#include "platform/grid/GridMemoPopup.h"
#include "platform/grid/GridPaintArea.h"
#include "platform/grid/GridViewParts.h"

#include <QScrollBar>

#include <algorithm>

namespace platform::grid {

namespace {

// Reduces a field name to characters fit for an object name: ORDER.ID gives ORDERID. Different
// fields can give the same result.
QString identifierPart(const QString& fieldName) {
    QString part;
    for (QChar c : fieldName) {
        if (c.isLetterOrNumber() || c == u'_')
            part += c;
    }
    return part;
}

} // namespace

GridTableView::GridTableView(QWidget* parent, const QString& name)
    : QAbstractScrollArea(parent)
    , m_header(new PaintArea(this, [this](QPainter& p, const QRect& r) { paintHeader(p, r); }))
    , m_footer(new PaintArea(this, [this](QPainter& p, const QRect& r) { paintFooter(p, r); })) {
    setObjectName(name);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Base);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The field positions come first because a reopened query may number its fields differently.
    // An open editor is cancelled, since its row may now stand for another record.
    connect(&m_controller, &GridDataController::rowsChanged, this, [this] {
        refreshFieldIndexes();
        if (isEditing())
            cancelEditor();
        updateLayout();
        viewport()->update();
        m_footer->update();
    });
    connect(&m_controller, &GridDataController::focusedRowChanged, this, [this](int row) {
        ensureVisible(row, m_focusedColumn);
        viewport()->update();
    });
    connect(&m_controller, &GridDataController::recordDataChanged, this, [this] { viewport()->update(); });
    connect(&GridLocalizer::instance(), &GridLocalizer::changed, this, [this] {
        m_header->update();
        viewport()->update();
    });
    // Virtual calls made during construction reach this class's own versions, so what a derived
    // view adds, such as a band row, counts from a later layout.
    updateLayout();
}

GridTableView::~GridTableView() = default;

void GridTableView::setDataSource(data::DataSource* source) {
    // The previous source must be read before the controller takes the new one. Just the view's
    // own connection is cut here; the controller cuts those it made itself.
    if (data::DataSource* previous = m_controller.dataSource())
        disconnect(previous, &data::DataSource::updatingRecord, this, nullptr);
    m_controller.setDataSource(source);
    // A command that moves or checks the query (a tool-bar button takes no focus, so the editor never
    // loses it) must see the value still typed in an open editor.
    if (source)
        connect(source, &data::DataSource::updatingRecord, this, [this] {
            // m_closingEditor keeps an update raised while the editor is being closed from posting
            // it a second time. A memo pop-up is left out because it posts each change as it is
            // typed.
            if (isEditing() && !m_closingEditor && !dynamic_cast<MemoPopup*>(m_editor.data()))
                guarded([this] { postEditor(); });
        });
}

data::DataSource* GridTableView::dataSource() const {
    return m_controller.dataSource();
}

GridColumn* GridTableView::createColumn(const QString& fieldName, const QString& caption) {
    auto* column = new GridColumn(this, objectName() + identifierPart(fieldName), fieldName);
    // A null caption keeps the field name that the constructor set, while an empty one gives a
    // blank header. Setting it before the signal is connected avoids an extra layout.
    if (!caption.isNull())
        column->setCaption(caption);
    m_columns.push_back(column);
    connect(column, &GridColumn::changed, this, &GridTableView::columnsChanged);
    columnsChanged(false);
    return column;
}

GridColumn* GridTableView::columnByFieldName(const QString& fieldName) const {
    // Screens ask on every record move, nearly always in the case the column was given: an exact
    // comparison stops at the length, a case-blind one compares characters.
    for (GridColumn* column : m_columns) {
        if (column->fieldName() == fieldName)
            return column;
    }
    for (GridColumn* column : m_columns) {
        if (column->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return column;
    }
    return nullptr;
}

QList<GridColumn*> GridTableView::orderedColumns() const {
    return {m_columns.begin(), m_columns.end()};
}

bool GridTableView::isColumnShown(const GridColumn* column) const {
    return column->isVisible() && column->groupIndex() < 0;
}

// Order and visibility come from two virtual methods, so a derived view can rearrange or hide
// columns without its own layout code. The result is a separate list, which lets applyBestFit
// change columns while walking it.
QList<GridColumn*> GridTableView::visibleColumns() const {
    QList<GridColumn*> shown;
    for (GridColumn* column : orderedColumns()) {
        if (isColumnShown(column))
            shown.append(column);
    }
    return shown;
}

void GridTableView::columnsChanged(bool grouping) {
    if (grouping) {
        std::vector<GridColumn*> grouped;
        for (GridColumn* column : m_columns) {
            if (column->groupIndex() >= 0)
                grouped.push_back(column);
        }
        // The group indexes set the order of the levels and need not be consecutive: 0 and 5
        // become levels 0 and 1. Columns with the same index keep their creation order.
        std::stable_sort(grouped.begin(), grouped.end(),
                         [](GridColumn* a, GridColumn* b) { return a->groupIndex() < b->groupIndex(); });
        QStringList fields;
        for (GridColumn* column : grouped)
            fields << column->fieldName();
        m_controller.setGroupingFields(fields);
    }
    // Needed even after a grouping change: the controller rebuilds, and so refreshes these through
    // rowsChanged, just when the list of grouping fields differs.
    refreshFieldIndexes();
    if (m_focusedColumn && !visibleColumns().contains(m_focusedColumn.data()))
        m_focusedColumn = nullptr;
    if (isEditing() && !canEdit(focusedRow(), m_editColumn))
        cancelEditor();
    updateLayout();
    m_header->update();
    m_footer->update();
    viewport()->update();
}

void GridTableView::refreshFieldIndexes() {
    // Runs parallel to m_columns. A -1 marks a column whose field the query lacks, and all stay -1
    // while no query is open, so cells then read as empty.
    m_fieldIndexes.assign(m_columns.size(), -1);
    data::Query* q = query();
    if (!q)
        return;
    for (size_t position = 0; position < m_columns.size(); ++position) {
        if (data::Field* field = q->findField(m_columns[position]->fieldName()))
            m_fieldIndexes[position] = field->index();
    }
}

int GridTableView::fieldIndex(const GridColumn* column) const {
    const auto found = std::find(m_columns.begin(), m_columns.end(), column);
    if (found == m_columns.end())
        return -1;
    const auto position = static_cast<size_t>(found - m_columns.begin());
    return position < m_fieldIndexes.size() ? m_fieldIndexes[position] : -1;
}

void GridTableView::setEditingAllowed(bool allowed) {
    m_editingAllowed = allowed;
    if (!allowed && isEditing())
        cancelEditor();
    viewport()->update();
}

void GridTableView::setColumnAutoWidth(bool on) {
    m_columnAutoWidth = on;
    updateLayout();
    viewport()->update();
    m_header->update();
}

void GridTableView::setGroupByBoxVisible(bool visible) {
    m_groupByBoxVisible = visible;
    updateLayout();
}

void GridTableView::setFooterVisible(bool visible) {
    m_footerVisible = visible;
    updateLayout();
}

void GridTableView::setStyles(const GridStyleSheet& styles) {
    m_styles = styles;
    updateLayout();
    m_header->update();
    m_footer->update();
    viewport()->update();
}

// A style's font names only what it sets; the rest comes from the view's own font, as a painter on
// the view resolves it, so that what is measured is what is painted.
QFont GridTableView::partFont(const GridStyle& style) const {
    if (style.font)
        return style.font->resolve(font());
    return m_styles.font ? m_styles.font->resolve(font()) : font();
}

QFont GridTableView::contentFont() const {
    return partFont(m_styles.content);
}

void GridTableView::applyBestFit() {
    data::Query* q = query();
    const QFontMetrics content(contentFont());
    const QFontMetrics header(partFont(m_styles.header));
    for (GridColumn* column : visibleColumns()) {
        int width = header.horizontalAdvance(column->caption()) + 12;
        // Every record of the query is measured, not just the rows in view, so the cost grows with
        // records times columns. A check box column goes by its caption alone.
        if (q && column->editor().kind != ColumnEditor::Kind::CheckBox) {
            for (int record = 0; record < q->recordCount(); ++record)
                width = std::max(width, content.horizontalAdvance(displayText(record, column)) + 8);
        }
        column->setWidth(width);
    }
}

void GridTableView::addFooterCount(GridColumn* column, const QString& format) {
    m_footerCounts.push_back({column, format});
    m_footer->update();
}

QString GridTableView::footerText(const GridColumn* column) const {
    for (const FooterCount& count : m_footerCounts) {
        if (count.column == column)
            return data::Field::formatNumber(m_controller.dataRowCount(), count.format);
    }
    return {};
}

// ---- geometry

int GridTableView::groupIndent() const {
    return m_controller.groupingLevels() * kIndentWidth;
}

int GridTableView::columnHeaderHeight() const {
    return QFontMetrics(partFont(m_styles.header)).height() + 8;
}

int GridTableView::headerHeight() const {
    return (m_groupByBoxVisible ? kGroupByBoxHeight : 0) + bandRowHeight() + columnHeaderHeight();
}

int GridTableView::footerHeight() const {
    return m_footerVisible ? m_rowHeight + 6 : 0;
}

int GridTableView::visibleRowCount() const {
    // Counts whole rows: a viewport 205 high with rows of 20 gives 10. The minimum of 1 keeps the
    // page step and the scroll arithmetic usable in a viewport lower than one row.
    return std::max(1, viewport()->height() / m_rowHeight);
}

void GridTableView::updateLayout() {
    // The row height comes first because footerHeight, used for the margins, depends on it. The
    // minimum of 16 also keeps it from being zero where other methods divide by it.
    m_rowHeight = std::max(16, QFontMetrics(contentFont()).height() + 5);
    setViewportMargins(0, headerHeight(), 0, footerHeight());
    const QRect area = viewport()->geometry();
    m_header->setGeometry(area.left(), area.top() - headerHeight(), area.width(), headerHeight());
    m_footer->setGeometry(area.left(), area.bottom() + 1, area.width(), footerHeight());
    m_footer->setVisible(m_footerVisible);

    // Cleared after the margins are set: a resized viewport can run this method again through
    // resizeEvent, and the places from that run would otherwise be doubled.
    m_places.clear();
    const QList<GridColumn*> shown = visibleColumns();
    const int indent = groupIndent();
    // A design width is kept unless the caption does not fit in it with the fonts this machine has:
    // then the column grows to its caption, so no header is cut.
    std::vector<int> widths;
    std::vector<int> captionWidths;
    int total = 0;
    for (GridColumn* column : shown) {
        captionWidths.push_back(column->caption().isEmpty() ? 0 : captionWidth(column->caption()) + 10);
        widths.push_back(std::max(column->width(), captionWidths.back()));
        total += widths.back();
    }
    if (m_columnAutoWidth && total > 0) {
        // Spread the free width in proportion to the design widths; the last column takes the rest
        // of the rounding so the columns end exactly at the right edge.
        const int available = std::max(0, viewport()->width() - indent);
        int used = 0;
        // Design widths of 100, 200 and 100 over 601 free pixels give 150 and 300, and the last
        // column takes 601 - 450 = 151. Where minimums exceed their shares the total can run past
        // the right edge, and the horizontal bar then gets a range.
        for (size_t i = 0; i < widths.size(); ++i) {
            const int minimum = std::max(shown[static_cast<qsizetype>(i)]->minWidth(), captionWidths[i]);
            widths[i] = i + 1 == widths.size() ? std::max(minimum, available - used)
                                               : std::max(minimum, widths[i] * available / total);
            used += widths[i];
        }
    }
    int x = indent;
    for (size_t i = 0; i < widths.size(); ++i) {
        m_places.push_back({shown[static_cast<qsizetype>(i)], x, widths[i]});
        x += widths[i];
    }
    m_contentWidth = x;
    updateScrollBars();
}

// A screen sets up its columns one property at a time and each change lays the view out again:
// measuring every caption each time would shape the same texts hundreds of times.
int GridTableView::captionWidth(const QString& caption) const {
    const QFont font = partFont(m_styles.header);
    const int dpi = m_header->logicalDpiY();
    if (font != m_captionFont || dpi != m_captionDpi) {
        m_captionWidths.clear();
        m_captionFont = font;
        m_captionDpi = dpi;
    }
    auto found = m_captionWidths.constFind(caption);
    if (found == m_captionWidths.constEnd())
        found = m_captionWidths.insert(caption, QFontMetrics(font, m_header).horizontalAdvance(caption));
    return *found;
}

void GridTableView::updateScrollBars() {
    const int rows = m_controller.rowCount();
    // The vertical bar counts rows, the horizontal one pixels. With 25 rows and 10 visible the
    // highest value is 15, which shows rows 15 to 24.
    verticalScrollBar()->setRange(0, std::max(0, rows - visibleRowCount()));
    verticalScrollBar()->setPageStep(visibleRowCount());
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setRange(0, std::max(0, m_contentWidth - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(20);
}

void GridTableView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateLayout();
}

void GridTableView::scrollContentsBy(int, int) {
    // An editor would be left over the wrong cell; what it holds is kept.
    if (isEditing() && !dynamic_cast<MemoPopup*>(m_editor.data()))
        guarded([this] { postEditor(); });
    viewport()->update();
    m_header->update();
}

QRect GridTableView::cellRect(int row, const GridColumn* column) const {
    const int first = verticalScrollBar()->value();
    // The extra row admits the one cut off at the bottom edge. With row 5 first and a height of
    // 20, row 7 lies at y = 40; a row out of view or a column not shown gives an empty rectangle.
    if (row < first || row >= first + visibleRowCount() + 1 || row >= m_controller.rowCount())
        return {};
    const int xOffset = horizontalScrollBar()->value();
    for (const ColumnPlace& place : m_places) {
        if (place.column == column)
            return {place.x - xOffset, (row - first) * m_rowHeight, place.width, m_rowHeight};
    }
    return {};
}

int GridTableView::rowAt(int y) const {
    const int row = verticalScrollBar()->value() + y / m_rowHeight;
    // y is tested because integer division rounds toward zero: -5 / 20 is 0 and would hit the
    // first row shown.
    return y >= 0 && row < m_controller.rowCount() ? row : -1;
}

GridColumn* GridTableView::columnAt(int x) const {
    const int content = x + horizontalScrollBar()->value();
    for (const ColumnPlace& place : m_places) {
        if (content >= place.x && content < place.x + place.width)
            return place.column;
    }
    return nullptr;
}

void GridTableView::ensureVisible(int row, const GridColumn* column) {
    // Scrolls no further than needed. With 10 rows visible from row 0, row 12 sets the bar to 3
    // and becomes the last whole row shown. A row of -1 or a null column leaves that direction
    // alone.
    if (row >= 0) {
        const int first = verticalScrollBar()->value();
        if (row < first)
            verticalScrollBar()->setValue(row);
        else if (row >= first + visibleRowCount())
            verticalScrollBar()->setValue(row - visibleRowCount() + 1);
    }
    for (const ColumnPlace& place : m_places) {
        if (place.column != column)
            continue;
        const int left = horizontalScrollBar()->value();
        if (place.x < left)
            horizontalScrollBar()->setValue(place.x);
        else if (place.x + place.width > left + viewport()->width())
            horizontalScrollBar()->setValue(place.x + place.width - viewport()->width());
    }
}

// ---- values

QVariant GridTableView::value(int record, const GridColumn* column) const {
    data::Query* q = query();
    const int index = fieldIndex(column);
    return q && index >= 0 ? q->valueAt(record, index) : QVariant();
}

QString GridTableView::displayText(int record, const GridColumn* column) const {
    data::Query* q = query();
    const int index = fieldIndex(column);
    if (!q || index < 0)
        return {};
    const QVariant v = q->valueAt(record, index);
    // Checked before any conversion, since a null in a currency column would otherwise convert to
    // 0 and show as an amount.
    if (v.isNull())
        return {};
    const ColumnEditor& editor = column->editor();
    switch (editor.kind) {
    case ColumnEditor::Kind::Currency:
        if (!editor.displayMask.isEmpty())
            return data::Field::formatNumber(v.toDouble(), editor.displayMask);
        break;
    case ColumnEditor::Kind::Date: {
        const QDate date = dateOfValue(v);
        return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    }
    default:
        break;
    }
    return q->field(index).displayTextOf(v);
}

// A group row stands for the first record of its group, so that record's value heads the whole
// group. The text reads like "Region : North"; when no grouping column matches, the field name
// takes the place of the caption.
QString GridTableView::groupRowText(int row) const {
    const int level = m_controller.groupLevel(row);
    const QString fieldName = m_controller.groupingFields().value(level);
    GridColumn* column = nullptr;
    for (GridColumn* candidate : m_columns) {
        if (candidate->groupIndex() >= 0 &&
            candidate->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            column = candidate;
    }
    const int record = m_controller.recordOf(row);
    if (column)
        return column->caption() + QStringLiteral(" : ") + displayText(record, column);
    data::Query* q = query();
    data::Field* field = q ? q->findField(fieldName) : nullptr;
    return fieldName + QStringLiteral(" : ") +
           (field ? field->displayTextOf(q->valueAt(record, field->index())) : QString());
}

bool GridTableView::isDataArea(const QWidget* widget) {
    // Climbs from the widget itself through its parents, so the header, the footer and the
    // viewport count as well as the view; null gives false.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<const GridTableView*>(w))
            return true;
    }
    return false;
}

} // namespace platform::grid
