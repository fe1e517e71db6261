#include "platform/grid/GridTableView.h"

#include "platform/controls/DateEdit.h"
#include "platform/controls/Memo.h"
#include "platform/controls/Values.h"
#include "platform/core/Exception.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLocalizer.h"
#include "platform/ui/Application.h"

#include <QApplication>
#include <QDoubleValidator>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include <algorithm>

namespace platform::grid {

namespace {

constexpr int kIndentWidth = 16;
constexpr int kGroupByBoxHeight = 34;
const QColor kGridLine(212, 208, 200);

void apply(const GridStyle& style, QColor& background, QColor& text, QFont& font) {
    if (style.color)
        background = *style.color;
    if (style.textColor)
        text = *style.textColor;
    if (style.font)
        font = *style.font;
}

QLocale operatorLocale() {
    return QLocale(data::Field::defaultLocaleName());
}

QString identifierPart(const QString& fieldName) {
    QString part;
    for (QChar c : fieldName) {
        if (c.isLetterOrNumber() || c == u'_')
            part += c;
    }
    return part;
}

QDate dateOf(const QVariant& value) {
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    const QString text = value.toString();
    const QDateTime parsed = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return parsed.isValid() ? parsed.date() : QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// The header and the footer are painted by the view itself; these areas only host the painting
// in the viewport's margins.
class GridTableView::PaintArea : public QWidget {
public:
    using Painter = std::function<void(QPainter&, const QRect&)>;
    PaintArea(QWidget* parent, Painter painter)
        : QWidget(parent)
        , m_painter(std::move(painter)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_painter(painter, rect());
    }

private:
    Painter m_painter;
};

// The memo editor: a pop-up text box under the cell. Every change is posted at once, so what the
// operator typed is in the query even if the pop-up closes by a click elsewhere.
class GridTableView::MemoPopup : public QFrame {
public:
    MemoPopup(QWidget* parent, const QSize& size, const QString& text,
              std::function<void(const QString&)> edited, std::function<void()> closed)
        : QFrame(parent, Qt::Popup)
        , m_memo(new controls::Memo(this))
        , m_closed(std::move(closed)) {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(1, 1, 1, 1);
        layout->addWidget(m_memo);
        resize(size);
        m_memo->setPlainText(text);
        m_memo->moveCursor(QTextCursor::End);
        connect(m_memo, &QPlainTextEdit::textChanged, this,
                [this, edited = std::move(edited)] { edited(m_memo->toPlainText()); });
    }
    controls::Memo* memo() const { return m_memo; }

protected:
    void hideEvent(QHideEvent* event) override {
        QFrame::hideEvent(event);
        if (m_closed) {
            auto closed = std::move(m_closed);
            m_closed = nullptr;
            closed();
        }
    }

private:
    controls::Memo* m_memo;
    std::function<void()> m_closed;
};

QVariant GridCellDrawArgs::value(const QString& fieldName) const {
    data::Query* q = view.dataController().query();
    data::Field* field = q ? q->findField(fieldName) : nullptr;
    return field ? q->valueAt(record, field->index()) : QVariant();
}

QString GridCellDrawArgs::displayText(const QString& fieldName) const {
    data::Query* q = view.dataController().query();
    data::Field* field = q ? q->findField(fieldName) : nullptr;
    return field ? field->displayTextOf(q->valueAt(record, field->index())) : QString();
}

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
    updateLayout();
}

GridTableView::~GridTableView() = default;

void GridTableView::setDataSource(data::DataSource* source) {
    if (data::DataSource* previous = m_controller.dataSource())
        disconnect(previous, &data::DataSource::updatingRecord, this, nullptr);
    m_controller.setDataSource(source);
    // A command that moves or checks the query (a tool-bar button takes no focus, so the editor never
    // loses it) must see the value still typed in an open editor.
    if (source)
        connect(source, &data::DataSource::updatingRecord, this, [this] {
            if (isEditing() && !m_closingEditor && !dynamic_cast<MemoPopup*>(m_editor.data()))
                guarded([this] { postEditor(); });
        });
}

data::DataSource* GridTableView::dataSource() const {
    return m_controller.dataSource();
}

GridColumn* GridTableView::createColumn(const QString& fieldName, const QString& caption) {
    auto* column = new GridColumn(this, objectName() + identifierPart(fieldName), fieldName);
    if (!caption.isNull())
        column->setCaption(caption);
    m_columns.push_back(column);
    connect(column, &GridColumn::changed, this, &GridTableView::columnsChanged);
    columnsChanged(false);
    return column;
}

GridColumn* GridTableView::columnByFieldName(const QString& fieldName) const {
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
        std::stable_sort(grouped.begin(), grouped.end(),
                         [](GridColumn* a, GridColumn* b) { return a->groupIndex() < b->groupIndex(); });
        QStringList fields;
        for (GridColumn* column : grouped)
            fields << column->fieldName();
        m_controller.setGroupingFields(fields);
    }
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
    return std::max(1, viewport()->height() / m_rowHeight);
}

void GridTableView::updateLayout() {
    m_rowHeight = std::max(16, QFontMetrics(contentFont()).height() + 5);
    setViewportMargins(0, headerHeight(), 0, footerHeight());
    const QRect area = viewport()->geometry();
    m_header->setGeometry(area.left(), area.top() - headerHeight(), area.width(), headerHeight());
    m_footer->setGeometry(area.left(), area.bottom() + 1, area.width(), footerHeight());
    m_footer->setVisible(m_footerVisible);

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
    if (v.isNull())
        return {};
    const ColumnEditor& editor = column->editor();
    switch (editor.kind) {
    case ColumnEditor::Kind::Currency:
        if (!editor.displayMask.isEmpty())
            return data::Field::formatNumber(v.toDouble(), editor.displayMask);
        break;
    case ColumnEditor::Kind::Date: {
        const QDate date = dateOf(v);
        return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    }
    default:
        break;
    }
    return q->field(index).displayTextOf(v);
}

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

// ---- painting

void GridTableView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    paintRows(painter, event->rect());
}

