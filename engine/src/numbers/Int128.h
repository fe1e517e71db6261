#pragma once

#include <compare>
#include <concepts>
#include <cstdint>
#include <type_traits>

namespace engine {

// A signed 128-bit integer in two 64-bit words, two's complement, with the operations the number code
// uses: its fast paths need 36 decimal digits, which GCC and Clang give as __int128 on 64-bit targets
// only. 32-bit targets (the suite's 32-bit Windows host) take this type instead. As with the built-in
// type, results wrap modulo 2^128, division truncates toward zero and the remainder takes the
// dividend's sign; dividing by zero is the caller's fault.
class PortableInt128 {
public:
    constexpr PortableInt128() = default;
    template <std::integral T>
    constexpr PortableInt128(T value) // NOLINT: converts implicitly, as the built-in type does
        : m_low(static_cast<std::uint64_t>(value))
        , m_high(signWord(value)) {}

    template <std::integral T> constexpr explicit operator T() const { return static_cast<T>(m_low); }
    constexpr explicit operator double() const {
        if (isNegative())
            return -static_cast<double>(-*this);
        return static_cast<double>(m_high) * 18446744073709551616.0 + static_cast<double>(m_low);
    }

    friend constexpr bool operator==(const PortableInt128&, const PortableInt128&) = default;
    friend constexpr std::strong_ordering operator<=>(const PortableInt128& left,
                                                      const PortableInt128& right) {
        if (left.m_high != right.m_high)
            return static_cast<std::int64_t>(left.m_high) <=> static_cast<std::int64_t>(right.m_high);
        return left.m_low <=> right.m_low;
    }

    constexpr PortableInt128 operator-() const { return PortableInt128(0) - *this; }
    friend constexpr PortableInt128 operator+(const PortableInt128& left, const PortableInt128& right) {
        const std::uint64_t low = left.m_low + right.m_low;
        return words(left.m_high + right.m_high + (low < left.m_low ? 1 : 0), low);
    }
    friend constexpr PortableInt128 operator-(const PortableInt128& left, const PortableInt128& right) {
        return words(left.m_high - right.m_high - (left.m_low < right.m_low ? 1 : 0),
                     left.m_low - right.m_low);
    }
    friend constexpr PortableInt128 operator*(const PortableInt128& left, const PortableInt128& right) {
        PortableInt128 product = fullProduct(left.m_low, right.m_low);
        product.m_high += left.m_high * right.m_low + left.m_low * right.m_high;
        return product;
    }
    friend constexpr PortableInt128 operator/(const PortableInt128& left, const PortableInt128& right) {
        PortableInt128 quotient, remainder;
        divide(left.magnitude(), right.magnitude(), quotient, remainder);
        return left.isNegative() != right.isNegative() ? -quotient : quotient;
    }
    friend constexpr PortableInt128 operator%(const PortableInt128& left, const PortableInt128& right) {
        PortableInt128 quotient, remainder;
        divide(left.magnitude(), right.magnitude(), quotient, remainder);
        return left.isNegative() ? -remainder : remainder;
    }
    friend constexpr PortableInt128 operator<<(const PortableInt128& value, int shift) {
        if (shift == 0)
            return value;
        if (shift >= 64)
            return words(value.m_low << (shift - 64), 0);
        return words((value.m_high << shift) | (value.m_low >> (64 - shift)), value.m_low << shift);
    }

    constexpr PortableInt128& operator+=(const PortableInt128& other) { return *this = *this + other; }
    constexpr PortableInt128& operator-=(const PortableInt128& other) { return *this = *this - other; }
    constexpr PortableInt128& operator*=(const PortableInt128& other) { return *this = *this * other; }
    constexpr PortableInt128& operator/=(const PortableInt128& other) { return *this = *this / other; }
    constexpr PortableInt128& operator%=(const PortableInt128& other) { return *this = *this % other; }

private:
    template <std::integral T> static constexpr std::uint64_t signWord(T value) {
        if constexpr (std::is_signed_v<T>)
            return value < 0 ? ~std::uint64_t{0} : 0;
        else
            return 0;
    }
    static constexpr PortableInt128 words(std::uint64_t high, std::uint64_t low) {
        PortableInt128 value;
        value.m_high = high;
        value.m_low = low;
        return value;
    }
    constexpr bool isNegative() const { return static_cast<std::int64_t>(m_high) < 0; }
    // As an unsigned number: the minimum's magnitude, 2^127, has no positive form but reads right here.
    constexpr PortableInt128 magnitude() const { return isNegative() ? -*this : *this; }

    // The whole 128-bit product of two 64-bit words, from their 32-bit halves.
    static constexpr PortableInt128 fullProduct(std::uint64_t left, std::uint64_t right) {
        const std::uint64_t leftLow = left & 0xffffffffu, leftHigh = left >> 32;
        const std::uint64_t rightLow = right & 0xffffffffu, rightHigh = right >> 32;
        const std::uint64_t lowLow = leftLow * rightLow;
        const std::uint64_t highLow = leftHigh * rightLow;
        const std::uint64_t lowHigh = leftLow * rightHigh;
        const std::uint64_t middle = (lowLow >> 32) + (highLow & 0xffffffffu) + (lowHigh & 0xffffffffu);
        return words(leftHigh * rightHigh + (highLow >> 32) + (lowHigh >> 32) + (middle >> 32),
                     (middle << 32) | (lowLow & 0xffffffffu));
    }

    // Unsigned long division, one bit at a time: the number code divides by small numbers mostly, and
    // the 32-bit targets that use this are not where its speed is measured.
    static constexpr void divide(const PortableInt128& dividend, const PortableInt128& divisor,
                                 PortableInt128& quotient, PortableInt128& remainder) {
        for (int bit = 127; bit >= 0; --bit) {
            remainder = remainder << 1;
            const std::uint64_t word = bit >= 64 ? dividend.m_high : dividend.m_low;
            remainder.m_low |= (word >> (bit % 64)) & 1;
            if (!unsignedLess(remainder, divisor)) {
                remainder = remainder - divisor;
                if (bit >= 64)
                    quotient.m_high |= std::uint64_t{1} << (bit - 64);
                else
                    quotient.m_low |= std::uint64_t{1} << bit;
            }
        }
    }

    static constexpr bool unsignedLess(const PortableInt128& left, const PortableInt128& right) {
        return left.m_high != right.m_high ? left.m_high < right.m_high : left.m_low < right.m_low;
    }

    std::uint64_t m_low = 0;
    std::uint64_t m_high = 0;
};

#if defined(__SIZEOF_INT128__)
using Int128 = __int128;
#else
using Int128 = PortableInt128;
#endif

} // namespace engine
