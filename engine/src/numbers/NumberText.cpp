/*
 * Writes a double as decimal text in two layers. significantDigits rounds to fifteen digits and
 * picks integer, fixed or scientific form; plainNumberText then has OracleNumber spell out the
 * scientific ones, and oracleNumberText drops the zero before the point.
 */
#include "numbers/NumberText.h"

#include "numbers/OracleNumber.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {
// Fifteen significant digits hide the binary noise of a double (0.1 + 0.2 is 0.3).
std::string significantDigits(double number) {
    if (std::isnan(number))
        return "NaN";
    if (std::isinf(number))
        return number > 0 ? "~" : "-~";
    const double magnitude = std::fabs(number);
    char buffer[64];
    // Below 1e15 a whole number fits long long and prints exactly.
    if (magnitude < 1e15 && number == std::trunc(number)) {
        std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(number));
        return buffer;
    }
    // The decimals are fifteen less the digits before the point. For 0.1 + 0.2 the logarithm's
    // floor is -1, giving 15 decimals: 0.300000000000000, trimmed to 0.3.
    if (magnitude >= 1e-6 && magnitude < 1e15) {
        std::snprintf(buffer, sizeof buffer, "%.*f",
                      15 - static_cast<int>(std::floor(std::log10(magnitude))) - 1, number);
        std::string text = buffer;
        if (text.find('.') != std::string::npos) {
            while (text.back() == '0')
                text.pop_back();
            if (text.back() == '.')
                text.pop_back();
        }
        return text;
    }
    std::snprintf(buffer, sizeof buffer, "%.14E", number);
    std::string text = buffer;
    const auto exponent = text.find('E');
    std::string mantissa = text.substr(0, exponent);
    while (mantissa.back() == '0')
        mantissa.pop_back();
    if (mantissa.back() == '.')
        mantissa.pop_back();
    return mantissa + text.substr(exponent);
}
} // namespace

std::string plainNumberText(double number) {
    if (number == 0)
        return "0"; // also for -0
    std::string text = significantDigits(number);
    // Oracle writes numbers of up to forty digits out in full: the fifteen digits, then zeros.
    if (text.find('E') != std::string::npos) {
        // 1.5E+20 becomes 150000000000000000000; a number below 1E-130 comes out as 0.
        if (const auto exact = OracleNumber::parse(text))
            return exact->plainText();
    }
    return text;
}

std::string oracleNumberText(double number) {
    std::string text = plainNumberText(number);
    if (text.starts_with("0."))
        text.erase(0, 1);
    else if (text.starts_with("-0."))
        text.erase(1, 1);
    return text;
}

} // namespace engine
