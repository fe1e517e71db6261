#pragma once

#include <string>
#include <string_view>

namespace engine {

// Upper and lower case of UTF-8 text for the Latin, Greek and Cyrillic letters, as Oracle's
// UPPER and LOWER do it ("joão" and "JOÃO"); SQLite's own fold only ASCII.
std::string upperUtf8(std::string_view text);
std::string lowerUtf8(std::string_view text);

} // namespace engine
