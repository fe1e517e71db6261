/*
 * Gives every distinct long number a double to travel as and finds its digits again from that
 * double. remember and rememberQuotient pass their number to rememberEntry, which appends it to
 * m_entries and files its index in the hash table m_slots; find goes the other way. startStatement
 * empties both together, since the slots hold indexes into the entries. Stepping sets a per-thread
 * pointer through which code called inside a step reaches the right object.
 */
#include "numbers/LongNumbers.h"

#include "engine/Error.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

namespace engine {

namespace {

// Set and read around every step of every row: the initial-exec model makes each a plain load and
// store, where the general one calls into the loader twice per row.
thread_local LongNumbers* runningStep [[gnu::tls_model("initial-exec")]] = nullptr;

} // namespace

std::uint64_t LongNumbers::magnitudeKey(double travelling) {
    return std::bit_cast<std::uint64_t>(travelling) & ~(std::uint64_t{1} << 63);
}

// Works out a kept quotient on first need and stores the digits in its place, so the division runs
// once per entry.
const OracleNumber& LongNumbers::digitsOf(Entry& entry) {
    if (const auto* quotient = std::get_if<Quotient>(&entry.magnitude))
        entry.magnitude = quotient->dividend.toNumber().dividedBy(quotient->divisor.toNumber());
    return std::get<OracleNumber>(entry.magnitude);
}

std::size_t LongNumbers::slotOf(std::uint64_t key) const {
    const std::size_t mask = m_slots.size() - 1;
    // Multiplying and folding spreads neighbouring doubles over the table; the mask needs a size
    // that is a power of two, which grow keeps.
    const std::uint64_t mixed = key * 0x9E3779B97F4A7C15u;
    std::size_t at = static_cast<std::size_t>(mixed ^ (mixed >> 32)) & mask;
    // Ends because rememberEntry keeps at least half the slots free. An empty table has no slot to
    // look at, so callers check first.
    while (m_slots[at].index != 0 && m_slots[at].key != key)
        at = (at + 1) & mask;
    return at;
}

void LongNumbers::grow() {
    const std::size_t size = std::max<std::size_t>(64, m_slots.size() * 2);
    const std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(size));
    for (const Slot& slot : old) {
        if (slot.index != 0)
            m_slots[slotOf(slot.key)] = slot;
    }
}

double LongNumbers::rememberEntry(double nearest, Entry entry) {
    // Away from the doubles of the numbers below it (or above), never past one on the other side.
    constexpr int widestSearch = 16;
    double magnitude = std::fabs(nearest);
    int direction = 0;
    for (int tried = 0; tried < widestSearch && magnitude > 0; ++tried) {
        // Growing comes before the slot is looked up, as it would leave the reference dangling.
        if ((m_entries.size() + 1) * 2 > m_slots.size())
            grow();
        const std::uint64_t key = magnitudeKey(magnitude);
        Slot& slot = m_slots[slotOf(key)];
        if (slot.index == 0) {
            m_entries.push_back(std::move(entry));
            slot = Slot{key, static_cast<std::uint32_t>(m_entries.size())};
            return std::signbit(nearest) ? -magnitude : magnitude;
        }
        Entry& kept = m_entries[slot.index - 1];
        // Equal operands settle the question without a division.
        const int order = kept.magnitude == entry.magnitude ? 0 : digitsOf(entry).compare(digitsOf(kept));
        if (order == 0)
            return std::signbit(nearest) ? -magnitude : magnitude;
        // The last neighbour lay on the other side, so no free double is left between the two.
        if (direction != 0 && order != direction)
            break;
        direction = order;
        magnitude = std::nextafter(magnitude, direction > 0 ? HUGE_VAL : 0.0);
    }
    throw Error(Error::UnsupportedSyntax,
                "invalid SQL statement: numbers of more than fifteen digits too close together for the "
                "stand-in to tell apart in one statement");
}

double LongNumbers::remember(double nearest, const OracleNumber& number) {
    return rememberEntry(nearest, Entry{std::signbit(nearest) ? -number : number});
}

double LongNumbers::rememberQuotient(double nearest, const ShortDecimal& dividend,
                                     const ShortDecimal& divisor) {
    // The entry holds a magnitude, so the sign goes into the dividend: -1/3 is kept as 1/3.
    return rememberEntry(nearest,
                         Entry{Quotient{std::signbit(nearest) ? dividend.negated() : dividend, divisor}});
}

std::optional<OracleNumber> LongNumbers::find(double travelling) {
    if (empty())
        return std::nullopt;
    const Slot& slot = m_slots[slotOf(magnitudeKey(travelling))];
    if (slot.index == 0)
        return std::nullopt;
    const OracleNumber& magnitude = digitsOf(m_entries[slot.index - 1]);
    return travelling < 0 ? -magnitude : magnitude;
}

void LongNumbers::startStatement(sqlite3* db) {
    if (empty())
        return;
    // A busy statement may still hand out doubles whose digits are kept here.
    for (sqlite3_stmt* statement = sqlite3_next_stmt(db, nullptr); statement;
         statement = sqlite3_next_stmt(db, statement)) {
        if (sqlite3_stmt_busy(statement))
            return;
    }
    m_slots = {};
    m_entries = {};
}

LongNumbers* LongNumbers::ofRunningStep() {
    return runningStep;
}

LongNumbers::Stepping::Stepping(LongNumbers& numbers)
    : m_outer(runningStep) {
    runningStep = &numbers;
}

LongNumbers::Stepping::~Stepping() {
    // Restoring the outer pointer lets steps nest.
    runningStep = m_outer;
}

} // namespace engine
