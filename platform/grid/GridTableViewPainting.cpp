// The table view's painting: the rows in sight, group rows, cells through the custom draw hook, the
// column headers and the footer.
#include "platform/grid/GridTableView.h"

#include "platform/controls/Values.h"
#include "platform/data/Query.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLocalizer.h"
#include "platform/grid/GridViewParts.h"
#include "platform/ui/Application.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>

#include <algorithm>

namespace platform::grid {

namespace {

// Overlays only what the style sets and leaves the rest as the caller had it. Callers start from
// palette defaults and apply styles from the weakest to the strongest, since the last one to set a
// value wins.
void apply(const GridStyle& style, QColor& background, QColor& text, QFont& font) {
    if (style.color)
        background = *style.color;
    if (style.textColor)
        text = *style.textColor;
    if (style.font)
        font = *style.font;
}

} // namespace

// Looks the field up by name in the view's query, so a draw hook can base a cell's look on any
// field of the record and not just on its own column. Without a query or a matching field the
// result is an invalid QVariant.
QVariant GridCellDrawArgs::value(const QString& fieldName) const {
    data::Query* q = view.dataController().query();
    data::Field* field = q ? q->findField(fieldName) : nullptr;
    return field ? q->valueAt(record, field->index()) : QVariant();
}

// Same lookup, but the field turns the value into its display form; a missing query or field gives
// an empty string.
QString GridCellDrawArgs::displayText(const QString& fieldName) const {
    data::Query* q = view.dataController().query();
    data::Field* field = q ? q->findField(fieldName) : nullptr;
    return field ? field->displayTextOf(q->valueAt(record, field->index())) : QString();
}

void GridTableView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    paintRows(painter, event->rect());
}

void GridTableView::paintRows(QPainter& painter, const QRect& exposed) {
    // Counts the controller's rows, group rows included, which is why each index must be tested
    // with isGroupRow before it is mapped to a record.
    const int rows = m_controller.rowCount();
    if (rows == 0) {
        painter.setPen(palette().color(QPalette::Text));
        painter.setFont(contentFont());
        painter.drawText(QRect(0, 0, viewport()->width(), m_rowHeight * 2), Qt::AlignCenter,
                         GridLocalizer::instance().text(GridLocalizer::Caption::NoDataToDisplay));
        return;
    }
    const int first = verticalScrollBar()->value();
    // The vertical scroll bar counts rows, not pixels. With 20-pixel rows, a scroll value of 10
    // and an exposed strip from y 45 to 99, rows 12 to 14 are painted, and row 12 starts at y 40.
    const int firstExposed = first + exposed.top() / m_rowHeight;
    // The clamp matters when the rows end above the bottom of the viewport; without it, indexes
    // past the last row would reach the controller.
    const int lastExposed = std::min(rows - 1, first + exposed.bottom() / m_rowHeight);
    for (int row = firstExposed; row <= lastExposed; ++row) {
        const int y = (row - first) * m_rowHeight;
        if (m_controller.isGroupRow(row))
            paintGroupRow(painter, row, y);
        else
            paintDataRow(painter, row, y);
    }
}

void GridTableView::paintGroupRow(QPainter& painter, int row, int y) {
    const int xOffset = horizontalScrollBar()->value();
    const int level = m_controller.groupLevel(row);
    QColor background = palette().color(QPalette::Button);
    QColor text = palette().color(QPalette::ButtonText);
    QFont font = contentFont();
    apply(m_styles.group, background, text, font);
    // The row's box and text stay at the left edge whatever the horizontal scroll, so a group row
    // scrolled to the right still says which group it heads.
    const int left = level * kIndentWidth;
    // Reaches the end of the content or of the viewport, whichever is further right. With content
    // 1000, scroll 300, viewport 500 and left 16 the width is max(700, 500) - 16 = 684; at scroll
    // 700 the viewport's 500 takes over.
    const QRect rowRect(left, y, std::max(m_contentWidth - xOffset, viewport()->width()) - left, m_rowHeight);
    // The indent of a nested group is filled separately because rowRect starts after it. At level
    // 0 the strip has no width.
    painter.fillRect(QRect(0, y, left, m_rowHeight), background);
    painter.fillRect(rowRect, background);
    // Groups never collapse, so the box always shows the "expanded" sign.
    const QRect box(left + 3, y + (m_rowHeight - 9) / 2, 9, 9);
    painter.setPen(palette().color(QPalette::Dark));
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRect(box);
    painter.drawLine(box.left() + 2, box.center().y(), box.right() - 2, box.center().y());
    painter.setPen(text);
    painter.setFont(font);
    // The box ends 11 pixels into the row, so starting the text at kIndentWidth + 2 = 18 keeps the
    // two apart.
    const QRect textRect = rowRect.adjusted(kIndentWidth + 2, 0, 0, 0);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, groupRowText(row));
    if (row == focusedRow()) {
        QStyleOptionFocusRect focus;
        // One pixel short at the right and bottom, which leaves the bottom pixel row to the grid
        // line drawn below.
        focus.rect = rowRect.adjusted(0, 0, -1, -1);
        focus.palette = palette();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
    painter.setPen(kGridLine);
    painter.drawLine(rowRect.left(), rowRect.bottom(), rowRect.right(), rowRect.bottom());
}

