// The two-word 128-bit integer that 32-bit targets compute the NUMBER fast paths with: every operation
// against the compiler's own __int128 where there is one, and against decimal texts everywhere.
#include "../../engine/src/numbers/Int128.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace engine::test {
namespace {

// Takes digits from the low end by repeated division by ten and puts each in front of the last.
// The value itself is never negated, because the lowest 128-bit number has no positive
// counterpart. For -123 the remainders are -3, -2 and -1, which build "3", "23", "123", and the
// sign goes on last.
std::string decimal(PortableInt128 value) {
    // The loop below writes no digit at all for zero.
    if (value == 0)
        return "0";
    // Must be read before the loop, which brings the value down to zero.
    const bool negative = value < 0;
    std::string digits;
    for (; value != 0; value /= 10) {
        // The remainder takes the sign of the dividend, so it lies between -9 and 9 and each digit
        // is negated on its own.
        const int digit = static_cast<int>(value % 10);
        digits.insert(digits.begin(), static_cast<char>('0' + (negative ? -digit : digit)));
    }
    if (negative)
        digits.insert(digits.begin(), '-');
    return digits;
}

// Exact up to a power of 38; ten to the 39th no longer fits in a signed 128-bit integer.
PortableInt128 powerOfTen(int power) {
    PortableInt128 value = 1;
    for (int i = 0; i < power; ++i)
        value *= 10;
    return value;
}

TEST(Int128Test, DecimalArithmeticOfTheCoefficientRange) {
    const PortableInt128 big = powerOfTen(36) - 1; // the widest coefficient
    EXPECT_EQ(decimal(big), "999999999999999999999999999999999999");
    EXPECT_EQ(decimal(-big), "-999999999999999999999999999999999999");
    EXPECT_EQ(decimal(powerOfTen(38)), "100000000000000000000000000000000000000");
    // Thirty-six nines divide evenly by 7, since 999999 = 7 * 142857, so the quotient is exact and
    // the next check expects remainder 0. The product, just under ten to the 38th, still fits.
    EXPECT_EQ(decimal(big * 100 / 7), "14285714285714285714285714285714285700");
    EXPECT_EQ(decimal(big % 7), "0");
    EXPECT_EQ(decimal(-big % 1000), "-999");
    // Division truncates toward zero: the exact quotient ends in .999 and the fraction is dropped.
    // Rounding down would give minus ten to the 33rd instead.
    EXPECT_EQ(decimal(-big / 1000), "-999999999999999999999999999999999");
    // Gives minus two to the 65th, so the sign has to be carried into the high word.
    EXPECT_EQ(decimal(PortableInt128(std::numeric_limits<long long>::min()) * 4), "-36893488147419103232");
    // A shift of more than 64 puts the bit wholly in the high word.
    EXPECT_EQ(decimal(PortableInt128(1) << 80), "1208925819614629174706176");
    EXPECT_EQ(static_cast<long long>(powerOfTen(18) + 5), 1000000000000000005LL);
    EXPECT_DOUBLE_EQ(static_cast<double>(-powerOfTen(30)), -1e30);
    EXPECT_LT(-big, big);
    // The left side has a low word of zero and the right side one of all ones, so the high word
    // must decide the comparison.
    EXPECT_GT(PortableInt128(1) << 64, PortableInt128(std::numeric_limits<std::uint64_t>::max()));
}

#if defined(__SIZEOF_INT128__)

// Both are two's complement, low word first, on the little-endian targets that have __int128.
__int128 native(PortableInt128 value) {
    // std::bit_cast compiles only while both types have the same size and are trivially copyable;
    // it does not check the order of the words.
    return std::bit_cast<__int128>(value);
}

PortableInt128 portable(__int128 value) {
    return std::bit_cast<PortableInt128>(value);
}

// Sums and products wrap in both; only the built-in type's signed overflow is undefined.
__int128 wrap(unsigned __int128 bits) {
    // The conversion keeps the bits, so two to the 127th becomes minus two to the 127th.
    return static_cast<__int128>(bits);
}

// Runs each operation on every ordered pair of the values, 370 x 370 of them. The ASSERT macros
// stop at the first mismatch, so one broken operation does not flood the output.
TEST(Int128Test, AgreesWithTheCompilersType) {
    std::vector<__int128> values = {0,
                                    1,
                                    -1,
                                    2,
                                    -2,
                                    7,
                                    -7,
                                    10,
                                    1000000007,
                                    -999999999999LL,
                                    std::numeric_limits<long long>::max(),
                                    std::numeric_limits<long long>::min(),
                                    static_cast<__int128>(std::numeric_limits<std::uint64_t>::max()),
                                    -static_cast<__int128>(std::numeric_limits<std::uint64_t>::max())};
    // Powers of ten and their neighbours, in both signs. 38 is the last power that fits; one more
    // would overflow the built-in type.
    for (int power = 0; power <= 38; ++power) {
        __int128 ten = 1;
        for (int i = 0; i < power; ++i)
            ten *= 10;
        values.push_back(ten);
        values.push_back(-ten);
        values.push_back(ten - 1);
        values.push_back(-(ten + 3));
    }
    // A constant seed, so a failing pair comes back on the next run.
    std::mt19937_64 random(20261218);
    for (int i = 0; i < 200; ++i) {
        const int bits = static_cast<int>(random() % 126) + 1;
        const __int128 wide = (static_cast<__int128>(random()) << 64) | random();
        // The sign-keeping shift leaves a number from -2^bits up to 2^bits - 1, so small and large
        // magnitudes both turn up. With bits at most 126, the negation on the next line cannot
        // overflow.
        const __int128 value = wide >> (127 - bits);
        values.push_back(i % 2 ? value : -value);
    }
    for (const __int128 left : values) {
        ASSERT_EQ(native(PortableInt128(static_cast<long long>(left))), static_cast<long long>(left));
        for (const __int128 right : values) {
            const PortableInt128 a = portable(left), b = portable(right);
            // The expected sum is formed unsigned because two values near ten to the 38th add up
            // to more than the signed type holds.
            ASSERT_EQ(native(a + b),
                      wrap(static_cast<unsigned __int128>(left) + static_cast<unsigned __int128>(right)));
            ASSERT_EQ(native(a - b),
                      wrap(static_cast<unsigned __int128>(left) - static_cast<unsigned __int128>(right)));
            ASSERT_EQ(native(a * b),
                      wrap(static_cast<unsigned __int128>(left) * static_cast<unsigned __int128>(right)));
            ASSERT_EQ(a < b, left < right);
            ASSERT_EQ(a == b, left == right);
            // Division by zero is undefined. The other bad case, the lowest 128-bit number divided
            // by -1, cannot arise because that number is not among the values.
            if (right != 0) {
                ASSERT_EQ(native(a / b), left / right)
                    << static_cast<long long>(left) << " / " << static_cast<long long>(right);
                ASSERT_EQ(native(a % b), left % right);
            }
        }
        // The shifts sit on both sides of the word boundary at 64 and stop at 127, the largest the
        // built-in type defines.
        for (const int shift : {0, 1, 31, 63, 64, 65, 100, 127})
            ASSERT_EQ(native(portable(left) << shift), wrap(static_cast<unsigned __int128>(left) << shift));
        // Narrowing keeps the low 64 bits, also for values that do not fit.
        ASSERT_EQ(static_cast<long long>(portable(left)), static_cast<long long>(left));
        ASSERT_DOUBLE_EQ(static_cast<double>(portable(left)), static_cast<double>(left));
    }
}

#endif

} // namespace
} // namespace engine::test
