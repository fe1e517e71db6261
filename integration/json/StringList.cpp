/*
 * Appends named pointers and finds them by linear search. Positions follow insertion order, so
 * with "A", "b", "B" added, indexOf("B") gives 1.
 */
#include "integration/json/StringList.h"

namespace integration::json {

int StringList::add(const QString& name, void* object) {
    m_items.push_back({name, object});
    return count() - 1;
}

int StringList::indexOf(const QString& name) const {
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

} // namespace integration::json