void GridTableView::paintRows(QPainter& painter, const QRect& exposed) {
    const int rows = m_controller.rowCount();
    if (rows == 0) {
        painter.setPen(palette().color(QPalette::Text));
        painter.setFont(contentFont());
        painter.drawText(QRect(0, 0, viewport()->width(), m_rowHeight * 2), Qt::AlignCenter,
                         GridLocalizer::instance().text(GridLocalizer::Caption::NoDataToDisplay));
        return;
    }
    const int first = verticalScrollBar()->value();
    const int firstExposed = first + exposed.top() / m_rowHeight;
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
    const QRect rowRect(left, y, std::max(m_contentWidth - xOffset, viewport()->width()) - left, m_rowHeight);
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
    const QRect textRect = rowRect.adjusted(kIndentWidth + 2, 0, 0, 0);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, groupRowText(row));
    if (row == focusedRow()) {
        QStyleOptionFocusRect focus;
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
        if (rect.right() < 0 || rect.left() > viewport()->width())
            continue;
        QColor background = palette().color(QPalette::Base);
        QColor text = palette().color(QPalette::Text);
        QFont font = contentFont();
        apply(m_styles.content, background, text, font);
        apply(parity, background, text, font);
        apply(place.column->contentStyle(), background, text, font);
        if (selected)
            apply(m_styles.selection, background, text, font);
        GridCellDrawArgs args{*this,        row,        record,
                              place.column, selected,   displayText(record, place.column),
                              text,         background, font};
        if (m_customDraw)
            ui::Application::instance().guard(this, [&] { m_customDraw(args); });
        paintCell(painter, rect, args);
        if (selected && place.column == m_focusedColumn && m_editingAllowed && hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.rect = rect.adjusted(1, 1, -2, -2);
            focus.palette = palette();
            focus.backgroundColor = args.background;
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
        }
    }
    const int right = m_contentWidth - xOffset;
    if (right < viewport()->width())
        painter.fillRect(QRect(right, y, viewport()->width() - right, m_rowHeight),
                         palette().color(QPalette::Base));
}

