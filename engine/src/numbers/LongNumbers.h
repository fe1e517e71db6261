#pragma once

#include "numbers/OracleNumber.h"
#include "numbers/ShortDecimal.h"

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace engine {

// The digits of the numbers that a double cannot carry (1/3 has forty), for the statements a
// connection runs. Between SQLite's steps such a number travels as a double, since SQLite sorts,
// compares, groups and indexes nothing else as a number; every step that reads that double back as a
// number, and the reader of the rows, takes the digits kept here for it instead. SQLite negates a
// double itself (`-(1/3)`, ABS), exactly: the negated double stands for the negated digits.
//
// A number travels as its nearest double unless another number of the statement already does (1/3
// and MOD(10/3, 1), forty threes and thirty-nine): then as the nearest free double on its own side
// of that one, so that the two compare and sort as Oracle would have them. Kept while any statement
// of the connection runs, forgotten when one starts with none running.
class LongNumbers {
public:
    // Each returns the double that carries the number from here on, given the nearest one.
    double remember(double nearest, const OracleNumber& number);
    // A quotient that does not end, kept as its operands: most are rounded at once, which the double
    // decides, and their forty digits would cost more than the rest of the step.
    double rememberQuotient(double nearest, const ShortDecimal& dividend, const ShortDecimal& divisor);

    bool empty() const { return m_entries.empty(); }
    bool holds(double travelling) const {
        return !empty() && m_slots[slotOf(magnitudeKey(travelling))].index != 0;
    }
    // The number the double stands for; nullopt for a double that is the number itself.
    std::optional<OracleNumber> find(double travelling);

    // Called before a statement's first step: starts afresh when no other statement is running.
    void startStatement(sqlite3* db);

    // The numbers of the connection whose statement steps on this thread, for the SQL functions that
    // SQLite calls within the step; nullptr outside a step of the engine's own.
    static LongNumbers* ofRunningStep();

    // Makes a connection's numbers those of the steps run while it lives.
    class Stepping {
    public:
        explicit Stepping(LongNumbers& numbers);
        ~Stepping();
        Stepping(const Stepping&) = delete;
        Stepping& operator=(const Stepping&) = delete;

    private:
        LongNumbers* m_outer;
    };

private:
    struct Quotient {
        ShortDecimal dividend;
        ShortDecimal divisor;
        bool operator==(const Quotient&) const = default;
    };
    // The number of a positive double: negative ones share it, negated.
    struct Entry {
        std::variant<OracleNumber, Quotient> magnitude;
    };
    // Open addressing over the doubles' bits: a statement may keep one number per row it reads.
    struct Slot {
        std::uint64_t key = 0;
        std::uint32_t index = 0; // into m_entries, plus one; 0 for a free slot
    };

    static std::uint64_t magnitudeKey(double travelling);
    static const OracleNumber& digitsOf(Entry& entry);
    std::size_t slotOf(std::uint64_t key) const; // the key's slot, or the free one it would take
    double rememberEntry(double nearest, Entry entry);
    void grow();

    std::vector<Slot> m_slots;
    std::vector<Entry> m_entries;
};

} // namespace engine
