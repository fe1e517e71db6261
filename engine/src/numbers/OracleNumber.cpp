/*
 * Does decimal arithmetic on a sign, a string of digits and a power of ten, the value being digits
 * times 10^exponent. The operators align or scale the strings, call the magnitude helpers, and
 * build the result through the constructor, whose normalize strips zeros, rounds to the precision
 * kept and checks the range. Other methods rely on that form: no zeros at either end, and zero as
 * an empty string without a sign. cutAtPower does the dropping and rounding for normalize, rounded
 * and truncated alike.
 */
#include "numbers/OracleNumber.h"

#include "numbers/Int128.h"

#include "engine/Error.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace engine {

namespace {
// Twenty base-100 digits: the last kept decimal digit sits at an even power of ten.
constexpr long long centesimalDigits = 20;
constexpr long long largestAdjustedExponent = 125; // 9.99...E+125
// The two ends behave differently: above the largest exponent normalize throws, below this one it
// gives zero.
constexpr long long smallestAdjustedExponent = -130;
// Exponents of a parsed text beyond this give zero or ORA-01426 anyway; clamping keeps them in range.
constexpr long long exponentClamp = 100000;

// Halves toward minus infinity, so that pairs of digits stay aligned below the decimal point: -1
// gives -1 and -3 gives -2, where plain division would give 0 and -1.
long long floorHalf(long long value) {
    return value >= 0 ? value / 2 : -((-value + 1) / 2);
}

void stripLeadingZeros(std::string& digits) {
    const auto first = digits.find_first_not_of('0');
    digits.erase(0, first == std::string::npos ? digits.size() : first);
}

// Magnitudes below are digit strings without leading zeros; "" is zero.
int compareMagnitudes(const std::string& left, const std::string& right) {
    // Without leading zeros the longer string is the larger number, and equal lengths compare as
    // text.
    if (left.size() != right.size())
        return left.size() < right.size() ? -1 : 1;
    const int order = left.compare(right);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

std::string addMagnitudes(const std::string& left, const std::string& right) {
    // One place more than the longer operand takes the last carry; if it stays zero it is
    // stripped.
    std::string sum(std::max(left.size(), right.size()) + 1, '0');
    int carry = 0;
    for (std::size_t i = 0; i < sum.size(); ++i) {
        int digit = carry;
        if (i < left.size())
            digit += left[left.size() - 1 - i] - '0';
        if (i < right.size())
            digit += right[right.size() - 1 - i] - '0';
        sum[sum.size() - 1 - i] = static_cast<char>('0' + digit % 10);
        carry = digit / 10;
    }
    stripLeadingZeros(sum);
    return sum;
}

// larger - smaller, larger >= smaller.
std::string subtractMagnitudes(const std::string& larger, const std::string& smaller) {
    std::string difference = larger;
    int borrow = 0;
    for (std::size_t i = 0; i < difference.size(); ++i) {
        int digit = larger[larger.size() - 1 - i] - '0' - borrow;
        if (i < smaller.size())
            digit -= smaller[smaller.size() - 1 - i] - '0';
        // A digit below zero borrows ten from the next place: 100 - 1 gives 9, 9, 0 from the
        // right, stripped to 99. As larger is not the smaller one, no borrow is left at the end.
        borrow = digit < 0;
        difference[difference.size() - 1 - i] = static_cast<char>('0' + digit + (borrow ? 10 : 0));
    }
    stripLeadingZeros(difference);
    return difference;
}

std::string multiplyMagnitudes(const std::string& left, const std::string& right) {
    if (left.empty() || right.empty())
        return {};
    // Digits i and j meet in column i + j + 1, which leaves column 0 for the last carry. For 12 *
    // 34 the columns are 0, 3, 10, 8; carrying makes them 0, 4, 0, 8, so 408.
    std::vector<int> columns(left.size() + right.size(), 0);
    for (std::size_t i = left.size(); i-- > 0;) {
        for (std::size_t j = right.size(); j-- > 0;)
            columns[i + j + 1] += (left[i] - '0') * (right[j] - '0');
    }
    for (std::size_t k = columns.size(); k-- > 1;) {
        columns[k - 1] += columns[k] / 10;
        columns[k] %= 10;
    }
    std::string product;
    product.reserve(columns.size());
    for (const int digit : columns)
        product.push_back(static_cast<char>('0' + digit));
    stripLeadingZeros(product);
    return product;
}

// The whole quotient of two magnitudes, one digit at a time.
std::string divideMagnitudes(const std::string& dividend, const std::string& divisor) {
    // The divisor must not be empty, as std::stoull throws on that; dividedBy turns zero away
    // before it gets here.
    if (divisor.size() <= 18) { // the remainder stays within 128 bits: no digit strings on the way
        const auto small = Int128(std::stoull(divisor));
        std::string quotient;
        quotient.reserve(dividend.size());
        Int128 remainder = 0;
        for (const char digit : dividend) {
            remainder = remainder * 10 + static_cast<unsigned>(digit - '0');
            quotient.push_back(static_cast<char>('0' + static_cast<int>(remainder / small)));
            remainder %= small;
        }
        stripLeadingZeros(quotient);
        return quotient;
    }
    std::string quotient;
    std::string remainder;
    for (const char digit : dividend) {
        remainder.push_back(digit);
        // compareMagnitudes goes by length first, so a remainder such as "05" must lose its zero
        // before it is compared.
        stripLeadingZeros(remainder);
        char next = '0';
        // The remainder was below the divisor before this digit came in, so at most nine
        // subtractions follow and next stays a digit.
        while (compareMagnitudes(remainder, divisor) >= 0) {
            remainder = subtractMagnitudes(remainder, divisor);
            ++next;
        }
        quotient.push_back(next);
    }
    stripLeadingZeros(quotient);
    return quotient;
}

// All nines grow by a place, 999 to 1000, and an empty string becomes 1, which cutAtPower needs
// when it rounds up after dropping every digit.
void incrementMagnitude(std::string& digits) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

// adjusted is the power of ten of the first digit, and the power is written with at least two
// digits: 125 with adjusted 5 is 1.25E+05. The digits must not be empty.
std::string scientificText(bool negative, const std::string& digits, long long adjusted) {
    std::string text = negative ? "-" : "";
    text += digits[0];
    if (digits.size() > 1) {
        text += '.';
        text.append(digits, 1);
    }
    text += adjusted < 0 ? "E-" : "E+";
    const std::string power = std::to_string(adjusted < 0 ? -adjusted : adjusted);
    return text + (power.size() < 2 ? "0" : "") + power;
}

// Oracle's TO_CHAR without a mask writes up to forty digits (zeros included) before it goes scientific.
constexpr long long longestPositionalText = 40;
} // namespace

// Takes digits with zeros at either end, or none at all; normalize brings them to the one form the
// rest relies on, and may throw on overflow.
OracleNumber::OracleNumber(bool negative, std::string digits, long long exponent)
    : m_negative(negative)
    , m_digits(std::move(digits))
    , m_exponent(exponent) {
    normalize();
}

OracleNumber OracleNumber::fromInteger(std::int64_t number) {
    const bool negative = number < 0;
    // The smallest int64 has no positive counterpart, so one is added before negating and again
    // afterwards as unsigned.
    const auto magnitude =
        negative ? static_cast<std::uint64_t>(-(number + 1)) + 1 : static_cast<std::uint64_t>(number);
    return OracleNumber(negative, std::to_string(magnitude), 0);
}

OracleNumber OracleNumber::fromDouble(double number) {
    if (!std::isfinite(number))
        throw Error(1426, "numeric overflow");
    char buffer[64];
    // to_chars gives the shortest text that reads back as the same double, so 0.1 becomes exactly
    // 0.1 and not its long binary expansion. Such text always parses, hence the unchecked
    // dereference.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, number);
    return *parse(std::string_view(buffer, static_cast<std::size_t>(written.ptr - buffer)));
}

// Accepts blanks around one number with an optional sign, point and exponent. Whatever else is
// left over makes the whole text no number, while a number too large throws from the constructor.
std::optional<OracleNumber> OracleNumber::parse(std::string_view text) {
    const auto isBlank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    std::string digits;
    long long exponent = 0;
    bool anyDigit = false;
    bool point = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            // The point leaves no mark in the digits, only in the exponent: 12.50 is collected as
            // 1250 with exponent -2, which normalize turns into 125 with -1.
            digits.push_back(c);
            if (point)
                --exponent;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // Turns away an empty text, a lone sign and a lone point, but lets .5 and 5. through.
    if (!anyDigit)
        return std::nullopt;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        bool negativePower = false;
        if (at < text.size() && (text[at] == '-' || text[at] == '+'))
            negativePower = text[at++] == '-';
        if (at == text.size())
            return std::nullopt;
        long long power = 0;
        // Clamping after every digit keeps a long run of exponent digits from overflowing.
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
            power = std::min(power * 10 + (text[at] - '0'), exponentClamp);
        exponent += negativePower ? -power : power;
    }
    if (at != text.size())
        return std::nullopt;
    return OracleNumber(negative, std::move(digits), exponent);
}

