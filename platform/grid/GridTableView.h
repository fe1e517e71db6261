#pragma once

#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridStyle.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QPointer>

#include <functional>
#include <vector>

namespace platform::data {
class DataSource;
}

namespace platform::grid {

class GridTableView;

// What the custom cell-draw handler gets for one data cell before it is painted. The handler may
// change the text, its colour, the background and the font; the cell is then filled with the
// background and the text drawn over it.
struct GridCellDrawArgs {
    const GridTableView& view;
    int row;    // display row
    int record; // the query's record the row shows
    GridColumn* column;
    bool selected; // the cell is drawn with the selection style
    QString text;
    QColor textColor;
    QColor background;
    QFont font;

    QVariant value(const QString& fieldName) const;      // another field of the same record
    QString displayText(const QString& fieldName) const; // as that field displays it
};

// A table view of the grid pack over a data source: columns bound to fields, optional grouping (always
// expanded, one group row per level), in-place editors that write the query's in-memory copy, a
// footer with count summaries and a custom draw hook. It paints only the rows in sight and reads their
// values from the query, so scrolling never reads the dataset again. Keyboard: arrows, Page Up/Down,
// Ctrl+Home/End; Tab (and Enter when asked) go to the next cell and cycle through the rows; F2 or
// typing opens the editor, Space ticks a check box, Esc in an editor drops the edit.
class GridTableView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit GridTableView(QWidget* parent = nullptr, const QString& name = QString());
    ~GridTableView() override;

    void setDataSource(data::DataSource* source);
    data::DataSource* dataSource() const;
    GridDataController& dataController() { return m_controller; }
    const GridDataController& dataController() const { return m_controller; }

    // The column is named after the view and the field ("<view><FIELD>", blanks dropped).
    GridColumn* createColumn(const QString& fieldName, const QString& caption = QString());
    const std::vector<GridColumn*>& columns() const { return m_columns; }
    GridColumn* columnByFieldName(const QString& fieldName) const;
    QList<GridColumn*> visibleColumns() const; // display order, grouping columns left out

    void setEditingAllowed(bool allowed);
    bool editingAllowed() const { return m_editingAllowed; }
    void setColumnAutoWidth(bool on);
    bool columnAutoWidth() const { return m_columnAutoWidth; }
    void setGroupByBoxVisible(bool visible);
    bool groupByBoxVisible() const { return m_groupByBoxVisible; }
    void setGoToNextCellOnTab(bool on) { m_nextCellOnTab = on; }
    void setGoToNextCellOnEnter(bool on) { m_nextCellOnEnter = on; }
    void setFooterVisible(bool visible);
    void applyBestFit(); // every visible column as wide as its widest text

    void addFooterCount(GridColumn* column, const QString& format);
    QString footerText(const GridColumn* column) const;

    void setStyles(const GridStyleSheet& styles);
    const GridStyleSheet& styles() const { return m_styles; }

    // Handlers run inside the application's exception guard.
    void onCustomDrawCell(std::function<void(GridCellDrawArgs&)> handler) {
        m_customDraw = std::move(handler);
    }
    void onDblClick(std::function<void()> handler) { m_dblClick = std::move(handler); }

    int focusedRow() const { return m_controller.focusedRow(); }
    GridColumn* focusedColumn() const { return m_focusedColumn; }
    void setFocusedColumn(GridColumn* column);
    // Focuses a cell; raises what posting an open editor or the query's after-scroll raises.
    void focusCell(int row, GridColumn* column);

    bool isEditing() const { return !m_editor.isNull(); }
    QWidget* activeEditor() const { return m_editor; }
    bool showEditor(const QString& typed = QString()); // false when the focused cell cannot be edited
    void postEditor();
    void cancelEditor();

    QVariant value(int record, const GridColumn* column) const;
    QString displayText(int record, const GridColumn* column) const;
    QString groupRowText(int row) const;
    // Viewport coordinates of a cell; empty when the cell is out of sight.
    QRect cellRect(int row, const GridColumn* column) const;
    int rowHeight() const { return m_rowHeight; }

    // The data area of a grid of the pack, or anything inside it (an in-place editor, the memo pop-up).
    static bool isDataArea(const QWidget* widget);

protected:
    struct ColumnPlace {
        GridColumn* column;
        int x; // content coordinates, the group indent included
        int width;
    };

    // Banded views add a row of band headers above the column headers and order columns by band.
    virtual int bandRowHeight() const { return 0; }
    virtual void paintBands(QPainter& painter, const QRect& area, int xOffset);
    virtual QList<GridColumn*> orderedColumns() const;
    virtual bool isColumnShown(const GridColumn* column) const;
    const std::vector<ColumnPlace>& columnPlaces() const { return m_places; }
    int groupIndent() const;
    void columnsChanged(bool grouping);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    class PaintArea;
    class MemoPopup;
    struct FooterCount {
        QPointer<GridColumn> column;
        QString format;
    };

    data::Query* query() const { return m_controller.query(); }
    int fieldIndex(const GridColumn* column) const;
    void refreshFieldIndexes();
    void updateLayout();
    void updateScrollBars();
    int visibleRowCount() const;
    int headerHeight() const;
    int footerHeight() const;
    int columnHeaderHeight() const;
    int captionWidth(const QString& caption) const;
    QFont contentFont() const;
    QFont partFont(const GridStyle& style) const;
    int rowAt(int y) const;
    GridColumn* columnAt(int x) const;
    void ensureVisible(int row, const GridColumn* column);
    bool canEdit(int row, const GridColumn* column) const;
    bool moveToNextCell(bool forward);
    int nextDataRow(int row, int step) const;
    void toggleCheckBox(int row, GridColumn* column);
    void writeValue(int record, GridColumn* column, const QVariant& value);
    QVariant editorValue() const;
    void closeEditor();
    void guarded(const std::function<void()>& handler);

    void paintRows(QPainter& painter, const QRect& exposed);
    void paintDataRow(QPainter& painter, int row, int y);
    void paintGroupRow(QPainter& painter, int row, int y);
    void paintCell(QPainter& painter, const QRect& rect, GridCellDrawArgs& args);
    void paintHeader(QPainter& painter, const QRect& area);
    void paintFooter(QPainter& painter, const QRect& area);

    GridDataController m_controller;
    std::vector<GridColumn*> m_columns;
    std::vector<ColumnPlace> m_places;
    std::vector<int> m_fieldIndexes; // by position in m_columns; -1 when the query lacks the field
    std::vector<FooterCount> m_footerCounts;
    GridStyleSheet m_styles;
    PaintArea* m_header;
    PaintArea* m_footer;
    QPointer<GridColumn> m_focusedColumn;
    QPointer<QWidget> m_editor;
    QPointer<GridColumn> m_editColumn;
    int m_editRecord = -1;
    bool m_closingEditor = false;
    int m_rowHeight = 18;
    int m_contentWidth = 0;
    bool m_editingAllowed = true;
    bool m_columnAutoWidth = false;
    bool m_groupByBoxVisible = true;
    bool m_footerVisible = false;
    bool m_nextCellOnTab = false;
    bool m_nextCellOnEnter = false;
    mutable QHash<QString, int> m_captionWidths; // in m_captionFont at m_captionDpi
    mutable QFont m_captionFont;
    mutable int m_captionDpi = 0;
    std::function<void(GridCellDrawArgs&)> m_customDraw;
    std::function<void()> m_dblClick;
};

} // namespace platform::grid
