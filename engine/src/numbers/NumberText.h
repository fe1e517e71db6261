#pragma once

#include <string>

namespace engine {

// A number as Oracle's TO_CHAR writes it without a format: no trailing zeros, no leading zero
// before the decimal point (0.5 is ".5"), integers without a decimal point.
std::string oracleNumberText(double number);

// A number as the C++ side shows it: no trailing zeros, "0.5" keeps its leading zero.
std::string plainNumberText(double number);

} // namespace engine