void OracleNumber::normalize() {
    stripLeadingZeros(m_digits);
    const auto last = m_digits.find_last_not_of('0');
    if (last == std::string::npos) {
        *this = OracleNumber();
        return;
    }
    // Zeros at the end move into the exponent: 1200 becomes 12 with exponent 2.
    m_exponent += static_cast<long long>(m_digits.size() - 1 - last);
    m_digits.erase(last + 1);
    const long long adjusted = m_exponent + static_cast<long long>(m_digits.size()) - 1;
    // The lowest power kept is even, so the number of digits depends on where the first one sits.
    // 1/3 starts at 10^-1 and is kept down to 10^-40, forty digits; 10/3 starts at 10^0 and is
    // kept down to 10^-38, thirty-nine.
    const long long lowestKept = 2 * floorHalf(adjusted) - 2 * (centesimalDigits - 1);
    if (m_exponent < lowestKept) {
        cutAtPower(lowestKept, true);
        if (isZero())
            return;
    }
    // Rounding may have carried into a new place, so the exponent is worked out again: forty-one
    // nines starting at 10^125 round up to 1E+126, which overflows.
    const long long finalAdjusted = m_exponent + static_cast<long long>(m_digits.size()) - 1;
    if (finalAdjusted > largestAdjustedExponent)
        throw Error(1426, "numeric overflow");
    if (finalAdjusted < smallestAdjustedExponent)
        *this = OracleNumber();
}

