#pragma once

#include "numbers/Int128.h"
#include "numbers/OracleNumber.h"

#include <sqlite3.h>

#include <optional>

namespace engine {

// The fast path of NUMBER arithmetic: a decimal whose coefficient stays below 10^36, computed in
// 128-bit integers without touching a digit string. Prices, weights and percentages stay here; an
// operation whose exact result leaves that range (a quotient that does not terminate, a product past
// 36 digits) says so, and the caller goes on with OracleNumber.
class ShortDecimal {
public:
    // An INTEGER or a REAL (the shortest decimal that reads back as the double); nullopt otherwise,
    // and for a double that stands for a longer number (LongNumbers.h).
    static std::optional<ShortDecimal> of(sqlite3_value* value);
    static std::optional<ShortDecimal> fromDouble(double number);
    static ShortDecimal fromInteger(long long number) { return ShortDecimal(number, 0); }
    ShortDecimal() = default; // zero

    bool isZero() const { return m_coefficient == 0; }
    bool operator==(const ShortDecimal&) const = default; // the same digits: both strip their zeros
    ShortDecimal negated() const { return ShortDecimal(-m_coefficient, m_exponent); }
    // Each returns false, leaving the value as it was, when the exact result does not fit.
    bool add(const ShortDecimal& other, bool subtract);
    bool multiply(const ShortDecimal& other);
    bool divide(const ShortDecimal& other); // the divisor must not be zero
    // The double nearest this / other, for a quotient that leaves its step as a double: nullopt for a
    // divisor of more than 18 digits or a result far from 1 (the digit strings decide those).
    std::optional<double> quotientAsDouble(const ShortDecimal& other) const;
    // ROUND and TRUNC at 10^-places.
    bool cut(long long places, bool roundUp);

    OracleNumber toNumber() const;
    // As the carrier form wants it: INTEGER, REAL when a double holds the digits, else the exact form.
    void result(sqlite3_context* context) const;

private:
    ShortDecimal(Int128 coefficient, long long exponent)
        : m_coefficient(coefficient)
        , m_exponent(exponent) {}
    void stripZeros();

    Int128 m_coefficient = 0;
    long long m_exponent = 0; // the value is coefficient x 10^exponent
};

} // namespace engine
