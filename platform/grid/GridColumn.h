#pragma once

#include "platform/grid/ColumnEditor.h"
#include "platform/grid/GridStyle.h"

#include <QObject>

namespace platform::grid {

// A column of a view: which field it shows, how (editor), where (band, width) and whether the
// operator may edit it. Owned by its view; every change re-lays out and repaints the view.
// groupIndex >= 0 makes it a grouping column (0 the outermost level); a grouping column is not
// shown as a column, its values head the group rows.
class GridColumn : public QObject {
    Q_OBJECT
public:
    GridColumn(QObject* view, const QString& name, const QString& fieldName);

    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString& fieldName);
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    int width() const { return m_width; }
    void setWidth(int width);
    int minWidth() const { return m_minWidth; }
    void setMinWidth(int width);
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable); // may change while the view is shown
    Qt::Alignment headerAlignment() const { return m_headerAlignment; }
    void setHeaderAlignment(Qt::Alignment alignment);
    int bandIndex() const { return m_bandIndex; }
    void setBandIndex(int band);
    int groupIndex() const { return m_groupIndex; }
    void setGroupIndex(int level);
    const ColumnEditor& editor() const { return m_editor; }
    void setEditor(const ColumnEditor& editor);
    const GridStyle& contentStyle() const { return m_contentStyle; }
    void setContentStyle(const GridStyle& style);

signals:
    void changed(bool grouping); // grouping: the display rows must be rebuilt

private:
    QString m_fieldName;
    QString m_caption;
    int m_width = 64;
    int m_minWidth = 20;
    bool m_visible = true;
    bool m_editable = true;
    Qt::Alignment m_headerAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    int m_bandIndex = 0;
    int m_groupIndex = -1;
    ColumnEditor m_editor;
    GridStyle m_contentStyle;
};

} // namespace platform::grid