void GridTableView::paintCell(QPainter& painter, const QRect& rect, GridCellDrawArgs& args) {
    painter.fillRect(rect, args.background);
    const GridColumn* column = args.column;
    if (column->editor().kind == ColumnEditor::Kind::CheckBox) {
        QStyleOptionButton box;
        const int side = std::min(13, rect.height() - 2);
        box.rect = QRect(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
        box.state = QStyle::State_Enabled |
                    (controls::sameValue(value(args.record, column), column->editor().checkedValue)
                         ? QStyle::State_On
                         : QStyle::State_Off);
        box.palette = palette();
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, this);
    } else {
        data::Query* q = query();
        const int index = fieldIndex(column);
        const bool number = q && index >= 0 && q->field(index).dataType() == data::Field::DataType::Float &&
                            column->editor().kind != ColumnEditor::Kind::Memo;
        QString text = args.text;
        if (column->editor().kind == ColumnEditor::Kind::Memo)
            text = text.section(u'\n', 0, 0);
        painter.setFont(args.font);
        painter.setPen(args.textColor);
        const QRect textRect = rect.adjusted(3, 0, -3, 0);
        painter.drawText(textRect, (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                         QFontMetrics(args.font).elidedText(text, Qt::ElideRight, textRect.width()));
    }
    painter.setPen(kGridLine);
    painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
    painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
}

void GridTableView::paintHeader(QPainter& painter, const QRect& area) {
    const int xOffset = horizontalScrollBar()->value();
    int y = 0;
    if (m_groupByBoxVisible) {
        const QRect box(0, 0, area.width(), kGroupByBoxHeight);
        painter.fillRect(box, palette().color(QPalette::Mid));
        painter.setFont(partFont(m_styles.header));
        const QStringList grouping = m_controller.groupingFields();
        if (grouping.isEmpty()) {
            painter.setPen(palette().color(QPalette::Light));
            painter.drawText(box.adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             GridLocalizer::instance().text(GridLocalizer::Caption::GroupByBoxCaption));
        } else {
            int x = 8;
            for (int level = 0; level < grouping.size(); ++level) {
                GridColumn* column = columnByFieldName(grouping[level]);
                const QString caption = column ? column->caption() : grouping[level];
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
    headerCell(QRect(-xOffset, y, groupIndent(), height), QString(), Qt::AlignCenter);
    for (const ColumnPlace& place : m_places) {
        headerCell(QRect(place.x - xOffset, y, place.width, height), place.column->caption(),
                   place.column->headerAlignment());
    }
    const int right = m_contentWidth - xOffset;
    if (right < area.width())
        painter.fillRect(QRect(right, y, area.width() - right, height), palette().color(QPalette::Mid));
}

void GridTableView::paintBands(QPainter&, const QRect&, int) {}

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
        const QRect cell(place.x - xOffset + 1, 3, place.width - 2, area.height() - 6);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        painter.setPen(text);
        painter.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter, summary);
    }
}

// ---- focus and navigation

void GridTableView::guarded(const std::function<void()>& handler) {
    ui::Application::instance().guard(this, handler);
}

void GridTableView::setFocusedColumn(GridColumn* column) {
    m_focusedColumn = column;
    ensureVisible(-1, column);
    viewport()->update();
}

void GridTableView::focusCell(int row, GridColumn* column) {
    if (isEditing() && (row != focusedRow() || column != m_editColumn))
        postEditor();
    m_focusedColumn = column;
    m_controller.setFocusedRow(row);
    ensureVisible(row, column);
    viewport()->update();
}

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
    if (row < 0 || m_controller.isGroupRow(row)) {
        row = nextDataRow(row, forward ? 1 : -1);
        position = forward ? -1 : static_cast<int>(shown.size());
    }
    position += forward ? 1 : -1;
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

bool GridTableView::focusNextPrevChild(bool next) {
    if (!m_nextCellOnTab || m_closingEditor)
        return QAbstractScrollArea::focusNextPrevChild(next);
    guarded([&] { moveToNextCell(next); });
    return true;
}

void GridTableView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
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
        target = std::clamp(target, 0, m_controller.rowCount() - 1);
        guarded([&] { focusCell(target, m_focusedColumn); });
    };
    auto moveColumn = [&](int target) {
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
        event->ignore();
        return;
    case Qt::Key_F2:
        guarded([this] { showEditor(); });
        return;
    case Qt::Key_Space:
        if (m_focusedColumn && m_focusedColumn->editor().kind == ColumnEditor::Kind::CheckBox) {
            guarded([this] { showEditor(); });
            return;
        }
        break;
    default:
        break;
    }
    const QString typed = event->text();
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
    setFocus(Qt::MouseFocusReason);
    const int row = rowAt(event->position().toPoint().y());
    if (row < 0)
        return;
    GridColumn* column =
        m_controller.isGroupRow(row) ? m_focusedColumn.data() : columnAt(event->position().toPoint().x());
    guarded([&] {
        focusCell(row, column);
        // The pack's editors open on the first click, and a check box ticks on it.
        if (!m_controller.isGroupRow(row) && canEdit(row, column))
            showEditor();
    });
}

