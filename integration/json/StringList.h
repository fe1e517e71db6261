#pragma once

#include <QString>

#include <vector>

namespace integration::json {

// An ordered list of (name, object) pairs with the run-time library's default string-list rules: not
// sorted, duplicate names accepted, names looked up without regard to case (the first match wins).
// The list does not own its objects: whoever fills it frees them.
class StringList {
public:
    int count() const { return static_cast<int>(m_items.size()); }
    int add(const QString& name, void* object);
    void clear() { m_items.clear(); }

    const QString& strings(int index) const { return m_items.at(static_cast<std::size_t>(index)).name; }
    void* objects(int index) const { return m_items.at(static_cast<std::size_t>(index)).object; }

    int indexOf(const QString& name) const; // -1 when absent

private:
    struct Item {
        QString name;
        void* object;
    };
    std::vector<Item> m_items;
};

} // namespace integration::json