// Drops the digits below 10^power. roundUp rounds a half away from zero, since the sign plays no
// part; without it the digits are simply cut.
void OracleNumber::cutAtPower(long long power, bool roundUp) {
    if (isZero() || m_exponent >= power)
        return;
    const long long drop = power - m_exponent;
    const auto length = static_cast<long long>(m_digits.size());
    std::string kept;
    bool up = false;
    // Every digit goes, but the first sits just below the cut and can still round up: 0.6 at power
    // 0 gives 1. When even more is dropped, as with 0.06, the result is zero.
    if (drop == length) {
        up = roundUp && m_digits[0] >= '5';
    } else if (drop < length) {
        kept = m_digits.substr(0, static_cast<std::size_t>(length - drop));
        up = roundUp && m_digits[static_cast<std::size_t>(length - drop)] >= '5';
    }
    if (up)
        incrementMagnitude(kept);
    // Resetting first means that a result of zero comes out without a sign.
    const bool negative = m_negative;
    *this = OracleNumber();
    if (kept.empty())
        return;
    m_negative = negative;
    m_digits = std::move(kept);
    m_exponent = power;
    // A carry can leave zeros at the end: 1.999 cut at 10^-2 gives 200, kept as 2 with exponent 0.
    // They are stripped here because normalize itself calls this method.
    const auto last = m_digits.find_last_not_of('0');
    m_exponent += static_cast<long long>(m_digits.size() - 1 - last);
    m_digits.erase(last + 1);
}

OracleNumber OracleNumber::operator-() const {
    OracleNumber negated = *this;
    // Zero stays unsigned, which compare depends on.
    if (!isZero())
        negated.m_negative = !m_negative;
    return negated;
}

OracleNumber operator+(const OracleNumber& left, const OracleNumber& right) {
    if (left.isZero())
        return right;
    if (right.isZero())
        return left;
    // Both operands are padded to the smaller exponent so that their digits line up: 1.5 + 20
    // becomes 15 + 200 with exponent -1, giving 215, or 21.5.
    const long long exponent = std::min(left.m_exponent, right.m_exponent);
    const std::string a =
        left.m_digits + std::string(static_cast<std::size_t>(left.m_exponent - exponent), '0');
    const std::string b =
        right.m_digits + std::string(static_cast<std::size_t>(right.m_exponent - exponent), '0');
    if (left.m_negative == right.m_negative)
        return OracleNumber(left.m_negative, addMagnitudes(a, b), exponent);
    const int order = compareMagnitudes(a, b);
    if (order == 0)
        return OracleNumber();
    // subtractMagnitudes needs the larger magnitude first, and the result takes that operand's
    // sign.
    return order > 0 ? OracleNumber(left.m_negative, subtractMagnitudes(a, b), exponent)
                     : OracleNumber(right.m_negative, subtractMagnitudes(b, a), exponent);
}