void GridTableView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || rowAt(event->position().toPoint().y()) < 0)
        return;
    if (m_dblClick)
        guarded(m_dblClick);
}

// ---- editing

bool GridTableView::canEdit(int row, const GridColumn* column) const {
    return m_editingAllowed && column && column->isEditable() && row >= 0 && !m_controller.isGroupRow(row) &&
           query() && fieldIndex(column) >= 0;
}

bool GridTableView::showEditor(const QString& typed) {
    const int row = focusedRow();
    GridColumn* column = m_focusedColumn;
    if (!canEdit(row, column))
        return false;
    if (isEditing())
        return true;
    const int record = m_controller.recordOf(row);
    const ColumnEditor& editor = column->editor();
    if (editor.kind == ColumnEditor::Kind::CheckBox) {
        toggleCheckBox(row, column);
        return true;
    }
    ensureVisible(row, column);
    const QVariant current = value(record, column);
    m_editRecord = record;
    m_editColumn = column;
    if (editor.kind == ColumnEditor::Kind::Memo) {
        QPointer<GridTableView> self(this);
        auto* popup = new MemoPopup(
            this, editor.popupSize, current.toString(),
            [self, record, column](const QString& text) {
                if (self)
                    self->guarded(
                        [&] { self->writeValue(record, column, text.isEmpty() ? QVariant() : text); });
            },
            [self] {
                if (self && !self->m_closingEditor)
                    self->closeEditor();
            });
        popup->setAttribute(Qt::WA_DeleteOnClose);
        const QRect cell = cellRect(row, column);
        popup->move(viewport()->mapToGlobal(cell.bottomLeft()));
        m_editor = popup;
        popup->show();
        popup->memo()->setFocus();
        if (!typed.isEmpty())
            popup->memo()->insertPlainText(typed);
        return true;
    }
    QWidget* widget = nullptr;
    if (editor.kind == ColumnEditor::Kind::Date) {
        auto* dateEdit = new controls::DateEdit(viewport());
        dateEdit->setCalendarPopup(false);
        dateEdit->setDate(dateOf(current));
        widget = dateEdit;
    } else {
        auto* line = new QLineEdit(viewport());
        line->setFrame(false);
        if (editor.kind == ColumnEditor::Kind::Currency) {
            QLocale locale = operatorLocale();
            locale.setNumberOptions(QLocale::OmitGroupSeparator);
            auto* validator = new QDoubleValidator(-1e15, 1e15, editor.decimals, line);
            validator->setNotation(QDoubleValidator::StandardNotation);
            validator->setLocale(locale);
            line->setValidator(validator);
            line->setAlignment(Qt::AlignRight);
            line->setText(current.isNull() ? QString()
                                           : locale.toString(current.toDouble(), 'f', editor.decimals));
        } else {
            line->setText(current.toString());
        }
        if (!typed.isEmpty())
            line->setText(typed);
        else
            line->selectAll();
        widget = line;
    }
    widget->setGeometry(cellRect(row, column).adjusted(0, 0, -1, -1));
    widget->installEventFilter(this);
    m_editor = widget;
    widget->show();
    widget->setFocus(Qt::OtherFocusReason);
    return true;
}

QVariant GridTableView::editorValue() const {
    if (auto* dateEdit = qobject_cast<controls::DateEdit*>(m_editor.data())) {
        const QDate date = dateEdit->date();
        return date.isValid() ? QVariant(QDateTime(date, QTime(0, 0))) : QVariant();
    }
    auto* line = qobject_cast<QLineEdit*>(m_editor.data());
    if (!line || line->text().isEmpty())
        return {};
    if (m_editColumn && m_editColumn->editor().kind == ColumnEditor::Kind::Currency) {
        bool ok = false;
        const double number = operatorLocale().toDouble(line->text(), &ok);
        if (!ok)
            throw Exception(QStringLiteral("'%1' is not a valid number").arg(line->text()).toStdString());
        return number;
    }
    return line->text();
}

