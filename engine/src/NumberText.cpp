#include "NumberText.h"

#include "OracleNumber.h"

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
    if (magnitude < 1e15 && number == std::trunc(number)) {
        std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(number));
        return buffer;
    }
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

double roundDecimal(double number, int places) {
    if (!std::isfinite(number))
        return number;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", number);
    const double decimal = std::strtod(buffer, nullptr);
    const double scale = std::pow(10.0, places);
    const double scaled = decimal * scale;
    // The scaled value of a decimal like 2.675 may land a hair below .5; decide on 15 digits again.
    std::snprintf(buffer, sizeof buffer, "%.15g", scaled);
    const double cleaned = std::strtod(buffer, nullptr);
    const double rounded = cleaned < 0 ? -std::floor(-cleaned + 0.5) : std::floor(cleaned + 0.5);
    return rounded / scale;
}

namespace {

// Rounds to fifteen significant digits by scaling with an exact power of ten, which gives the same
// double as printing and reading back the digits, without the text. Declines (returns false) where
// that equality is not guaranteed: outside the range where the scaled value and the power of ten are
// exact, and near a half-way case, where the scaling's own rounding could tip the result.
bool roundedByScaling(double number, double& result) {
    static const double powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const double magnitude = std::fabs(number);
    if (!(magnitude >= 1e-7 && magnitude < 1e14))
        return false;
    int exponent = static_cast<int>(std::floor(std::log10(magnitude)));
    if (exponent < -7 || exponent > 13)
        return false;
    // log10 may land on the wrong side of an exact power of ten.
    if (exponent >= 0 ? magnitude >= powersOfTen[exponent + 1] : magnitude * powersOfTen[-exponent] >= 10)
        ++exponent;
    else if (exponent >= 0 ? magnitude < powersOfTen[exponent] : magnitude * powersOfTen[-exponent] < 1)
        --exponent;
    const int places = 14 - exponent;
    if (places < 0 || places > 22)
        return false;
    const double scaled = number * powersOfTen[places];
    const double whole = std::nearbyint(scaled);
    if (std::fabs(std::fabs(scaled - whole) - 0.5) < 1e-3)
        return false;
    result = whole / powersOfTen[places];
    return true;
}

} // namespace

double decimalResult(double number) {
    if (!std::isfinite(number) || number == 0)
        return number;
    if (double rounded; roundedByScaling(number, rounded))
        return rounded;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", number);
    return std::strtod(buffer, nullptr);
}

} // namespace engine