OracleNumber operator-(const OracleNumber& left, const OracleNumber& right) {
    return left + -right;
}

OracleNumber operator*(const OracleNumber& left, const OracleNumber& right) {
    // The product is exact until the constructor rounds it, once. With a zero operand the digits
    // are empty and normalize drops the sign.
    return OracleNumber(left.m_negative != right.m_negative,
                        multiplyMagnitudes(left.m_digits, right.m_digits),
                        left.m_exponent + right.m_exponent);
}

OracleNumber OracleNumber::dividedBy(const OracleNumber& divisor) const {
    if (divisor.isZero())
        throw Error(1476, "divisor is equal to zero");
    if (isZero())
        return {};
    // Enough quotient digits for the forty Oracle keeps and the one that decides their rounding.
    const long long wanted = 2 * centesimalDigits + 2;
    // For 1/3 the scale is 42 + 1 - 1 = 42, so a one with 42 zeros is divided by 3. That gives 42
    // threes with exponent -42, which the constructor rounds to forty. A dividend already long
    // enough gets no zeros.
    const long long scale = std::max<long long>(0, wanted + static_cast<long long>(divisor.m_digits.size()) -
                                                       static_cast<long long>(m_digits.size()));
    const std::string dividend = m_digits + std::string(static_cast<std::size_t>(scale), '0');
    return OracleNumber(m_negative != divisor.m_negative, divideMagnitudes(dividend, divisor.m_digits),
                        m_exponent - divisor.m_exponent - scale);
}

OracleNumber OracleNumber::rounded(long long places) const {
    OracleNumber result = *this;
    // Negative places round left of the point: 1250 to -2 places is cut at 10^2 and gives 1300.
    // Clamping comes before the negation, which would overflow for the smallest long long.
    result.cutAtPower(-std::clamp(places, -exponentClamp, exponentClamp), true);
    // Rounding up can carry past the largest exponent, so the range is checked again; truncated
    // can't grow a number and does without.
    result.normalize();
    return result;
}

OracleNumber OracleNumber::truncated(long long places) const {
    OracleNumber result = *this;
    result.cutAtPower(-std::clamp(places, -exponentClamp, exponentClamp), false);
    return result;
}

// Counts the zeros held in the exponent too: 1200 has four, 0.5 has none.
int OracleNumber::integerDigits() const {
    const long long adjusted = m_exponent + static_cast<long long>(m_digits.size()) - 1;
    return isZero() || adjusted < 0 ? 0 : static_cast<int>(adjusted + 1);
}

int OracleNumber::compare(const OracleNumber& other) const {
    // Zero counts as positive here, so against a negative number the signs alone decide.
    if (m_negative != other.m_negative)
        return m_negative ? -1 : 1;
    if (isZero() || other.isZero())
        return isZero() == other.isZero() ? 0
                                          : (isZero() ? (other.m_negative ? 1 : -1) : (m_negative ? -1 : 1));
    // With the same leading power the digits compare as text from the left, whatever their
    // lengths: 12 is above 115 for 1.2 and 1.15. A string that begins the other is the smaller, as
    // no digits end in zero.
    const long long adjusted = m_exponent + static_cast<long long>(m_digits.size());
    const long long otherAdjusted = other.m_exponent + static_cast<long long>(other.m_digits.size());
    int order =
        adjusted != otherAdjusted ? (adjusted < otherAdjusted ? -1 : 1) : m_digits.compare(other.m_digits);
    order = order < 0 ? -1 : (order > 0 ? 1 : 0);
    return m_negative ? -order : order;
}

