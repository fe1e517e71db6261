#pragma once

#include <QColor>
#include <QFont>

#include <optional>

namespace platform::grid {

// One style of the pack: what it sets overrides what lies under it, what it leaves unset shows through.
struct GridStyle {
    std::optional<QColor> color; // background
    std::optional<QColor> textColor;
    std::optional<QFont> font;
};

// The styles of a view, by the part of the view they paint. Lines (data rows, not group rows) count
// from 0 in display order, so the first line is even. Priority, lowest first: content, even/odd, the column's
// own content style, selection.
struct GridStyleSheet {
    QString name;
    GridStyle content;
    GridStyle contentEven;
    GridStyle contentOdd;
    GridStyle selection;
    GridStyle header;
    GridStyle bandHeader;
    GridStyle group;
    GridStyle footer;
    std::optional<QFont> font; // every part of the view that has no font of its own
};

} // namespace platform::grid