void GridTableView::paintDataRow(QPainter& painter, int row, int y) {
    const int xOffset = horizontalScrollBar()->value();
    const int record = m_controller.recordOf(row);
    const bool selected = row == focusedRow();
    // This strip moves with the horizontal scroll, unlike the indent of a group row. It borrows
    // the group style's background; apply also needs a text colour and a font, which are dropped
    // here.
    if (groupIndent() > 0) {
        QColor indent = palette().color(QPalette::Button);
        QColor unusedText;
        QFont unusedFont;
        apply(m_styles.group, indent, unusedText, unusedFont);
        painter.fillRect(QRect(-xOffset, y, groupIndent(), m_rowHeight), indent);
    }
    // Lines alternate among themselves; group rows between them do not break the rhythm.
    const GridStyle& parity = m_controller.lineOf(row) % 2 == 0 ? m_styles.contentEven : m_styles.contentOdd;
    for (const ColumnPlace& place : m_places) {
        const QRect rect(place.x - xOffset, y, place.width, m_rowHeight);
        // Columns wholly out of sight are skipped before any styling, so the draw hook is not
        // called for them. A column partly in sight is painted in full and clipped by the painter.
        if (rect.right() < 0 || rect.left() > viewport()->width())
            continue;
        QColor background = palette().color(QPalette::Base);
        QColor text = palette().color(QPalette::Text);
        QFont font = contentFont();
        // Precedence rises from content to parity, column and selection. If the column sets a
        // yellow background and the selection sets only a text colour, a selected cell stays
        // yellow with the selection's text colour.
        apply(m_styles.content, background, text, font);
        apply(parity, background, text, font);
        apply(place.column->contentStyle(), background, text, font);
        if (selected)
            apply(m_styles.selection, background, text, font);
        GridCellDrawArgs args{*this,        row,        record,
                              place.column, selected,   displayText(record, place.column),
                              text,         background, font};
        // The hook runs after the styles have settled and before paintCell takes the text, colours
        // and font from the same args. The guard is there because an exception must not escape
        // into Qt's paint event.
        if (m_customDraw)
            ui::Application::instance().guard(this, [&] { m_customDraw(args); });
        paintCell(painter, rect, args);
        // Selection marks the whole row, while this frame marks the one cell where editing would
        // start. It needs keyboard focus and permission to edit as well as the focused column.
        if (selected && place.column == m_focusedColumn && m_editingAllowed && hasFocus()) {
            QStyleOptionFocusRect focus;
            // The inset clears the grid lines that paintCell has already drawn on the right and
            // bottom edges.
            focus.rect = rect.adjusted(1, 1, -2, -2);
            focus.palette = palette();
            focus.backgroundColor = args.background;
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
        }
    }
    // The space after the last column keeps the plain base colour, even in the selected row.
    const int right = m_contentWidth - xOffset;
    if (right < viewport()->width())
        painter.fillRect(QRect(right, y, viewport()->width() - right, m_rowHeight),
                         palette().color(QPalette::Base));
}

