/*
 * Turns dates and numbers into text and back by Oracle format masks, following the NLS settings
 * passed with each call. Both directions for dates walk the item list that dateMask builds, and
 * both directions for numbers use the NumberMask that numberMask builds, so a mask is split the
 * same way for writing and for reading. No state survives a call. Unusable masks and texts end in
 * an engine Error with Oracle's code, but formatNumber answers a number too wide for its mask with
 * '#' signs and parseNlsNumber answers unreadable text with nothing.
 */
#include "NlsFormats.h"

#include "engine/Error.h"

#include "NumberText.h"
#include "UnicodeCase.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace engine {

// With these settings 10 March 2024 reads 10/03/2024, and 1234.5 under the mask 9G990D00 reads
// 1.234,50.
NlsSettings NlsSettings::brazilian() {
    NlsSettings nls;
    nls.dateFormat = "DD/MM/YYYY";
    nls.decimal = ',';
    nls.group = '.';
    nls.portugueseMonths = true;
    return nls;
}

namespace {
[[noreturn]] void unsupportedElement(const std::string& element, const char* function) {
    throw Error(Error::UnsupportedSyntax, "invalid SQL statement: the format element " + element + " of " +
                                              function + " is not supported by the Oracle adapter");
}

bool isAsciiAlnum(char c) {
    // The cast matters: isalnum is undefined for negative values, which the bytes of a UTF-8
    // letter are where char is signed.
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The letters and digits of a mask from `at`: the element named in an error.
std::string elementAt(const std::string& upperMask, std::size_t at) {
    std::size_t end = at;
    while (end < upperMask.size() && isAsciiAlnum(upperMask[end]))
        ++end;
    // At least one character is taken, so that a mask stopped by a sign such as '$' still gets an
    // error that names it.
    return upperMask.substr(at, std::max<std::size_t>(end - at, 1));
}

// ----- dates -----

enum class DateElement {
    Year,
    RoundYear4,
    ShortYear,
    // Written like ShortYear, as two digits, but read differently: parseDate chooses the century
    // from the value and also takes a year of up to four digits.
    RoundYear,
    MonthName,
    MonthAbbreviation,
    Month,
    Day,
    Hour,
    Minute,
    Second,
    Literal
};
enum class LetterCase { Upper, Capital, Lower };

struct DateItem {
    DateElement element;
    bool fillMode = false; // FM: no padding
    LetterCase letterCase = LetterCase::Upper;
    std::string literal; // Literal
};

// Entries with supported false exist to be matched and refused under their full name. Without DDD
// in the table, the mask "DDD" would match DD and the error would name only the leftover D. Their
// element value never reaches a DateItem, because dateMask throws first.
struct DateElementName {
    const char* name;
    DateElement element;
    bool supported;
};

// Longest first where one name starts another (MONTH, MON, MM; DDD, DD).
constexpr std::array<DateElementName, 20> dateElements = {{
    {"YYYY", DateElement::Year, true},       {"RRRR", DateElement::RoundYear4, true},
    {"MONTH", DateElement::MonthName, true}, {"MON", DateElement::MonthAbbreviation, true},
    {"MM", DateElement::Month, true},        {"DDD", DateElement::Day, false},
    {"DAY", DateElement::Day, false},        {"DY", DateElement::Day, false},
    {"DD", DateElement::Day, true},          {"HH24", DateElement::Hour, true},
    {"HH12", DateElement::Hour, false},      {"HH", DateElement::Hour, true},
    {"MI", DateElement::Minute, true},       {"SSSSS", DateElement::Second, false},
    {"SS", DateElement::Second, true},       {"YYY", DateElement::Year, false},
    {"YY", DateElement::ShortYear, true},    {"RR", DateElement::RoundYear, true},
    {"AM", DateElement::Hour, false},        {"PM", DateElement::Hour, false},
}};

// The first two letters of the element decide: "MONTH" gives Upper, "Month" gives Capital, "month"
// gives Lower. Later letters are not looked at.
LetterCase caseOf(const std::string& mask, std::size_t at) {
    const bool firstLower = std::islower(static_cast<unsigned char>(mask[at])) != 0;
    const bool secondLower = at + 1 < mask.size() && std::islower(static_cast<unsigned char>(mask[at + 1]));
    if (firstLower)
        return LetterCase::Lower;
    return secondLower ? LetterCase::Capital : LetterCase::Upper;
}

// Cuts a mask into items from left to right: "DD/MM/YYYY" becomes Day, literal "/", Month, literal
// "/", Year. Elements are searched in the upper-cased copy, while literals and letter case come
// from the mask at the same index, so this relies on upperUtf8 keeping byte positions.
std::vector<DateItem> dateMask(const std::string& mask, const char* function) {
    const std::string upper = upperUtf8(mask);
    std::vector<DateItem> items;
    bool fillMode = false;
    for (std::size_t i = 0; i < upper.size();) {
        if (upper[i] == '"') {
            const std::size_t close = upper.find('"', i + 1);
            if (close == std::string::npos)
                throw Error(1821, "date format not recognized (an unclosed quoted text)");
            items.push_back(
                {DateElement::Literal, false, LetterCase::Upper, mask.substr(i + 1, close - i - 1)});
            i = close + 1;
            continue;
        }
        // Works byte by byte: a UTF-8 character outside quotes becomes several one-byte literals,
        // which formatDate puts together again by writing them in order.
        if (!isAsciiAlnum(upper[i])) {
            items.push_back({DateElement::Literal, false, LetterCase::Upper, mask.substr(i, 1)});
            ++i;
            continue;
        }
        if (upper.compare(i, 2, "FM") == 0) {
            // FM is a switch, not a prefix of one element: it holds until the next FM. In
            // "FMDD/FMMM" the day loses its padding and the month keeps it.
            fillMode = !fillMode;
            i += 2;
            continue;
        }
        const auto found = std::find_if(dateElements.begin(), dateElements.end(), [&](const auto& candidate) {
            return upper.compare(i, std::char_traits<char>::length(candidate.name), candidate.name) == 0;
        });
        if (found == dateElements.end() || !found->supported)
            unsupportedElement(found == dateElements.end() ? elementAt(upper, i) : std::string(found->name),
                               function);
        items.push_back({found->element, fillMode, caseOf(mask, i), {}});
        i += std::char_traits<char>::length(found->name);
    }
    return items;
}

// The four month tables are indexed by month - 1 and must stay in upper case, since readMonthName
// compares them with upper-cased text and inCase derives the other forms from them.
const std::array<const char*, 12> englishMonths = {"JANUARY",   "FEBRUARY", "MARCH",    "APRIL",
                                                   "MAY",       "JUNE",     "JULY",     "AUGUST",
                                                   "SEPTEMBER", "OCTOBER",  "NOVEMBER", "DECEMBER"};
const std::array<const char*, 12> portugueseMonths = {"JANEIRO",  "FEVEREIRO", "MARÇO",    "ABRIL",
                                                      "MAIO",     "JUNHO",     "JULHO",    "AGOSTO",
                                                      "SETEMBRO", "OUTUBRO",   "NOVEMBRO", "DEZEMBRO"};
const std::array<const char*, 12> englishAbbreviations = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
const std::array<const char*, 12> portugueseAbbreviations = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                                                             "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};

// Counts characters, not bytes, by leaving out UTF-8 continuation bytes (10xxxxxx): "MARÇO" has
// six bytes but counts as five, and so gets four blanks of padding.
std::size_t characterCount(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string inCase(const std::string& upperName, LetterCase letterCase) {
    if (letterCase == LetterCase::Upper)
        return upperName;
    const std::string lower = lowerUtf8(upperName);
    if (letterCase == LetterCase::Lower)
        return lower;
    return upperName.substr(0, 1) + lower.substr(1); // month names start with an ASCII letter
}

std::string monthName(int month, const DateItem& item, const NlsSettings& nls) {
    const bool full = item.element == DateElement::MonthName;
    const auto& names = full ? (nls.portugueseMonths ? portugueseMonths : englishMonths)
                             : (nls.portugueseMonths ? portugueseAbbreviations : englishAbbreviations);
    // The month must be 1 to 12, as it indexes the table directly. In the padding below, a name of
    // more than nine characters would make the unsigned subtraction wrap to a huge count.
    std::string name = names[static_cast<std::size_t>(month - 1)];
    if (full && !item.fillMode)
        name.append(9 - characterCount(name), ' '); // padded to the longest name of both languages
    return inCase(name, item.letterCase);
}

int valueOf(const DateTime& date, DateElement element) {
    switch (element) {
    case DateElement::Year:
    case DateElement::RoundYear4:
        return date.year;
    case DateElement::ShortYear:
    case DateElement::RoundYear:
        // Two digits of the year: 2024 gives 24 and 2005 gives 5, which formatDate pads to "05"
        // unless FM is on.
        return date.year % 100;
    case DateElement::Month:
        return date.month;
    case DateElement::Day:
        return date.day;
    case DateElement::Hour:
        return date.hour;
    case DateElement::Minute:
        return date.minute;
    case DateElement::Second:
        return date.second;
    default:
        return 0;
    }
}

// Needs a month from 1 to 12. A century year is a leap year only when 400 divides it: February has
// 29 days in 2000 but 28 in 1900.
int daysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Reads a month's name (full or abbreviated, any case) at `at`; 0 when none matches.
int readMonthName(const std::string& text, std::size_t& at, const NlsSettings& nls) {
    const std::string upper = upperUtf8(text.substr(at));
    // Full names are tried before abbreviations. The other way round "MARÇO" would match "MAR" and
    // leave "ÇO" unread in the text. Either form is accepted whether the mask says MONTH or MON,
    // and `at` moves only on a match.
    for (const auto* names : {nls.portugueseMonths ? &portugueseMonths : &englishMonths,
                              nls.portugueseMonths ? &portugueseAbbreviations : &englishAbbreviations}) {
        for (std::size_t m = 0; m < names->size(); ++m) {
            const std::string name = (*names)[m];
            if (upper.compare(0, name.size(), name) == 0) {
                at += name.size(); // upper-casing keeps the byte length of these names
                return static_cast<int>(m) + 1;
            }
        }
    }
    return 0;
}

// The most digits parseDate takes for an element, not a required count: "5/3/2024" reads under
// DD/MM/YYYY. The limit is also what splits "20240310" under YYYYMMDD, where no separator marks
// the end of a number.
int digitsWidth(DateElement element) {
    switch (element) {
    case DateElement::Year:
    case DateElement::RoundYear4:
    case DateElement::RoundYear: // RR also takes a full year
        return 4;
    default:
        return 2;
    }
}

// The month is tested before the day because daysInMonth indexes its table by month. Times need
// only an upper limit, since parseDate reads digits without a sign.
void checkDate(const DateTime& date) {
    if (date.year < 1 || date.year > 9999)
        throw Error(1841, "(full) year must be between -4713 and +9999, and not be 0");
    if (date.month < 1 || date.month > 12)
        throw Error(1843, "not a valid month");
    if (date.day < 1 || date.day > daysInMonth(date.year, date.month))
        throw Error(1847, "day of month must be between 1 and last day of month");
    if (date.hour > 23)
        throw Error(1850, "hour must be between 0 and 23");
    if (date.minute > 59)
        throw Error(1851, "minutes must be between 0 and 59");
    if (date.second > 59)
        throw Error(1852, "seconds must be between 0 and 59");
}

// ----- numbers -----

struct NumberMask {
    bool fillMode = false;
    std::string integerPart; // '9', '0' and 'G' (the group separator), left to right
    std::string fraction;    // '9' and '0'
    bool hasDecimal = false;
    // The separators to write or expect, already resolved: D and G in the mask take the session's
    // characters, while '.' and ',' stand for themselves.
    char decimal = '.';
    char group = ',';
    std::size_t width = 0; // the mask's length without FM
};

NumberMask numberMask(const std::string& mask, const NlsSettings& nls, const char* function) {
    const std::string upper = upperUtf8(mask);
    NumberMask parsed;
    std::size_t i = 0;
    if (upper.compare(0, 2, "FM") == 0) {
        parsed.fillMode = true;
        i = 2;
    }
    parsed.width = upper.size() - i;
    for (; i < upper.size(); ++i) {
        const char c = upper[i];
        if (c == '9' || c == '0') {
            (parsed.hasDecimal ? parsed.fraction : parsed.integerPart) += c;
        } else if ((c == 'D' || c == '.') && !parsed.hasDecimal) {
            parsed.hasDecimal = true;
            parsed.decimal = c == 'D' ? nls.decimal : '.';
        } else if ((c == 'G' || c == ',') && !parsed.hasDecimal && !parsed.integerPart.empty()) {
            parsed.integerPart += 'G';
            parsed.group = c == 'G' ? nls.group : ',';
        } else if (c == 'D' || c == '.' || c == 'G' || c == ',') {
            // Reached by a separator in the wrong place: a group separator with no digit before it
            // (G999) or after the decimal (9D9G9), or a second decimal (9D9D9).
            throw Error(1481, "invalid number format model");
        } else {
            unsupportedElement(elementAt(upper, i), function);
        }
    }
    return parsed;
}

// Counts the places for digits, leaving out group separators: "9G990" has four.
std::size_t digitPositions(const std::string& part) {
    return static_cast<std::size_t>(std::count_if(part.begin(), part.end(), [](char c) { return c != 'G'; }));
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

struct ReadNumber {
    double value = 0;
    // Digits are counted as written, leading zeros included: "007" counts three. parseNumber
    // compares these counts with the places in the mask.
    std::size_t integerDigits = 0;
    std::size_t fractionDigits = 0;
};

// A number written with `decimal` before its fraction and, when `group` is not '\0', that character
// between thousands; a sign may lead. Nothing when any other character stands in it.
std::optional<ReadNumber> readNumber(const std::string& text, char decimal, char group) {
    const std::string value = trimmed(text);
    // The number rewritten for strtod, with '.' as decimal and without group characters: "1.234,5"
    // read with ',' and '.' becomes "1234.5".
    std::string plain;
    ReadNumber read;
    bool afterDecimal = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if ((c == '-' || c == '+') && i == 0) {
            plain += c;
        } else if (isDigit(c)) {
            plain += c;
            ++(afterDecimal ? read.fractionDigits : read.integerDigits);
        } else if (c == decimal && decimal != '\0' && !afterDecimal) {
            plain += '.';
            afterDecimal = true;
        } else if (c != group || group == '\0' || afterDecimal) {
            return std::nullopt;
        }
    }
    // Empty text, a lone sign or a lone decimal character is not a number; ".5" is, with one
    // fraction digit.
    if (read.integerDigits + read.fractionDigits == 0)
        return std::nullopt;
    read.value = decimalResult(std::strtod(plain.c_str(), nullptr));
    return read;
}
} // namespace

std::string formatDate(const DateTime& date, const std::string& mask, const NlsSettings& nls) {
    std::string out;
    char buffer[16];
    for (const DateItem& item : dateMask(mask, "TO_CHAR")) {
        switch (item.element) {
        case DateElement::Literal:
            out += item.literal;
            break;
        case DateElement::MonthName:
        case DateElement::MonthAbbreviation:
            out += monthName(date.month, item, nls);
            break;
        default: {
            const bool fourDigits =
                item.element == DateElement::Year || item.element == DateElement::RoundYear4;
            // FM drops the leading zeros of every width: 5 March 2024 is "05/03/2024" under
            // DD/MM/YYYY and "5/3/2024" under FMDD/MM/YYYY.
            std::snprintf(buffer, sizeof buffer, item.fillMode ? "%d" : (fourDigits ? "%04d" : "%02d"),
                          valueOf(date, item.element));
            out += buffer;
        }
        }
    }
    return out;
}

DateTime parseDate(const std::string& text, const std::string& mask, const NlsSettings& nls) {
    // What the mask or the text leaves out stays at these values: "10/03" under DD/MM/YYYY gives
    // 10 March of year 1, at midnight.
    DateTime date{1, 1, 1, 0, 0, 0};
    std::size_t at = 0;
    for (const DateItem& item : dateMask(mask, "TO_DATE")) {
        // A separator may differ or be absent: "10-03-2024" and "10032024" both read under
        // DD/MM/YYYY. A literal that starts with a letter or digit is skipped when the text has
        // it, in any case; when it is absent nothing is consumed, and the next element meets
        // whatever stands there.
        if (item.element == DateElement::Literal) {
            // As Oracle: any punctuation of the text stands for any punctuation of the mask.
            while (at < text.size() && !isAsciiAlnum(text[at]))
                ++at;
            if (isAsciiAlnum(item.literal.front()) &&
                upperUtf8(text.substr(at, item.literal.size())) == upperUtf8(item.literal))
                at += item.literal.size();
            continue;
        }
        if (at >= text.size())
            break; // the text may end before the mask: the rest keeps its defaults
        if (item.element == DateElement::MonthName || item.element == DateElement::MonthAbbreviation) {
            date.month = readMonthName(text, at, nls);
            if (date.month == 0)
                throw Error(1843, "not a valid month");
            continue;
        }
        int value = 0;
        int read = 0;
        for (; read < digitsWidth(item.element) && at < text.size() && isDigit(text[at]); ++read)
            value = value * 10 + (text[at++] - '0');
        if (read == 0)
            throw Error(1858, "a non-numeric character was found where a numeric was expected");
        switch (item.element) {
        case DateElement::Year:
        case DateElement::RoundYear4:
            date.year = value;
            break;
        case DateElement::ShortYear:
            // YY always means this century's 2000s: "99" is 2099. RR is the element that can give
            // 1999.
            date.year = 2000 + value;
            break;
        case DateElement::RoundYear:
            // Up to two digits are placed between 1950 and 2049: "49" is 2049 and "50" is 1950.
            // Three or four digits are the year as written.
            date.year = read > 2 ? value : (value < 50 ? 2000 + value : 1900 + value);
            break;
        case DateElement::Month:
            date.month = value;
            break;
        case DateElement::Day:
            date.day = value;
            break;
        case DateElement::Hour:
            date.hour = value;
            break;
        case DateElement::Minute:
            date.minute = value;
            break;
        case DateElement::Second:
            date.second = value;
            break;
        default:
            break;
        }
    }
    // Only blanks may follow the last element. "10/03/2024 14:30" under DD/MM/YYYY fails, so a
    // time is never dropped silently.
    while (at < text.size() && text[at] == ' ')
        ++at;
    if (at < text.size())
        throw Error(1830, "date format picture ends before converting entire input string");
    // Checked once everything is read, because the day's limit depends on a month and year that
    // may come later in the mask: 31/04/2024 fails here with ORA-01847.
    checkDate(date);
    return date;
}

std::string formatNumber(double number, const std::string& mask, const NlsSettings& nls) {
    const NumberMask format = numberMask(mask, nls, "TO_CHAR");
    const int decimals = static_cast<int>(format.fraction.size());
    // The magnitude is rounded before its digits are laid out, so the width test below sees the
    // carry: 999.6 under "999" becomes 1000 and no longer fits. The sign is added at the end.
    const double rounded = roundDecimal(std::fabs(number), decimals);
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, rounded);
    const std::string digits = buffer;
    const auto point = digits.find('.');
    std::string integerDigits = digits.substr(0, point);
    const std::string fractionDigits = point == std::string::npos ? std::string() : digits.substr(point + 1);
    if (integerDigits == "0")
        integerDigits = format.fraction.empty() ? "0" : ""; // 0.5 is ".50"; zero alone still shows
    const std::size_t positions = digitPositions(format.integerPart);
    // One '#' for each mask character and one for the sign column: 1234 under "999" gives "####".
    if (integerDigits.size() > positions)
        return std::string(format.width + 1, '#');

    // The integer positions print from the first significant digit or the first '0' of the mask.
    const std::size_t firstZero = std::min(format.integerPart.find('0'), format.integerPart.size());
    const std::size_t firstZeroDigit = digitPositions(format.integerPart.substr(0, firstZero));
    // The number of leading places left blank. For 5 under 9G990 the number starts at place 3 and
    // the mask's '0' is place 3 too, so three stay blank; under 0G000 the '0' is place 0, and the
    // result is "0.005" with '.' as group.
    const std::size_t firstPrinted = std::min(positions - integerDigits.size(), firstZeroDigit);
    std::string body;
    std::size_t digit = 0;
    for (const char element : format.integerPart) {
        if (element == 'G') {
            // A separator shows only once a digit has been printed to its left; before that a
            // blank keeps the columns aligned.
            body += digit > firstPrinted ? format.group : ' ';
            continue;
        }
        const std::size_t fromRight = positions - digit; // 1 for the units
        body +=
            digit >= firstPrinted
                ? (fromRight <= integerDigits.size() ? integerDigits[integerDigits.size() - fromRight] : '0')
                : ' ';
        ++digit;
    }
    std::size_t fractionShown = fractionDigits.size();
    if (format.fillMode) { // FM drops the trailing zeros that stand on 9s
        // Mask and digits have the same length here, so one index serves both. The decimal
        // character stays even when no fraction is left: 2 under FM9D99 gives "2," in Brazilian
        // settings, and "2,0" under FM9D09.
        while (fractionShown > 0 && format.fraction[fractionShown - 1] == '9' &&
               fractionDigits[fractionShown - 1] == '0')
            --fractionShown;
    }
    if (format.hasDecimal)
        body += format.decimal;
    body += fractionDigits.substr(0, fractionShown);

    // The leading blank is the sign column. It also guarantees a place before the first printed
    // character for the minus: -5 under "999" becomes "  -5".
    std::string out = " " + body;
    // A negative number that rounds to zero has no minus: -0.004 under 0D00 prints as plain zero.
    const bool negative = number < 0 && rounded != 0;
    if (negative)
        out[out.find_first_not_of(' ') - 1] = '-';
    if (format.fillMode)
        out = trimmed(out);
    return out;
}

double parseNumber(const std::string& text, const std::string& mask, const NlsSettings& nls) {
    const NumberMask format = numberMask(mask, nls, "TO_NUMBER");
    const bool grouped = format.integerPart.find('G') != std::string::npos;
    // A '\0' tells readNumber that the mask has no such separator, and then that character in the
    // text makes it invalid. Fewer digits than the mask has places are fine, more are not: "1234"
    // under "999" is ORA-01722.
    const auto read =
        readNumber(text, format.hasDecimal ? format.decimal : '\0', grouped ? format.group : '\0');
    if (!read || read->integerDigits > digitPositions(format.integerPart) ||
        read->fractionDigits > format.fraction.size())
        throw Error(1722, "invalid number");
    return read->value;
}

// Reads text without a mask, so group characters are not accepted: in Brazilian settings "1234,5"
// gives 1234.5 and "1.234,5" gives nothing. The caller decides what an unreadable text means.
std::optional<double> parseNlsNumber(const std::string& text, const NlsSettings& nls) {
    const auto read = readNumber(text, nls.decimal, '\0');
    if (!read)
        return std::nullopt;
    return read->value;
}

} // namespace engine
