#pragma once

#include <QSize>
#include <QString>
#include <QVariant>

namespace platform::grid {

// How a column shows and edits its field.
//   Text      the field's display text; typed as text
//   CheckBox  a box, ticked when the value equals checkedValue; a click or Space toggles and posts
//   Currency  a number; displayMask (when set) shows it, decimals is what the editor accepts
//   Memo      the text painted in the cell; edited in a pop-up of popupSize that posts every change
//   Date      the date without time of day (dd/mm/yyyy)
struct ColumnEditor {
    enum class Kind { Text, CheckBox, Currency, Memo, Date };

    Kind kind = Kind::Text;
    QVariant checkedValue = 1;
    QVariant uncheckedValue = 0;
    QString displayMask;
    int decimals = 2;
    QSize popupSize{200, 140};

    static ColumnEditor text() { return {}; }
    static ColumnEditor checkBox(const QVariant& checked, const QVariant& unchecked) {
        ColumnEditor editor;
        editor.kind = Kind::CheckBox;
        editor.checkedValue = checked;
        editor.uncheckedValue = unchecked;
        return editor;
    }
    static ColumnEditor currency(const QString& displayMask, int decimals) {
        ColumnEditor editor;
        editor.kind = Kind::Currency;
        editor.displayMask = displayMask;
        editor.decimals = decimals;
        return editor;
    }
    static ColumnEditor memo(const QSize& popupSize) {
        ColumnEditor editor;
        editor.kind = Kind::Memo;
        editor.popupSize = popupSize;
        return editor;
    }
    static ColumnEditor date() {
        ColumnEditor editor;
        editor.kind = Kind::Date;
        return editor;
    }
};

} // namespace platform::grid
