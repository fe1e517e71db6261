/*
 * Splits a date mask into items on each call, then walks them either to print a date or to read
 * one from text. formatDate() joins the text of each item. parseDate() moves one position through
 * the text while readField() checks each field alone and stores it in ReadFields; combined() runs
 * last, because defaults and cross-checks need fields that the mask may give in any order. Both
 * directions share the name tables, chosen by nls.portugueseMonths, and their index order. No
 * state is kept between calls, and input that cannot be used ends in an Error.
 */
#include "nls/DateFormats.h"

#include "engine/Error.h"

#include "core/UnicodeCase.h"
#include "nls/FormatElements.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace engine {

namespace {
// Unsupported marks names that must be recognised so that they can be refused whole: without its
// own entry YYY would be taken as YY, and the error would name only the last Y.
enum class DateElement {
    Year,
    RoundYear4,
    ShortYear,
    RoundYear,
    MonthName,
    MonthAbbreviation,
    Month,
    DayOfYear,
    DayName,
    DayAbbreviation,
    Day,
    DayOfWeek,
    Quarter,
    WeekOfYear,
    IsoWeek,
    WeekOfMonth,
    Hour24,
    Hour12,
    Minute,
    Second,
    Meridian,
    MeridianWithDots,
    Literal,
    Unsupported
};
enum class LetterCase { Upper, Capital, Lower };

// One step of a parsed mask. Fill mode and letter case are settled when the item is made, so an
// item can be printed without looking at those before it.
struct DateItem {
    DateElement element;
    bool fillMode = false; // FM: no padding
    LetterCase letterCase = LetterCase::Upper;
    std::string literal; // Literal, or the name of an Unsupported element
};

struct DateElementName {
    const char* name;
    DateElement element;
};

// Longest first where one name starts another (MONTH, MON, MM; DDD, DAY, DY, DD, D; WW, W).
constexpr std::array<DateElementName, 30> dateElements = {{
    {"YYYY", DateElement::Year},
    {"RRRR", DateElement::RoundYear4},
    {"MONTH", DateElement::MonthName},
    {"MON", DateElement::MonthAbbreviation},
    {"MM", DateElement::Month},
    {"DDD", DateElement::DayOfYear},
    {"DAY", DateElement::DayName},
    {"DY", DateElement::DayAbbreviation},
    {"DD", DateElement::Day},
    {"DL", DateElement::Unsupported},
    {"DS", DateElement::Unsupported},
    {"D", DateElement::DayOfWeek},
    {"HH24", DateElement::Hour24},
    {"HH12", DateElement::Hour12},
    {"HH", DateElement::Hour12},
    {"MI", DateElement::Minute},
    {"SSSSS", DateElement::Unsupported},
    {"SS", DateElement::Second},
    {"YYY", DateElement::Unsupported},
    {"YY", DateElement::ShortYear},
    {"RR", DateElement::RoundYear},
    {"AM", DateElement::Meridian},
    {"PM", DateElement::Meridian},
    {"A.M.", DateElement::MeridianWithDots},
    {"P.M.", DateElement::MeridianWithDots},
    {"Q", DateElement::Quarter},
    {"WW", DateElement::WeekOfYear},
    {"W", DateElement::WeekOfMonth},
    {"IW", DateElement::IsoWeek},
    {"IYYY", DateElement::Unsupported},
}};

// The first two letters decide: MONTH gives Upper, Month gives Capital and month gives Lower. A
// one-letter element that ends the mask has no second letter, so a capital there gives Upper.
LetterCase caseOf(const std::string& mask, std::size_t at) {
    const bool firstLower = std::islower(static_cast<unsigned char>(mask[at])) != 0;
    const bool secondLower = at + 1 < mask.size() && std::islower(static_cast<unsigned char>(mask[at + 1]));
    if (firstLower)
        return LetterCase::Lower;
    return secondLower ? LetterCase::Capital : LetterCase::Upper;
}

// Throws before returning anything when a part of the mask is not understood, so neither caller
// acts on half a mask. Names are matched in the upper-cased copy, while literals and letter case
// come from the mask as given.
std::vector<DateItem> dateMask(const std::string& mask, const char* function) {
    const std::string upper = upperUtf8(mask);
    std::vector<DateItem> items;
    bool fillMode = false;
    for (std::size_t i = 0; i < upper.size();) {
        if (upper[i] == '"') {
            const std::size_t close = upper.find('"', i + 1);
            if (close == std::string::npos)
                throw Error(1821, "date format not recognized (an unclosed quoted text)");
            // The quotes themselves are dropped. An empty pair gives an empty literal, which
            // parseDate() must test for before it looks at the first character.
            items.push_back(
                {DateElement::Literal, false, LetterCase::Upper, mask.substr(i + 1, close - i - 1)});
            i = close + 1;
            continue;
        }
        // FM is a switch that holds until the next FM: in FMDD/MM/FMYYYY the day and month lose
        // their padding and the year keeps it.
        if (upper.compare(i, 2, "FM") == 0) {
            fillMode = !fillMode;
            i += 2;
            continue;
        }
        // The first entry that matches wins, so the table's order matters: were HH tried before
        // HH24, the 24 would be left behind in the mask.
        const auto found = std::find_if(dateElements.begin(), dateElements.end(), [&](const auto& candidate) {
            return upper.compare(i, std::char_traits<char>::length(candidate.name), candidate.name) == 0;
        });
        if (found == dateElements.end() && !isAsciiAlnum(upper[i])) {
            items.push_back({DateElement::Literal, false, LetterCase::Upper, mask.substr(i, 1)});
            ++i;
            continue;
        }
        // Letters and digits outside quotes must form an element. The error names the whole
        // unknown run, such as J in DD-J, or the table's own name for an element that is known but
        // refused.
        if (found == dateElements.end() || found->element == DateElement::Unsupported)
            unsupportedElement(found == dateElements.end() ? elementAt(upper, i) : std::string(found->name),
                               function);
        items.push_back({found->element, fillMode, caseOf(mask, i), {}});
        i += std::char_traits<char>::length(found->name);
    }
    return items;
}

using Names = std::array<const char*, 12>;
using DayNames = std::array<const char*, 7>;

const Names englishMonths = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                             "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
const Names portugueseMonths = {"JANEIRO", "FEVEREIRO", "MARÇO",    "ABRIL",   "MAIO",     "JUNHO",
                                "JULHO",   "AGOSTO",    "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};
const Names englishMonthAbbreviations = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                         "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
const Names portugueseMonthAbbreviations = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                                            "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
// Sunday comes first in the day tables so that weekdayOf() can index them directly and an index
// read from text can be compared with its result.
const DayNames englishDays = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};
const DayNames portugueseDays = {"DOMINGO",      "SEGUNDA-FEIRA", "TERÇA-FEIRA", "QUARTA-FEIRA",
                                 "QUINTA-FEIRA", "SEXTA-FEIRA",   "SÁBADO"};
const DayNames englishDayAbbreviations = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
const DayNames portugueseDayAbbreviations = {"DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SÁB"};

// Without FM, names are blank-padded to the longest name of the session's language.
constexpr std::size_t monthNameWidth = 9;      // SEPTEMBER, FEVEREIRO
constexpr std::size_t englishDayWidth = 9;     // WEDNESDAY
constexpr std::size_t portugueseDayWidth = 13; // SEGUNDA-FEIRA

// "Month" and "Day" capitalise each word: Segunda-Feira, as Oracle writes it.
std::string inCase(const std::string& upperName, LetterCase letterCase) {
    if (letterCase == LetterCase::Upper)
        return upperName;
    std::string lower = lowerUtf8(upperName);
    if (letterCase == LetterCase::Capital) {
        bool wordStart = true;
        for (char& c : lower) {
            // Raising only a to z is enough while each word of the names starts with an unaccented
            // letter, as they do here; the accented letters stand inside a word and stay lower, as
            // in Sábado.
            if (wordStart && c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
            wordStart = c == '-' || c == ' ';
        }
    }
    return lower;
}

// Pads by characters rather than bytes: in UTF-8 SÁBADO has more bytes than its six letters, so
// padding by size() would leave it short of 13 columns. The English MAY gets six blanks.
std::string padded(std::string name, const DateItem& item, std::size_t width) {
    const auto characters = static_cast<std::size_t>(characterCount(name));
    if (!item.fillMode && characters < width)
        name.append(width - characters, ' ');
    return inCase(name, item.letterCase);
}

bool isLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int dayOfYear(const DateTime& date) {
    int days = date.day;
    for (int month = 1; month < date.month; ++month)
        days += daysInMonth(date.year, month);
    return days;
}

// An ISO year has 53 weeks when it starts on a Thursday (4 here), or on a Wednesday (3) in a leap
// year. 2026 starts on a Thursday and has 53.
int isoWeeksIn(int year) {
    const int januaryFirst = weekdayOf(DateTime{year, 1, 1, 0, 0, 0});
    return januaryFirst == 4 || (januaryFirst == 3 && isLeap(year)) ? 53 : 52;
}

// ISO 8601: weeks start on Monday, and week 1 holds the year's first Thursday.
int isoWeekOf(const DateTime& date) {
    const int isoWeekday = (weekdayOf(date) + 6) % 7 + 1; // Monday 1 ... Sunday 7
    const int week = (dayOfYear(date) - isoWeekday + 10) / 7;
    // Early January can belong to the last week of the year before: Friday 1 January 2027 gives (1
    // - 5 + 10) / 7 = 0, which becomes week 53 of 2026.
    if (week < 1)
        return isoWeeksIn(date.year - 1);
    // Late December can belong to the next year: Monday 30 December 2024 is day 365 and gives 374
    // / 7 = 53, but 2024 has 52 weeks, so the answer is 1.
    return week > isoWeeksIn(date.year) ? 1 : week;
}

// The width is a minimum, so longer values are not cut. With width 2 the value 5 prints as 05, and
// as 5 in fill mode.
std::string number(int value, int width, bool fillMode) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", fillMode ? 1 : width, value);
    return buffer;
}

// The hour alone picks AM or PM, whichever of them the mask spells: AM in the mask prints PM at
// 15:00. Noon counts as PM and midnight as AM.
std::string meridian(const DateTime& date, const DateItem& item) {
    const bool afternoon = date.hour >= 12;
    const bool dots = item.element == DateElement::MeridianWithDots;
    return inCase(afternoon ? (dots ? "P.M." : "PM") : (dots ? "A.M." : "AM"), item.letterCase);
}

// The date must hold a month from 1 to 12, because month - 1 indexes the name tables unchecked.
// The one language flag picks day names as well as month names.
std::string formatted(const DateTime& date, const DateItem& item, const NlsSettings& nls) {
    const bool portuguese = nls.portugueseMonths;
    const int hour12 = date.hour % 12 == 0 ? 12 : date.hour % 12;
    const auto weekday = static_cast<std::size_t>(weekdayOf(date));
    const auto month = static_cast<std::size_t>(date.month - 1);
    switch (item.element) {
    case DateElement::Year:
    case DateElement::RoundYear4:
        return number(date.year, 4, item.fillMode);
    case DateElement::ShortYear:
    case DateElement::RoundYear:
        return number(date.year % 100, 2, item.fillMode);
    case DateElement::MonthName:
        return padded((portuguese ? portugueseMonths : englishMonths)[month], item, monthNameWidth);
    case DateElement::MonthAbbreviation:
        return inCase((portuguese ? portugueseMonthAbbreviations : englishMonthAbbreviations)[month],
                      item.letterCase);
    case DateElement::Month:
        return number(date.month, 2, item.fillMode);
    case DateElement::DayOfYear:
        return number(dayOfYear(date), 3, item.fillMode);
    case DateElement::DayName:
        return padded((portuguese ? portugueseDays : englishDays)[weekday], item,
                      portuguese ? portugueseDayWidth : englishDayWidth);
    case DateElement::DayAbbreviation:
        return inCase((portuguese ? portugueseDayAbbreviations : englishDayAbbreviations)[weekday],
                      item.letterCase);
    case DateElement::Day:
        return number(date.day, 2, item.fillMode);
    case DateElement::DayOfWeek:
        return number(weekdayOf(date) + 1, 1, item.fillMode);
    case DateElement::Quarter:
        return number((date.month - 1) / 3 + 1, 1, item.fillMode);
    case DateElement::WeekOfYear:
        // Week 1 starts on 1 January whatever its weekday, so day 7 is in week 1 and day 8 gives 7
        // / 7 + 1 = 2. WeekOfMonth counts the same way from the 1st.
        return number((dayOfYear(date) - 1) / 7 + 1, 2, item.fillMode);
    case DateElement::IsoWeek:
        return number(isoWeekOf(date), 2, item.fillMode);
    case DateElement::WeekOfMonth:
        return number((date.day - 1) / 7 + 1, 1, item.fillMode);
    case DateElement::Hour24:
        return number(date.hour, 2, item.fillMode);
    case DateElement::Hour12:
        return number(hour12, 2, item.fillMode);
    case DateElement::Minute:
        return number(date.minute, 2, item.fillMode);
    case DateElement::Second:
        return number(date.second, 2, item.fillMode);
    case DateElement::Meridian:
    case DateElement::MeridianWithDots:
        return meridian(date, item);
    case DateElement::Literal:
    case DateElement::Unsupported:
        break;
    }
    return item.literal;
}

// ----- reading -----

// Reads one of `names` (any case) at `at`; its index, or nothing.
template <std::size_t count>
std::optional<std::size_t> readName(const std::string& text, std::size_t& at,
                                    const std::array<const char*, count>& names) {
    // Upper-casing from `at` puts the candidate at position 0. `at` moves only on a match, so a
    // caller can try another list at the same place.
    const std::string upper = upperUtf8(text.substr(at));
    for (std::size_t index = 0; index < count; ++index) {
        const std::string name = names[index];
        if (upper.compare(0, name.size(), name) == 0) {
            at += name.size(); // upper-casing keeps the byte length of these names
            return index;
        }
    }
    return std::nullopt;
}

// Full names go first because the abbreviations begin them: with the lists swapped, JANUARY would
// match JAN and leave UARY unread. The result is 1 to 12.
int readMonthName(const std::string& text, std::size_t& at, const NlsSettings& nls) {
    const bool portuguese = nls.portugueseMonths;
    for (const Names* names : {portuguese ? &portugueseMonths : &englishMonths,
                               portuguese ? &portugueseMonthAbbreviations : &englishMonthAbbreviations}) {
        if (const auto index = readName(text, at, *names))
            return static_cast<int>(*index) + 1;
    }
    throw Error(1843, "not a valid month");
}

int readDayName(const std::string& text, std::size_t& at, const NlsSettings& nls) {
    const bool portuguese = nls.portugueseMonths;
    for (const DayNames* names : {portuguese ? &portugueseDays : &englishDays,
                                  portuguese ? &portugueseDayAbbreviations : &englishDayAbbreviations}) {
        if (const auto index = readName(text, at, *names))
            return static_cast<int>(*index);
    }
    throw Error(1846, "not a valid day of the week");
}

bool readMeridian(const std::string& text, std::size_t& at) {
    // The PM spellings stand at odd indexes, which the remainder below relies on. The text may use
    // either spelling, with or without dots, whichever the mask has.
    static const std::array<const char*, 4> names = {"A.M.", "P.M.", "AM", "PM"};
    const auto index = readName(text, at, names);
    if (!index)
        throw Error(1855, "AM/A.M. or PM/P.M. required");
    return *index % 2 == 1;
}

int digitsWidth(DateElement element) {
    switch (element) {
    case DateElement::Year:
    case DateElement::RoundYear4:
        return 4;
    case DateElement::DayOfYear:
        return 3;
    case DateElement::DayOfWeek:
        return 1;
    default:
        return 2;
    }
}

// YY and RR read a year of three or four digits that stands alone (Oracle tries YYYY and RRRR where
// they fail: '15/12/2026' under DD/MM/YY); in a longer run of digits, as YYMMDD reads, two.
int readNumber(const std::string& text, std::size_t& at, DateElement element, int& digitsRead) {
    int width = digitsWidth(element);
    if (element == DateElement::ShortYear || element == DateElement::RoundYear) {
        std::size_t run = 0;
        while (at + run < text.size() && isDigit(text[at + run]))
            ++run;
        // Under DD/MM/YY the run 2026 has four digits and is read whole. Under YYMMDD the run
        // 261215 has six, so the year takes 26 and leaves the rest for MM and DD.
        width = run == 3 || run == 4 ? static_cast<int>(run) : 2;
    }
    int value = 0;
    digitsRead = 0;
    // Stopping at the width splits unseparated text: 20261215 under YYYYMMDD gives 2026, 12 and
    // 15. It also holds the value to four digits, so it cannot overflow. Fewer digits are
    // accepted, as in 5/3/2026.
    for (; digitsRead < width && at < text.size() && isDigit(text[at]); ++digitsRead)
        value = value * 10 + (text[at++] - '0');
    if (digitsRead == 0)
        throw Error(1858, "a non-numeric character was found where a numeric was expected");
    return value;
}

void requireRange(int value, int lowest, int highest, int code, const char* text) {
    if (value < lowest || value > highest)
        throw Error(code, text);
}

// The fields a text gave, checked as each is read, as Oracle reports the first field in error.
struct ReadFields {
    DateTime (*today)() = nullptr;
    DateTime date{0, 0, 1, 0, 0, 0}; // year and month 0 until the text gives them
    int currentYear() const { return today().year; }
    // Kept out of date.hour until combined(), since the meridian may come before or after the hour
    // and decides whether 12 means hour 0 or 12.
    std::optional<int> hour12;
    std::optional<bool> afternoon;
    // A flag is needed because hour 0 is also a valid reading, so date.hour cannot tell whether
    // HH24 was given.
    bool hour24 = false;
    // Month and day can be worked out from this only when the year is known, and the year may come
    // later in the mask, as in DDD/YYYY.
    std::optional<int> dayOfYear;
    bool monthOrDay = false;
    std::optional<int> weekday;
};

// Reads one item that is not a literal and moves `at` past it; parseDate() calls it only while
// text is left. Names and print-only elements are settled in the first switch, so what reaches
// readNumber() is numeric.
void readField(const std::string& text, std::size_t& at, const DateItem& item, const NlsSettings& nls,
               ReadFields& fields) {
    DateTime& date = fields.date;
    int digits = 0;
    // MM takes a month's name where the text gives no digits, as Oracle tries MON and MONTH for it.
    const bool monthNamed = item.element == DateElement::Month && !isDigit(text[at]);
    switch (monthNamed ? DateElement::MonthName : item.element) {
    case DateElement::MonthName:
    case DateElement::MonthAbbreviation:
        date.month = readMonthName(text, at, nls);
        fields.monthOrDay = true;
        return;
    case DateElement::DayName:
    case DateElement::DayAbbreviation:
        fields.weekday = readDayName(text, at, nls);
        return;
    case DateElement::Meridian:
    case DateElement::MeridianWithDots:
        fields.afternoon = readMeridian(text, at);
        return;
    case DateElement::Quarter:
    case DateElement::WeekOfYear:
    case DateElement::IsoWeek:
    case DateElement::WeekOfMonth:
        throw Error(1820, "format code cannot appear in date input format");
    default:
        break;
    }
    const int value = readNumber(text, at, item.element, digits);
    switch (item.element) {
    case DateElement::Year:
    case DateElement::RoundYear4:
        // Refusing 0 also keeps year 0 free to mean that the text gave no year, which combined()
        // relies on.
        requireRange(value, 1, 9999, 1841, "(full) year must be between -4713 and +9999, and not be 0");
        date.year = value;
        break;
    // During 2026 the text 99 becomes 2000 + 99 = 2099; it does not fall back to the century
    // before.
    case DateElement::ShortYear:
        // YY takes the current century; four digits are the year itself
        date.year = digits > 2 ? value : fields.currentYear() / 100 * 100 + value;
        requireRange(date.year, 1, 9999, 1841, "(full) year must be between -4713 and +9999, and not be 0");
        break;
    case DateElement::RoundYear:
        // One or two digits split at 50: 49 becomes 2049 and 50 becomes 1950. Three or four digits
        // stand as written.
        date.year = digits > 2 ? value : (value < 50 ? 2000 + value : 1900 + value);
        requireRange(date.year, 1, 9999, 1841, "(full) year must be between -4713 and +9999, and not be 0");
        break;
    case DateElement::Month:
        requireRange(value, 1, 12, 1843, "not a valid month");
        date.month = value;
        fields.monthOrDay = true;
        break;
    case DateElement::Day:
        // Any month lets 31 through here, as the month may not have been read yet; combined()
        // checks the day against the real month.
        requireRange(value, 1, 31, 1847, "day of month must be between 1 and last day of month");
        date.day = value;
        fields.monthOrDay = true;
        break;
    case DateElement::DayOfYear:
        requireRange(value, 1, 366, 1848, "day of year must be between 1 and 365 (366 for leap year)");
        fields.dayOfYear = value;
        break;
    case DateElement::DayOfWeek:
        requireRange(value, 1, 7, 1846, "not a valid day of the week");
        fields.weekday = value - 1;
        break;
    case DateElement::Hour24:
        requireRange(value, 0, 23, 1850, "hour must be between 0 and 23");
        date.hour = value;
        fields.hour24 = true;
        break;
    case DateElement::Hour12:
        requireRange(value, 1, 12, 1849, "hour must be between 1 and 12");
        fields.hour12 = value;
        break;
    case DateElement::Minute:
        requireRange(value, 0, 59, 1851, "minutes must be between 0 and 59");
        date.minute = value;
        break;
    case DateElement::Second:
        requireRange(value, 0, 59, 1852, "seconds must be between 0 and 59");
        date.second = value;
        break;
    default:
        break;
    }
}

// Oracle lets a text leave out the time fields that end its mask, and nothing else.
void requireOnlyTimeLeft(const std::vector<DateItem>& items, std::size_t from) {
    // Under DD/MM/YYYY HH24:MI the text 15/12/2026 leaves HH24, a colon and MI, which passes. The
    // text 15/12 leaves YYYY and is refused.
    for (std::size_t k = from; k < items.size(); ++k) {
        switch (items[k].element) {
        case DateElement::Hour24:
        case DateElement::Hour12:
        case DateElement::Minute:
        case DateElement::Second:
        case DateElement::Meridian:
        case DateElement::MeridianWithDots:
        case DateElement::Literal:
            break;
        default:
            throw Error(1840, "input value not long enough for date format");
        }
    }
}

// The fields that only make sense together: the meridian with a 12-hour hour, the day of the
// year, the day of the week against the date they name.
DateTime combined(ReadFields fields) {
    DateTime& date = fields.date;
    // Must come before daysInMonth() is used, as that needs a month from 1 to 12. A month missing
    // beside DDD is no reason to ask for today, since DDD sets it below. The text 14:30 under
    // HH24:MI becomes 14:30 on the 1st of the current month.
    if (date.year == 0 || (date.month == 0 && !fields.dayOfYear)) {
        const DateTime today = fields.today();
        date.year = date.year == 0 ? today.year : date.year;
        date.month = date.month == 0 ? today.month : date.month;
    }
    if (fields.hour24 && (fields.hour12 || fields.afternoon))
        throw Error(1818, "'HH24' precludes use of meridian indicator");
    // The remainder turns 12 into 0, so 12 AM is hour 0, 12 PM is 12 and 3 PM is 15.
    if (fields.hour12) // without a meridian the hour is taken as before noon
        date.hour = *fields.hour12 % 12 + (fields.afternoon.value_or(false) ? 12 : 0);
    if (fields.dayOfYear) {
        if (fields.monthOrDay)
            throw Error(Error::UnsupportedSyntax, "invalid SQL statement: the format element DDD beside a "
                                                  "month or day of TO_DATE is not supported by the Oracle "
                                                  "adapter");
        // The exact limit also bounds the loop below: with no more days than the year has, it
        // stops in December at the latest and the month stays within 12.
        const int lastDay = isLeap(date.year) ? 366 : 365;
        requireRange(*fields.dayOfYear, 1, lastDay, 1848,
                     "day of year must be between 1 and 365 (366 for leap year)");
        int remaining = *fields.dayOfYear;
        date.month = 1;
        // Whole months are taken off in turn: day 60 of 2026 leaves 29 after January and 1 after
        // February, so 1 March. In 2024 the 29 still fits February.
        while (remaining > daysInMonth(date.year, date.month))
            remaining -= daysInMonth(date.year, date.month++);
        date.day = remaining;
    }
    // Year and month are final by now: 29/02 passes for 2024 and fails for 2026. A month taken
    // from today counts too, so 31 under DD fails in a month of 30 days.
    if (date.day > daysInMonth(date.year, date.month))
        throw Error(1839, "date not valid for month specified");
    // Oracle reads the day of the week without deriving anything from it; one that names another
    // day than the date's is refused rather than guessed at.
    if (fields.weekday && *fields.weekday != weekdayOf(date))
        throw Error(Error::UnsupportedSyntax, "invalid SQL statement: a day of the week that is not the "
                                              "date's day in TO_DATE is not supported by the Oracle adapter");
    return date;
}
} // namespace

