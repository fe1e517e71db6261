#pragma once

// Internal to the grid pack's table view: the measures its parts share and how a cell value reads as a
// date, for the files that paint, lay out and edit the view.

#include <QColor>
#include <QDate>
#include <QVariant>

namespace platform::grid {

inline constexpr int kIndentWidth = 16;      // one grouping level
inline constexpr int kGroupByBoxHeight = 34; // the group-by box above the headers
inline const QColor kGridLine(212, 208, 200);

// A date-time or date value, or a text in the database's ISO form; an invalid date otherwise.
QDate dateOfValue(const QVariant& value);

} // namespace platform::grid