// The background goes first and the grid lines last, because the lines lie on the cell's own last
// pixel column and row and the fill would cover them. A check box cell uses only the background
// from args, not its text, font or text colour.
void GridTableView::paintCell(QPainter& painter, const QRect& rect, GridCellDrawArgs& args) {
    painter.fillRect(rect, args.background);
    const GridColumn* column = args.column;
    if (column->editor().kind == ColumnEditor::Kind::CheckBox) {
        QStyleOptionButton box;
        // At most 13 pixels, less in low rows: a cell 12 pixels high gives min(13, 10) = 10.
        const int side = std::min(13, rect.height() - 2);
        box.rect = QRect(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
        // The tick follows the stored value, not args.text, so changing the text does not change
        // it. A value that does not match checkedValue is drawn as unticked.
        box.state = QStyle::State_Enabled |
                    (controls::sameValue(value(args.record, column), column->editor().checkedValue)
                         ? QStyle::State_On
                         : QStyle::State_Off);
        box.palette = palette();
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, this);
    } else {
        data::Query* q = query();
        const int index = fieldIndex(column);
        // Only Float fields align right. A memo column stays left-aligned whatever its field type,
        // as does a column without a query or field.
        const bool number = q && index >= 0 && q->field(index).dataType() == data::Field::DataType::Float &&
                            column->editor().kind != ColumnEditor::Kind::Memo;
        QString text = args.text;
        // A row has room for one line, so a memo shows just the text before its first line break:
        // "Call\nback" appears as "Call".
        if (column->editor().kind == ColumnEditor::Kind::Memo)
            text = text.section(u'\n', 0, 0);
        painter.setFont(args.font);
        painter.setPen(args.textColor);
        const QRect textRect = rect.adjusted(3, 0, -3, 0);
        // Measured with the font from args, the one set on the painter, so the cut matches what is
        // drawn. An 80-pixel cell leaves 74 for the text after the 3-pixel margins.
        painter.drawText(textRect, (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                         QFontMetrics(args.font).elidedText(text, Qt::ElideRight, textRect.width()));
    }
    painter.setPen(kGridLine);
    painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
    painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
}

// Stacks the group-by box, the bands and the column headers from the top, with y carrying the
// height used so far. The group-by box ignores the horizontal scroll; the other two receive it.
void GridTableView::paintHeader(QPainter& painter, const QRect& area) {
    const int xOffset = horizontalScrollBar()->value();
    int y = 0;
    if (m_groupByBoxVisible) {
        const QRect box(0, 0, area.width(), kGroupByBoxHeight);
        painter.fillRect(box, palette().color(QPalette::Mid));
        // Must be set before the chips are laid out, because their widths come from the painter's
        // current font metrics.
        painter.setFont(partFont(m_styles.header));
        const QStringList grouping = m_controller.groupingFields();
        if (grouping.isEmpty()) {
            painter.setPen(palette().color(QPalette::Light));
            painter.drawText(box.adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             GridLocalizer::instance().text(GridLocalizer::Caption::GroupByBoxCaption));
        } else {
            int x = 8;
            for (int level = 0; level < grouping.size(); ++level) {
                // A field can be grouped without having a column; its chip then shows the field
                // name.
                GridColumn* column = columnByFieldName(grouping[level]);
                const QString caption = column ? column->caption() : grouping[level];
                // Each level steps 4 pixels down and starts 6 past the right edge of the one
                // before. A caption 60 wide at x 8 gives a chip 76 wide with right edge 83, so the
                // next starts at x 89, y 8.
                const QRect chip(x, 4 + level * 4, painter.fontMetrics().horizontalAdvance(caption) + 16, 20);
                painter.fillRect(chip, palette().color(QPalette::Button));
                painter.setPen(palette().color(QPalette::Dark));
                painter.drawRect(chip.adjusted(0, 0, -1, -1));
                painter.setPen(palette().color(QPalette::ButtonText));
                painter.drawText(chip, Qt::AlignCenter, caption);
                x = chip.right() + 6;
            }
        }
        y += kGroupByBoxHeight;
    }
    if (bandRowHeight() > 0) {
        paintBands(painter, QRect(0, y, area.width(), bandRowHeight()), xOffset);
        y += bandRowHeight();
    }
    const int height = columnHeaderHeight();
    QColor background = palette().color(QPalette::Button);
    QColor text = palette().color(QPalette::ButtonText);
    QFont font = partFont(m_styles.header);
    apply(m_styles.header, background, text, font);
    painter.setFont(font);
    // Light lines at the top and left with dark ones at the right and bottom give the raised look.
    // The pen returns to the text colour before the caption is drawn.
    auto headerCell = [&](const QRect& rect, const QString& caption, Qt::Alignment alignment) {
        painter.fillRect(rect, background);
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(rect.topLeft(), rect.topRight());
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(rect.topRight(), rect.bottomRight());
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        painter.setPen(text);
        painter.drawText(rect.adjusted(3, 0, -3, 0), alignment, caption);
    };
    // A cell without caption covers the strip that data rows fill for their group indent.
    headerCell(QRect(-xOffset, y, groupIndent(), height), QString(), Qt::AlignCenter);
    for (const ColumnPlace& place : m_places) {
        headerCell(QRect(place.x - xOffset, y, place.width, height), place.column->caption(),
                   place.column->headerAlignment());
    }
    const int right = m_contentWidth - xOffset;
    if (right < area.width())
        painter.fillRect(QRect(right, y, area.width() - right, height), palette().color(QPalette::Mid));
}

// Draws nothing here; paintHeader calls it only when bandRowHeight() is above zero, and moves the
// column headers down by that height either way.
void GridTableView::paintBands(QPainter&, const QRect&, int) {}

// Fills the whole area first, then draws a box under each column that has a summary, shifted by
// the same scroll offset as the cells above.
void GridTableView::paintFooter(QPainter& painter, const QRect& area) {
    QColor background = palette().color(QPalette::Button);
    QColor text = palette().color(QPalette::ButtonText);
    QFont font = contentFont();
    apply(m_styles.footer, background, text, font);
    painter.fillRect(area, background);
    painter.setFont(font);
    const int xOffset = horizontalScrollBar()->value();
    for (const ColumnPlace& place : m_places) {
        const QString summary = footerText(place.column);
        if (summary.isEmpty())
            continue;
        // Leaves 1 pixel at each side and 3 above and below. A column at x 100, width 80, scrolled
        // by 30 gets a box at x 71, 78 wide.
        const QRect cell(place.x - xOffset + 1, 3, place.width - 2, area.height() - 6);
        painter.setPen(palette().color(QPalette::Dark));
        // drawRect with a one-pixel pen reaches one pixel beyond the rectangle's size, hence the
        // reduction to stay inside the cell.
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        painter.setPen(text);
        painter.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter, summary);
    }
}

} // namespace platform::grid
