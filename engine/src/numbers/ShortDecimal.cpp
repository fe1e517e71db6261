#include "numbers/ShortDecimal.h"

#include "numbers/LongNumbers.h"
#include "numbers/SqlNumbers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace engine {

namespace {
using Wide = Int128;

// 10^0 to 10^38, the powers a 128-bit coefficient can hold: a table, as every operation asks for them.
constexpr std::array<Wide, 39> powersOfTen = [] {
    std::array<Wide, 39> powers{};
    powers[0] = 1;
    for (std::size_t i = 1; i < powers.size(); ++i)
        powers[i] = powers[i - 1] * 10;
    return powers;
}();

constexpr Wide pow10(int power) {
    return powersOfTen[static_cast<std::size_t>(power)];
}

constexpr int widestDigits = 36;
constexpr Wide coefficientLimit = pow10(widestDigits);

Wide magnitude(Wide value) {
    return value < 0 ? -value : value;
}

int digitCount(Wide value) {
    value = magnitude(value);
    int digits = 0;
    while (digits < 39 && value >= powersOfTen[static_cast<std::size_t>(digits)])
        ++digits;
    return digits;
}

// coefficient x 10^power, when it stays below the limit.
bool scaled(Wide coefficient, long long power, Wide& out) {
    if (power > widestDigits)
        return coefficient == 0 && (out = 0, true);
    const Wide factor = pow10(static_cast<int>(power));
    if (magnitude(coefficient) >= coefficientLimit / factor)
        return false;
    out = coefficient * factor;
    return true;
}

// value (below 10^18) as exactly eighteen digits, leading zeros kept.
char* writeEighteenDigits(char* out, std::uint64_t value) {
    for (int i = 17; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return out + 18;
}

const double exactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
} // namespace

std::optional<ShortDecimal> ShortDecimal::of(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return ShortDecimal(sqlite3_value_int64(value), 0);
    case SQLITE_FLOAT: {
        const double number = sqlite3_value_double(value);
        if (const LongNumbers* numbers = LongNumbers::ofRunningStep(); numbers && numbers->holds(number))
            return std::nullopt; // the double stands for more digits than it holds
        return fromDouble(number);
    }
    default:
        return std::nullopt;
    }
}

std::optional<ShortDecimal> ShortDecimal::fromDouble(double number) {
    if (!std::isfinite(number))
        return std::nullopt;
    // Prices, weights and percentages have a few decimals: the fewest places at which a whole number
    // reads back as the double give the shortest decimal without writing its digits. Below 2^40 the
    // scaled double is within 2^-13 of that whole number, and no other one reads back at those places.
    for (int places = 0; places <= 8; ++places) {
        const double scaled = std::nearbyint(number * exactPowersOfTen[places]);
        if (std::fabs(scaled) >= 1099511627776.0) // 2^40
            break;
        if (scaled / exactPowersOfTen[places] == number) {
            ShortDecimal decimal(static_cast<long long>(scaled), -places);
            decimal.stripZeros();
            return decimal;
        }
    }
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, number);
    const char* at = buffer;
    bool negative = false;
    if (at < written.ptr && *at == '-') {
        negative = true;
        ++at;
    }
    Wide coefficient = 0;
    long long exponent = 0;
    bool point = false;
    for (; at < written.ptr && *at != 'e'; ++at) {
        if (*at == '.') {
            point = true;
            continue;
        }
        coefficient = coefficient * 10 + (*at - '0'); // at most 17 digits
        if (point)
            --exponent;
    }
    if (at < written.ptr) {
        int power = 0;
        std::from_chars(at[1] == '+' ? at + 2 : at + 1, written.ptr, power);
        exponent += power;
    }
    ShortDecimal decimal(negative ? -coefficient : coefficient, exponent);
    decimal.stripZeros();
    return decimal;
}

void ShortDecimal::stripZeros() {
    if (m_coefficient == 0) {
        m_exponent = 0;
        return;
    }
    while (m_coefficient % 10 == 0) {
        m_coefficient /= 10;
        ++m_exponent;
    }
}

bool ShortDecimal::add(const ShortDecimal& other, bool subtract) {
    const Wide right = subtract ? -other.m_coefficient : other.m_coefficient;
    if (other.isZero())
        return true;
    if (isZero()) {
        *this = ShortDecimal(right, other.m_exponent);
        return true;
    }
    const long long exponent = std::min(m_exponent, other.m_exponent);
    Wide left = 0, aligned = 0;
    if (!scaled(m_coefficient, m_exponent - exponent, left) ||
        !scaled(right, other.m_exponent - exponent, aligned))
        return false;
    const Wide sum = left + aligned;
    if (magnitude(sum) >= coefficientLimit)
        return false;
    *this = ShortDecimal(sum, exponent);
    stripZeros();
    return true;
}

bool ShortDecimal::multiply(const ShortDecimal& other) {
    if (digitCount(m_coefficient) + digitCount(other.m_coefficient) > widestDigits)
        return false;
    *this = ShortDecimal(m_coefficient * other.m_coefficient, m_exponent + other.m_exponent);
    stripZeros();
    return true;
}

