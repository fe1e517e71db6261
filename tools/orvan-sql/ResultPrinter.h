#pragma once

#include "CommandLine.h"

#include <engine/Connection.h>

#include <ostream>

namespace orvan_sql {

// Writes a result as an aligned table (numbers to the right, NULL as nothing) followed by its row
// count, or as CSV with a header line.
void printResult(const engine::ResultSet& result, OutputFormat format, std::ostream& out);

} // namespace orvan_sql
