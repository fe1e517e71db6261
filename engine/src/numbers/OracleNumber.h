#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A value of Oracle's NUMBER: a decimal of up to 40 significant digits (twenty base-100 digits, as
// the server stores them), magnitudes from 1E-130 to below 1E126. Every result is rounded half away
// from zero to that precision; a result past the range is ORA-01426, one below it is zero.
//
// The digits are kept as text: values reach this class only when an int64 or a double cannot give
// Oracle's answer, and the rules of decimal rounding stay plain to read on a digit string.
class OracleNumber {
public:
    OracleNumber() = default; // zero

    static OracleNumber fromInteger(std::int64_t number);
    // The shortest decimal that reads back as the double: 0.1 is 0.1, not 0.1000000000000000055...
    static OracleNumber fromDouble(double number);
    // "123", "-1.5", ".5", "1E+20", surrounding blanks allowed; nullopt when it is no number.
    static std::optional<OracleNumber> parse(std::string_view text);

    bool isZero() const { return m_digits.empty(); }
    bool isNegative() const { return m_negative; }
    bool isWhole() const { return m_exponent >= 0; }

    OracleNumber operator-() const;
    friend OracleNumber operator+(const OracleNumber& left, const OracleNumber& right);
    friend OracleNumber operator-(const OracleNumber& left, const OracleNumber& right);
    friend OracleNumber operator*(const OracleNumber& left, const OracleNumber& right);
    // Throws ORA-01476 for a zero divisor.
    OracleNumber dividedBy(const OracleNumber& divisor) const;

    // ROUND(n, places) and TRUNC(n, places); negative places act left of the decimal point.
    OracleNumber rounded(long long places) const;
    OracleNumber truncated(long long places) const;
    // Digits left of the decimal point (0 for |n| < 1).
    int integerDigits() const;

    int compare(const OracleNumber& other) const;
    bool operator==(const OracleNumber& other) const = default;

    std::optional<std::int64_t> toInteger() const; // when whole and within int64
    double toDouble() const;                       // the nearest double
    bool fitsDouble() const;                       // the double reads back as exactly this decimal

    // As Oracle's TO_CHAR writes it without a mask: ".5", "-1.25", "100000000000000000000";
    // past forty characters in scientific form ("1.5E+60").
    std::string oracleText() const;
    // The same with a leading zero before the decimal point ("0.5"), for the C++ side.
    std::string plainText() const;
    // The magnitude written out with exactly `places` decimals ("1234.50", "0.05"), never in
    // scientific form; digits past them are dropped (round first). For TO_CHAR's masks.
    std::string fixedText(long long places) const;

private:
    OracleNumber(bool negative, std::string digits, long long exponent);
    void normalize();                               // strips zeros, rounds, checks the range
    void cutAtPower(long long power, bool roundUp); // keeps the digits at 10^power and above

    bool m_negative = false;
    std::string m_digits;     // no leading or trailing zeros; empty for zero
    long long m_exponent = 0; // the value is digits x 10^exponent
};

} // namespace engine