void GridTableView::postEditor() {
    if (!isEditing() || dynamic_cast<MemoPopup*>(m_editor.data())) {
        // The memo posts as it goes; there is nothing left to post.
        closeEditor();
        return;
    }
    const QVariant edited = editorValue();
    const QVariant current = value(m_editRecord, m_editColumn);
    const int record = m_editRecord;
    GridColumn* column = m_editColumn;
    closeEditor();
    if (column &&
        (edited.isNull() != current.isNull() || (!edited.isNull() && !controls::sameValue(edited, current))))
        writeValue(record, column, edited);
}

void GridTableView::cancelEditor() {
    closeEditor();
}

void GridTableView::closeEditor() {
    if (m_closingEditor || !m_editor)
        return;
    m_closingEditor = true;
    QWidget* editor = m_editor;
    m_editor = nullptr;
    m_editColumn = nullptr;
    m_editRecord = -1;
    const bool hadFocus = editor->isAncestorOf(QApplication::focusWidget()) || editor->hasFocus() ||
                          dynamic_cast<MemoPopup*>(editor);
    editor->removeEventFilter(this);
    // The view takes the focus back before the editor hides: a focused widget that hides passes the
    // focus along the tab chain, which this view would take for Tab and move to the next cell.
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
    editor->hide();
    editor->deleteLater();
    m_closingEditor = false;
    viewport()->update();
}

void GridTableView::toggleCheckBox(int row, GridColumn* column) {
    const int record = m_controller.recordOf(row);
    const ColumnEditor& editor = column->editor();
    const bool ticked = controls::sameValue(value(record, column), editor.checkedValue);
    writeValue(record, column, ticked ? editor.uncheckedValue : editor.checkedValue);
}

void GridTableView::writeValue(int record, GridColumn* column, const QVariant& newValue) {
    data::Query* q = query();
    const int index = fieldIndex(column);
    if (!q || index < 0 || record < 0 || record >= q->recordCount())
        return;
    if (q->currentIndex() != record)
        m_controller.setFocusedRow(m_controller.rowOfRecord(record));
    q->edit();
    try {
        q->field(index).setValue(newValue);
        q->post();
    } catch (...) {
        q->cancel();
        throw;
    }
}

bool GridTableView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_editor.data())
        return QAbstractScrollArea::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // The editor claims the keys it acts on, so a menu shortcut on them (Esc closes the screen)
        // does not fire while a cell is being edited.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab ||
            key == Qt::Key_Backtab) {
            event->accept();
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        const bool isLine = qobject_cast<QLineEdit*>(m_editor.data());
        switch (keyEvent->key()) {
        case Qt::Key_Escape:
            cancelEditor();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            guarded([this] {
                postEditor();
                if (m_nextCellOnEnter)
                    moveToNextCell(true);
            });
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: {
            const bool forward =
                keyEvent->key() == Qt::Key_Tab && !(keyEvent->modifiers() & Qt::ShiftModifier);
            guarded([&] {
                postEditor();
                if (m_nextCellOnTab)
                    moveToNextCell(forward);
            });
            return true;
        }
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (!isLine)
                return false;
            guarded([&] {
                postEditor();
                const int target = nextDataRow(focusedRow(), keyEvent->key() == Qt::Key_Down ? 1 : -1);
                if (target >= 0)
                    focusCell(target, m_focusedColumn);
            });
            return true;
        default:
            return false;
        }
    }
    if (event->type() == QEvent::FocusOut && !m_closingEditor) {
        // A click elsewhere keeps what was typed, as leaving any field does.
        auto* focusEvent = static_cast<QFocusEvent*>(event);
        if (focusEvent->reason() != Qt::PopupFocusReason)
            guarded([this] { postEditor(); });
    }
    return false;
}

bool GridTableView::isDataArea(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<const GridTableView*>(w))
            return true;
    }
    return false;
}

} // namespace platform::grid
