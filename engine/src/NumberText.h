#pragma once

#include <string>

namespace engine {

// A number as Oracle's TO_CHAR writes it without a format: no trailing zeros, no leading zero
// before the decimal point (0.5 is ".5"), integers without a decimal point.
std::string oracleNumberText(double number);

// A number as the C++ side shows it: no trailing zeros, "0.5" keeps its leading zero.
std::string plainNumberText(double number);

// Rounds half away from zero on the decimal value the double stands for (2.675 gives 2.68), as
// Oracle's decimal NUMBER does.
double roundDecimal(double number, int places);

// The result of decimal arithmetic on numbers that doubles hold exactly to 15 digits: 300.2 + 0.15
// is 300.35, not 300.34999999999997, so that it compares equal to the price typed as 300.35.
double decimalResult(double number);

} // namespace engine