std::optional<std::int64_t> OracleNumber::toInteger() const {
    if (isZero())
        return 0;
    // Twenty digits are beyond any int64; nineteen may still fit, so the value is checked against
    // the limit below.
    if (!isWhole() || static_cast<long long>(m_digits.size()) + m_exponent > 19)
        return std::nullopt;
    Int128 magnitude = 0; // below 10^19: whatever the sign of the 128-bit type
    for (const char digit : m_digits)
        magnitude = magnitude * 10 + static_cast<unsigned>(digit - '0');
    for (long long i = 0; i < m_exponent; ++i)
        magnitude *= 10;
    const auto limit = Int128(std::numeric_limits<std::int64_t>::max());
    if (magnitude > limit + (m_negative ? 1 : 0))
        return std::nullopt;
    // The smallest int64 is returned by name because its magnitude, 2^63, does not fit the type
    // before it is negated.
    if (m_negative)
        return magnitude == limit + 1 ? std::numeric_limits<std::int64_t>::min()
                                      : -static_cast<std::int64_t>(magnitude);
    return static_cast<std::int64_t>(magnitude);
}

double OracleNumber::toDouble() const {
    // The table stops at 1e22, the last power of ten that a double holds exactly.
    static const double powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (isZero())
        return 0;
    if (m_digits.size() <= 15 && m_exponent >= -22 && m_exponent <= 22) {
        // Both the coefficient and the power of ten are exact doubles: one rounding, the correct one.
        double coefficient = 0;
        for (const char digit : m_digits)
            coefficient = coefficient * 10 + (digit - '0');
        const double magnitude =
            m_exponent >= 0 ? coefficient * powersOfTen[m_exponent] : coefficient / powersOfTen[-m_exponent];
        return m_negative ? -magnitude : magnitude;
    }
    // Writing the number without a decimal point keeps strtod independent of the locale's decimal
    // character.
    const std::string text = (m_negative ? "-" : "") + m_digits + "e" + std::to_string(m_exponent);
    return std::strtod(text.c_str(), nullptr);
}

bool OracleNumber::fitsDouble() const {
    // Fifteen digits survive the trip through a double and back, whatever the digits are.
    return m_digits.size() <= 15;
}

std::string OracleNumber::oracleText() const {
    std::string text = plainText();
    if (text.starts_with("0."))
        text.erase(0, 1);
    else if (text.starts_with("-0."))
        text.erase(1, 1);
    return text;
}

// Writes the magnitude without its sign and cuts after the given places instead of rounding, so a
// caller that wants either must see to it. 1.5 with two places gives 1.50.
std::string OracleNumber::fixedText(long long places) const {
    // The digit at 10^power, zero outside the digits kept.
    const long long first = m_exponent + static_cast<long long>(m_digits.size()) - 1;
    const auto digitAt = [&](long long power) {
        const long long index = first - power;
        return !isZero() && index >= 0 && index < static_cast<long long>(m_digits.size())
                   ? m_digits[static_cast<std::size_t>(index)]
                   : '0';
    };
    std::string text;
    // Starting at 10^0 at the latest gives a number below one its leading zero.
    for (long long power = std::max(first, 0LL); power >= 0; --power)
        text += digitAt(power);
    if (places > 0)
        text += '.';
    for (long long power = -1; power >= -places; --power)
        text += digitAt(power);
    return text;
}

std::string OracleNumber::plainText() const {
    if (isZero())
        return "0";
    const long long adjusted = m_exponent + static_cast<long long>(m_digits.size()) - 1;
    std::string text = m_negative ? "-" : "";
    if (m_exponent >= 0) {
        // The zeros from the exponent count as well: 1E+39 is written out in forty digits, 1E+40
        // turns scientific.
        if (adjusted + 1 > longestPositionalText)
            return scientificText(m_negative, m_digits, adjusted);
        text += m_digits;
        text.append(static_cast<std::size_t>(m_exponent), '0');
    } else if (adjusted >= 0) {
        // Needs no length check, since normalize keeps at most forty digits and no zeros are added
        // here.
        const auto whole = static_cast<std::size_t>(adjusted + 1);
        text += m_digits.substr(0, whole) + "." + m_digits.substr(whole);
    } else {
        // Counts the zeros after the point plus the digits: 1E-40 has 39 zeros and one digit and
        // is written out, 1E-41 is not.
        if (-adjusted - 1 + static_cast<long long>(m_digits.size()) > longestPositionalText)
            return scientificText(m_negative, m_digits, adjusted);
        text += "0." + std::string(static_cast<std::size_t>(-adjusted - 1), '0') + m_digits;
    }
    return text;
}

} // namespace engine
