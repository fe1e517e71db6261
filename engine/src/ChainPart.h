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
// stay owned by the parts and the call's arguments: valid while the call runs.
std::vector<sqlite3_value*> chainOperands(int argc, sqlite3_value** argv);

} // namespace engine
