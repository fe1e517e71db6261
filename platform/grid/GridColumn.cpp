#include "platform/grid/GridColumn.h"

namespace platform::grid {

GridColumn::GridColumn(QObject* view, const QString& name, const QString& fieldName)
    : QObject(view)
    , m_fieldName(fieldName)
    , m_caption(fieldName) {
    setObjectName(name);
}

void GridColumn::setFieldName(const QString& fieldName) {
    m_fieldName = fieldName;
    emit changed(m_groupIndex >= 0);
}

void GridColumn::setCaption(const QString& caption) {
    m_caption = caption;
    emit changed(false);
}

void GridColumn::setWidth(int width) {
    m_width = std::max(width, m_minWidth);
    emit changed(false);
}

void GridColumn::setMinWidth(int width) {
    m_minWidth = width;
    m_width = std::max(m_width, width);
    emit changed(false);
}

void GridColumn::setVisible(bool visible) {
    m_visible = visible;
    emit changed(false);
}

void GridColumn::setEditable(bool editable) {
    m_editable = editable;
    emit changed(false);
}

void GridColumn::setHeaderAlignment(Qt::Alignment alignment) {
    m_headerAlignment = alignment;
    emit changed(false);
}

void GridColumn::setBandIndex(int band) {
    m_bandIndex = band;
    emit changed(false);
}

void GridColumn::setGroupIndex(int level) {
    m_groupIndex = level;
    emit changed(true);
}

void GridColumn::setEditor(const ColumnEditor& editor) {
    m_editor = editor;
    emit changed(false);
}

void GridColumn::setContentStyle(const GridStyle& style) {
    m_contentStyle = style;
    emit changed(false);
}

} // namespace platform::grid
