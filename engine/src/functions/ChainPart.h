#pragma once

#include <sqlite3.h>

#include <vector>

namespace engine {

// A chain of operators too long for one call (SQLite takes at most 127 arguments) is cut into parts:
// orvan_arithmetic(orvan_chain_part(a, '+', b, ...), orvan_chain_part('-', c, ...), ...). A part
// hands its arguments on unevaluated by the chain, so that the fold from left to right sees the very
// operands a single call would, in the same order, while the calls nest a few levels deep at most
// instead of one level per 63 operands.
void registerChainPart(sqlite3* db);

// The arguments of a chain call with every part replaced by the values it holds, in order. The values
// stay owned by the parts and the call's arguments: valid while the call runs. A call without parts,
// nearly every one, is read in place: nothing is copied on that path.
class ChainOperands {
public:
    ChainOperands(int argc, sqlite3_value** argv);

    sqlite3_value** begin() const { return m_values; }
    sqlite3_value** end() const { return m_values + m_size; }
    std::size_t size() const { return m_size; }
    sqlite3_value* operator[](std::size_t i) const { return m_values[i]; }

private:
    std::vector<sqlite3_value*> m_gathered;
    sqlite3_value** m_values;
    std::size_t m_size;
};

} // namespace engine