int weekdayOf(const DateTime& date) {
    // Day 0 of the day count, 1899-12-30, was a Saturday.
    const auto days = static_cast<long long>(std::floor(date.dateOnly().toDays()));
    // Adding 6 makes day 0 a Saturday, 6. The second step serves earlier dates, where C++ gives a
    // negative remainder: day -7 gives -1, then 6.
    return static_cast<int>(((days + 6) % 7 + 7) % 7);
}

// The month must be 1 to 12, as it indexes the table unchecked.
int daysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : days[month - 1];
}

// The whole mask is parsed before the first item is printed, so a refused element throws instead
// of leaving partial text. An empty mask gives empty text.
std::string formatDate(const DateTime& date, const std::string& mask, const NlsSettings& nls) {
    std::string out;
    for (const DateItem& item : dateMask(mask, "TO_CHAR"))
        out += formatted(date, item, nls);
    return out;
}

DateTime parseDate(const std::string& text, const std::string& mask, const NlsSettings& nls,
                   DateTime (*today)()) {
    ReadFields fields;
    fields.today = today;
    std::size_t at = 0;
    const std::vector<DateItem> items = dateMask(mask, "TO_DATE");
    for (std::size_t k = 0; k < items.size(); ++k) {
        const DateItem& item = items[k];
        if (item.element == DateElement::Literal) {
            // As Oracle: any punctuation of the text stands for any punctuation of the mask.
            while (at < text.size() && !isAsciiAlnum(text[at]))
                ++at;
            // A literal that starts with a letter or digit is matched in any case: under DD "de"
            // MONTH the text 15 de maio has its de taken here. If the text differs, `at` stays and
            // the next item reads from there.
            if (!item.literal.empty() && isAsciiAlnum(item.literal.front()) &&
                upperUtf8(text.substr(at, item.literal.size())) == upperUtf8(item.literal))
                at += item.literal.size();
            continue;
        }
        if (at >= text.size()) {
            requireOnlyTimeLeft(items, k);
            break; // the time the text leaves out is midnight, as Oracle reads it
        }
        readField(text, at, item, nls, fields);
    }
    // Trailing blanks are forgiven, but other leftovers are not: a full stop after 15/12/2026
    // under DD/MM/YYYY raises error 1830.
    while (at < text.size() && text[at] == ' ')
        ++at;
    if (at < text.size())
        throw Error(1830, "date format picture ends before converting entire input string");
    return combined(fields);
}

} // namespace engine
