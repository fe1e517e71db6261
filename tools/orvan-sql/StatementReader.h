#pragma once

#include <istream>
#include <string>
#include <vector>

namespace orvan_sql {

// Splits a script the way operators write one: a line holding only "/" ends any statement, and a
// plain statement also ends with ";" at the end of a line. An anonymous block (BEGIN or DECLARE)
// runs up to its "/" line, so the ";" inside it stay; the block keeps its final "end;".
std::vector<std::string> readStatements(std::istream& input);

} // namespace orvan_sql
