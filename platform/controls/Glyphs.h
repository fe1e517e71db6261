#pragma once

#include <QIcon>

namespace platform::controls {

// The pictures of the tool-bar and panel buttons. They are drawn here rather than shipped as image
// files, so every screen gets the same family of pictures and the disabled state comes from the
// style (a two-state picture: normal and greyed).
enum class Glyph {
    Exit,
    Detail,
    Refresh,
    Release,
    RemoveRelease,
    Print,
    Ok,
    Cancel,
    Search,
    Table,
    SelectAll,
    ClearAll,
    InvertSelection,
};

QIcon glyphIcon(Glyph glyph, int size = 20);

} // namespace platform::controls
