#pragma once

#include <QString>

namespace platform {

// The key a name is found by where case and surrounding blanks do not matter (databases, parameters,
// display formats). Screens write their names in upper case already and look them up once per line
// they walk: such a name is its own key, without a copy or a pass through the Unicode tables.
inline QString nameKey(const QString& name) {
    for (const QChar c : name) {
        if (c.unicode() <= u' ' || c.unicode() >= 0x7F || (c >= u'a' && c <= u'z'))
            return name.trimmed().toUpper();
    }
    return name;
}

} // namespace platform
