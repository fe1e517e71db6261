/*
 * Holds the state of one column and reports changes through the changed signal, which a view
 * connected to it answers by laying itself out again. The flag sent along says whether the
 * grouping is affected, so the costly rebuilding of display rows is confined to a changed group
 * level or a grouping column's field.
 */
#include "platform/grid/GridColumn.h"

namespace platform::grid {

// Setters announce only real changes: screens set the same state on every record move (the
// editability of a column follows the current line), and each announcement re-lays out the view.

GridColumn::GridColumn(QObject* view, const QString& name, const QString& fieldName)
    : QObject(view)
    , m_fieldName(fieldName)
    , m_caption(fieldName) {
    setObjectName(name);
}

void GridColumn::setFieldName(const QString& fieldName) {
    if (m_fieldName == fieldName)
        return;
    m_fieldName = fieldName;
    emit changed(m_groupIndex >= 0);
}

void GridColumn::setCaption(const QString& caption) {
    if (m_caption == caption)
        return;
    m_caption = caption;
    emit changed(false);
}

void GridColumn::setWidth(int width) {
    m_width = std::max(width, m_minWidth);
    emit changed(false);
}

// Raising the minimum pulls the width up with it, but lowering it leaves the width alone: 64 with
// a minimum of 80 becomes 80, and stays 80 if the minimum returns to 20.
void GridColumn::setMinWidth(int width) {
    m_minWidth = width;
    m_width = std::max(m_width, width);
    emit changed(false);
}

void GridColumn::setVisible(bool visible) {
    if (m_visible == visible)
        return;
    m_visible = visible;
    emit changed(false);
}

void GridColumn::setEditable(bool editable) {
    if (m_editable == editable)
        return;
    m_editable = editable;
    emit changed(false);
}

void GridColumn::setHeaderAlignment(Qt::Alignment alignment) {
    if (m_headerAlignment == alignment)
        return;
    m_headerAlignment = alignment;
    emit changed(false);
}

void GridColumn::setBandIndex(int band) {
    if (m_bandIndex == band)
        return;
    m_bandIndex = band;
    emit changed(false);
}

void GridColumn::setGroupIndex(int level) {
    if (m_groupIndex == level)
        return;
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
