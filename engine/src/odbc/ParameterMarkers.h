#pragma once

#include <string>
#include <vector>

namespace engine::odbc {

// A statement with its named parameters (":NAME", ":1") turned into ODBC's "?" markers, and the
// parameter name of each marker in order. A name used twice gets two markers and takes its one value
// at both. Nothing else of the text changes: literals, quoted names, comments and ":=" stay as written.
struct MarkedStatement {
    std::string text;
    std::vector<std::string> markerNames; // upper-case, without the colon; one per "?"
};

MarkedStatement markParameters(const std::string& sql);

// The names in order of first use, each once.
std::vector<std::string> distinctNames(const MarkedStatement& statement);

} // namespace engine::odbc
