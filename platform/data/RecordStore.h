#pragma once

#include <engine/Connection.h>
#include <engine/Value.h>

#include <QVariant>

#include <optional>
#include <span>
#include <vector>

namespace platform::data {

// The records of an open query: the cursor's values row after row in blocks of a fixed size, and the
// edits posted to some of them. A screen fetches thousands of rows on every open and frees them on
// every close: an allocation per row, or one block grown by copying, costs more than reading the rows.
// The blocks of a closed result serve the next one (up to a few megabytes in all): freed to the
// allocator they go back to the system, and the next open pays a page fault for every 4 KiB of them.
class RecordStore {
public:
    // A record keeps the values as the cursor gave them; a posted edit keeps its current values beside
    // them, which stay its originals (Qt's QSqlTableModel keeps the same shape), so "cancel" and "what
    // changed" are derived.
    struct Record {
        std::span<const engine::Value> fetched;
        const std::vector<QVariant>* edited = nullptr; // until an edit is posted
    };

    explicit RecordStore(int columns = 0);
    RecordStore(RecordStore&& other) noexcept;
    RecordStore& operator=(RecordStore&& other) noexcept;
    ~RecordStore();

    void appendCurrentRow(const engine::Cursor& cursor);
    int size() const { return m_rows; }
    bool empty() const { return m_rows == 0; }
    Record operator[](int row) const;
    void setEdited(int row, std::vector<QVariant> values);

private:
    std::size_t m_columns;
    std::size_t m_rowsPerBlock;
    int m_rows = 0;
    std::vector<std::vector<engine::Value>> m_blocks; // each of m_rowsPerBlock rows, the last filling
    std::vector<std::optional<std::vector<QVariant>>> m_edited; // empty until the first edit
};

} // namespace platform::data
