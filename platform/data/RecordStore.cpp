#include "platform/data/RecordStore.h"

#include <algorithm>
#include <utility>

namespace platform::data {

namespace {

// Below the allocator's threshold for mapping a block of its own, so that a block comes from the heap.
constexpr std::size_t ValuesPerBlock = 2048;
// What the blocks of closed results may keep: the largest screen's results several times over.
constexpr std::size_t SpareBytes = 16 * 1024 * 1024;

// Per thread: a query lives on the thread that made it.
// Whether this thread's spare list exists: a store destroyed after it (a query a static object holds,
// at exit) frees its blocks instead. Constant-initialised, so it can be read at any time.
thread_local bool spareBlocksAlive = false;

class SpareBlocks {
public:
    SpareBlocks() { spareBlocksAlive = true; }
    SpareBlocks(const SpareBlocks&) = delete;
    SpareBlocks& operator=(const SpareBlocks&) = delete;
    ~SpareBlocks() { spareBlocksAlive = false; }

    std::vector<engine::Value> take() {
        if (m_blocks.empty())
            return {};
        std::vector<engine::Value> block = std::move(m_blocks.back());
        m_blocks.pop_back();
        m_bytes -= bytesOf(block);
        return block;
    }

    void give(std::vector<engine::Value>&& block) {
        block.clear();
        if (block.capacity() == 0 || m_bytes + bytesOf(block) > SpareBytes)
            return;
        m_bytes += bytesOf(block);
        m_blocks.push_back(std::move(block));
    }

private:
    static std::size_t bytesOf(const std::vector<engine::Value>& block) {
        return block.capacity() * sizeof(engine::Value);
    }

    std::vector<std::vector<engine::Value>> m_blocks;
    std::size_t m_bytes = 0;
};

thread_local SpareBlocks spareBlocks;

} // namespace

RecordStore::RecordStore(int columns)
    : m_columns(static_cast<std::size_t>(columns))
    , m_rowsPerBlock(std::max<std::size_t>(1, ValuesPerBlock / std::max<std::size_t>(1, m_columns))) {}

RecordStore::RecordStore(RecordStore&& other) noexcept
    : m_columns(other.m_columns)
    , m_rowsPerBlock(other.m_rowsPerBlock)
    , m_rows(std::exchange(other.m_rows, 0))
    , m_blocks(std::move(other.m_blocks))
    , m_edited(std::move(other.m_edited)) {}

RecordStore& RecordStore::operator=(RecordStore&& other) noexcept {
    // The blocks held until now go with the other store's destruction.
    std::swap(m_columns, other.m_columns);
    std::swap(m_rowsPerBlock, other.m_rowsPerBlock);
    std::swap(m_rows, other.m_rows);
    std::swap(m_blocks, other.m_blocks);
    std::swap(m_edited, other.m_edited);
    return *this;
}

RecordStore::~RecordStore() {
    if (!spareBlocksAlive)
        return; // the blocks are freed with m_blocks
    for (std::vector<engine::Value>& block : m_blocks)
        spareBlocks.give(std::move(block));
}

void RecordStore::appendCurrentRow(const engine::Cursor& cursor) {
    if (static_cast<std::size_t>(m_rows) % m_rowsPerBlock == 0) {
        // The first block, when none is spare, grows as rows come (most results are a few rows).
        m_blocks.push_back(spareBlocks.take());
        if (m_blocks.size() > 1)
            m_blocks.back().reserve(m_rowsPerBlock * m_columns);
    }
    cursor.appendRow(m_blocks.back());
    ++m_rows;
}

RecordStore::Record RecordStore::operator[](int row) const {
    const auto index = static_cast<std::size_t>(row);
    const std::vector<engine::Value>& block = m_blocks[index / m_rowsPerBlock];
    const std::span<const engine::Value> fetched(block.data() + (index % m_rowsPerBlock) * m_columns,
                                                 m_columns);
    const bool edited = index < m_edited.size() && m_edited[index];
    return {fetched, edited ? &*m_edited[index] : nullptr};
}

void RecordStore::setEdited(int row, std::vector<QVariant> values) {
    if (m_edited.empty())
        m_edited.resize(static_cast<std::size_t>(m_rows));
    m_edited[static_cast<std::size_t>(row)] = std::move(values);
}

} // namespace platform::data
