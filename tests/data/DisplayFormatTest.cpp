/*
 * Checks how numbers are turned into text by a display mask. A table lists value, mask, expected
 * text and locale, and a single parameterised test runs formatNumber on every row. The empty mask,
 * which falls back to a general format, has a test of its own.
 */
#include "platform/data/Field.h"

#include <gtest/gtest.h>

#include <limits>

using platform::data::Field;

namespace {

struct MaskCase {
    const char* what;
    double value;
    const char* mask;
    const char* expected;
    // Rows that leave this out get Brazilian separators: a point for thousands and a comma for
    // decimals.
    const char* locale = "pt_BR";
};

// In a mask, 0 is a digit that must appear, # one that may, and a semicolon separates the
// positive, negative and zero sections. Rounding has to work on the decimal value: 1.005 is held
// in binary as slightly less, yet must give 1,01, while 0.125 is exact and gives 0,13. A sign is
// decided after rounding, so -0.001 prints 0,00.
const MaskCase maskCases[] = {
    {"thousands and two decimals", 1234567.891, "##,###,##0.00", "1.234.567,89"},
    {"zero keeps its mandatory digits", 0, "##,###,##0.00", "0,00"},
    {"negative", -1234.5, "##,###,##0.00", "-1.234,50"},
    {"half rounds away from zero", 0.125, "##,###,##0.00", "0,13"},
    {"half of a stored decimal rounds up", 1.005, "##,###,##0.00", "1,01"},
    {"carry into a new thousands group", 999999.995, "##,###,##0.00", "1.000.000,00"},
    {"rounded to zero shows no sign", -0.001, "##,###,##0.00", "0,00"},
    {"optional decimals are dropped when zero", 12.5, "##,########,##0.00######", "12,50"},
    {"optional decimals shown when significant", 12345.678, "##,########,##0.00######", "12.345,678"},
    {"at most eight decimals", 1.123456789, "##,########,##0.00######", "1,12345679"},
    {"one decimal", 1234.56, "##,###,##0.0", "1.234,6"},
    {"four decimals", 2.00005, "##,###,##0.0000", "2,0001"},
    {"literal prefix, no decimals", 1234.5, "Total:,0", "Total:1.235"},
    {"literal prefix with a small count", 3, "Total:,0", "Total:3"},
    {"negative section prints no sign", -5, "#,##0.00;(#,##0.00)", "(5,00)"},
    {"zero section", 0, "#,##0.00;-#,##0.00;zero", "zero"},
    {"quoted literal", 7, "0 'kg'", "7 kg"},
    {"no integer zero placeholder", 0.5, "#.##", ",5"},
    {"locale separators", 1234.5, "##,###,##0.00", "1,234.50", "en_US"},
};

class DisplayMask : public testing::TestWithParam<MaskCase> {};

TEST_P(DisplayMask, FormatsAsTheDesktopFrameworkDoes) {
    const MaskCase& c = GetParam();
    EXPECT_EQ(
        Field::formatNumber(c.value, QString::fromUtf8(c.mask), QString::fromUtf8(c.locale)).toStdString(),
        c.expected)
        << c.what;
}

INSTANTIATE_TEST_SUITE_P(Masks, DisplayMask, testing::ValuesIn(maskCases));

TEST(DisplayMaskDefault, EmptyMaskIsTheGeneralFormatWithLocaleDecimalPoint) {
    EXPECT_EQ(Field::formatNumber(1.5, QString(), QStringLiteral("pt_BR")), QStringLiteral("1,5"));
    // Without a mask there is no thousands grouping either.
    EXPECT_EQ(Field::formatNumber(1234567, QString(), QStringLiteral("pt_BR")), QStringLiteral("1234567"));
}

} // namespace