bool ShortDecimal::divide(const ShortDecimal& other) {
    if (isZero())
        return true;
    // The dividend widened as far as the range allows: an exact quotient, if there is one in range.
    const int room = widestDigits - 1 - digitCount(m_coefficient);
    Wide dividend = 0;
    if (room < 0 || !scaled(m_coefficient, room, dividend) || dividend % other.m_coefficient != 0)
        return false;
    *this = ShortDecimal(dividend / other.m_coefficient, m_exponent - room - other.m_exponent);
    stripZeros();
    return true;
}

std::optional<double> ShortDecimal::quotientAsDouble(const ShortDecimal& other) const {
    constexpr Wide chunkFactor = pow10(18);
    const Wide divisor = magnitude(other.m_coefficient);
    const long long exponent = m_exponent - other.m_exponent;
    if (divisor == 0 || divisor >= chunkFactor || exponent < -90 || exponent > 90)
        return std::nullopt;
    if (isZero())
        return 0.0;
    // Forty significant digits and a last one standing for a remainder left: the nearest double of
    // that is the nearest double of the quotient, in one rounding (strtod's), as OracleNumber's forty
    // digits give it at four times the cost.
    char text[160];
    char* end = text;
    if ((m_coefficient < 0) != (other.m_coefficient < 0))
        *end++ = '-';
    char* const digitsStart = end;
    const Wide dividend = magnitude(m_coefficient);
    const Wide whole = dividend / divisor;
    Wide rest = dividend - whole * divisor;
    // Below 10^36: at most two runs of 18 digits, each written with 64-bit arithmetic.
    const auto high = static_cast<std::uint64_t>(whole / chunkFactor);
    const auto low = static_cast<std::uint64_t>(whole - static_cast<Wide>(high) * chunkFactor);
    if (high != 0) {
        end = std::to_chars(end, text + sizeof text, high).ptr;
        end = writeEighteenDigits(end, low);
    } else if (low != 0) {
        end = std::to_chars(end, text + sizeof text, low).ptr;
    }
    long long fractionDigits = 0;
    auto significant = [&] {
        const char* first = digitsStart;
        while (first < end && *first == '0')
            ++first;
        return end - first;
    };
    while (rest != 0 && significant() < 40) {
        rest *= chunkFactor; // below 10^36: the remainder is below the divisor
        const auto chunk = static_cast<std::uint64_t>(rest / divisor);
        rest -= static_cast<Wide>(chunk) * divisor;
        end = writeEighteenDigits(end, chunk);
        fractionDigits += 18;
    }
    if (rest != 0) {
        *end++ = '1';
        ++fractionDigits;
    }
    if (end == digitsStart)
        *end++ = '0';
    *end++ = 'e';
    end = std::to_chars(end, text + sizeof text - 1, exponent - fractionDigits).ptr;
    *end = '\0';
    return std::strtod(text, nullptr);
}

bool ShortDecimal::cut(long long places, bool roundUp) {
    const long long power = -places;
    if (m_exponent >= power)
        return true;
    const long long drop = power - m_exponent;
    if (drop > widestDigits + 1) {
        *this = ShortDecimal(0, 0);
        return true;
    }
    const Wide divisor = pow10(static_cast<int>(drop));
    Wide kept = m_coefficient / divisor;
    const Wide rest = magnitude(m_coefficient % divisor);
    if (roundUp && rest * 2 >= divisor)
        kept += m_coefficient < 0 ? -1 : 1;
    *this = ShortDecimal(kept, power);
    stripZeros();
    return true;
}

OracleNumber ShortDecimal::toNumber() const {
    char digits[48];
    char* end = digits + sizeof digits;
    char* at = end;
    for (Wide rest = magnitude(m_coefficient); rest > 0; rest /= 10)
        *--at = static_cast<char>('0' + static_cast<int>(rest % 10));
    std::string text;
    text.reserve(64);
    if (m_coefficient < 0)
        text.push_back('-');
    if (at == end)
        text.push_back('0');
    text.append(at, end);
    text.push_back('E');
    text += std::to_string(m_exponent);
    return *OracleNumber::parse(text);
}

void ShortDecimal::result(sqlite3_context* context) const {
    const int digits = digitCount(m_coefficient);
    if (m_exponent >= 0 && digits + m_exponent <= 18) {
        sqlite3_result_int64(context,
                             static_cast<sqlite3_int64>(m_coefficient * pow10(static_cast<int>(m_exponent))));
    } else if (digits <= 15 && m_exponent >= -22 && m_exponent <= 22) {
        // Coefficient and power of ten are exact doubles: one rounding, to the double nearest the decimal.
        const double coefficient = static_cast<double>(static_cast<long long>(m_coefficient));
        sqlite3_result_double(context, m_exponent >= 0 ? coefficient * exactPowersOfTen[m_exponent]
                                                       : coefficient / exactPowersOfTen[-m_exponent]);
    } else {
        sqlnumbers::resultNumber(context, toNumber());
    }
}

} // namespace engine
