/*
 * Finds the calendar unit a format names, then the period of that unit around a date, and answers
 * with one end of it. TRUNC takes the start of the period; ROUND asks roundsUp whether to take the
 * start of the next one. A format that names no single unit goes to refuseFormat, which only
 * chooses the error. Weeks and days are computed on whole day numbers, the other units mostly on
 * the date's own fields.
 */
#include "functions/DateRounding.h"

#include "engine/Error.h"

#include "core/UnicodeCase.h"
#include "nls/DateFormats.h"

#include <array>
#include <cmath>
#include <string_view>

namespace engine {

namespace {
enum class Unit {
    Century,
    Year,
    IsoYear,
    Quarter,
    Month,
    YearWeek,
    IsoWeek,
    MonthWeek,
    Day,
    WeekStart,
    Hour,
    Minute
};

struct UnitName {
    std::string_view name;
    Unit unit;
};

constexpr std::array<UnitName, 31> unitNames{{
    {"CC", Unit::Century},    {"SCC", Unit::Century},  {"SYYYY", Unit::Year},  {"YYYY", Unit::Year},
    {"YEAR", Unit::Year},     {"SYEAR", Unit::Year},   {"YYY", Unit::Year},    {"YY", Unit::Year},
    {"Y", Unit::Year},        {"IYYY", Unit::IsoYear}, {"IYY", Unit::IsoYear}, {"IY", Unit::IsoYear},
    {"I", Unit::IsoYear},     {"Q", Unit::Quarter},    {"MONTH", Unit::Month}, {"MON", Unit::Month},
    {"MM", Unit::Month},      {"RM", Unit::Month},     {"WW", Unit::YearWeek}, {"IW", Unit::IsoWeek},
    {"W", Unit::MonthWeek},   {"DDD", Unit::Day},      {"DD", Unit::Day},      {"J", Unit::Day},
    {"DAY", Unit::WeekStart}, {"DY", Unit::WeekStart}, {"D", Unit::WeekStart}, {"HH", Unit::Hour},
    {"HH12", Unit::Hour},     {"HH24", Unit::Hour},    {"MI", Unit::Minute},
}};

// Date format elements that name no unit of ROUND and TRUNC, the longer ones first.
constexpr std::array<std::string_view, 24> otherElements{
    "SSSSS", "A.M.", "P.M.", "A.D.", "B.C.", "RRRR", "TZH", "TZM", "TZR", "TZD", "SS", "AM",
    "PM",    "AD",   "BC",   "RR",   "FF",   "FM",   "FX",  "DL",  "DS",  "TS",  "EE", "E"};

// Reached only after the format failed to match a unit name exactly. It scans the text for known
// elements and picks the error from how many there are: YYYY-MM holds two units and gives
// ORA-01898, SS is a lone element without a unit and gives ORA-01899.
[[noreturn]] void refuseFormat(const std::string& upper) {
    // Tell apart elements Oracle knows (more than one unit, or none) from a format it does not.
    int units = 0, others = 0;
    for (std::size_t at = 0; at < upper.size();) {
        const std::string_view rest = std::string_view(upper).substr(at);
        std::size_t matched = 0;
        bool unit = false;
        // The longest element at this place wins across both tables, so YYYY is read as one
        // element and not as four times Y.
        for (const std::string_view element : otherElements) {
            if (element.size() > matched && rest.starts_with(element))
                matched = element.size();
        }
        for (const UnitName& name : unitNames) {
            // A unit must be strictly longer than the match so far, so the unit flag is set only
            // when the unit is the match kept.
            if (name.name.size() > matched && rest.starts_with(name.name)) {
                matched = name.name.size();
                unit = true;
            }
        }
        const char c = upper[at];
        const bool punctuation =
            c == ' ' || c == '-' || c == '/' || c == ',' || c == '.' || c == ';' || c == ':';
        // Punctuation is judged only where no element matched, so the points in A.M. belong to
        // their element.
        if (matched == 0 && !punctuation)
            throw Error(1821, "date format not recognized");
        // The scan moves on by at least one character each time, so it ends.
        at += matched == 0 ? 1 : matched;
        if (matched > 0)
            ++(unit ? units : others);
    }
    if (units == 0 && others == 0)
        throw Error(1821, "date format not recognized");
    if (units == 0 && others == 1)
        throw Error(1899, "bad precision specifier");
    throw Error(1898, "too many precision specifiers");
}

// The whole format must equal one name, in any case; refuseFormat throws, so no path leaves
// without a unit.
Unit unitOf(const std::string& format) {
    const std::string upper = upperUtf8(format);
    if (upper.empty())
        return Unit::Day;
    for (const UnitName& name : unitNames) {
        if (name.name == upper)
            return name.unit;
    }
    refuseFormat(upper);
}

long long dayNumber(const DateTime& date) {
    return static_cast<long long>(std::floor(date.dateOnly().toDays()));
}

DateTime dayOf(long long number) {
    return DateTime::fromDays(static_cast<double>(number));
}

// The Monday that starts the ISO week of `date`.
long long isoWeekStart(const DateTime& date) {
    // weekdayOf counts from Sunday as 0, so this takes off 0 days for a Monday and 6 for a Sunday.
    return dayNumber(date) - (weekdayOf(date) + 6) % 7;
}

// The first day of the ISO year of `date`: the Monday of the week that holds its 4 January.
long long isoYearStart(const DateTime& date) {
    // The Thursday decides the year a week belongs to: 1 January 2021 is a Friday, its week's
    // Thursday is 31 December 2020, so the ISO year is 2020.
    const int isoYear = dayOf(isoWeekStart(date) + 3).year; // the year of the week's Thursday
    return isoWeekStart(DateTime{isoYear, 1, 4, 0, 0, 0});
}

// The start of the unit that holds `date`, and the start of the next one.
struct Period {
    DateTime start;
    DateTime next;
};

// Weeks of seven days counted from firstDay, whatever weekday that is; date must not be earlier
// than firstDay. Counting from the 1st, the 17th gives 16 / 7 * 7 = 14 days on, so its week starts
// on the 15th and next is the 22nd.
DateTime weekFrom(long long firstDay, const DateTime& date, long long& next) {
    const long long start = firstDay + (dayNumber(date) - firstDay) / 7 * 7;
    next = start + 7;
    return dayOf(start);
}

Period periodOf(const DateTime& date, Unit unit) {
    const int y = date.year, m = date.month;
    long long next = 0;
    switch (unit) {
    case Unit::Century: {
        // For 2000 this gives 1999 / 100 * 100 + 1 = 1901, and for 2001 it gives 2001.
        const int first = (y - 1) / 100 * 100 + 1; // 2000 closes the twentieth century
        return {{first, 1, 1, 0, 0, 0}, {first + 100, 1, 1, 0, 0, 0}};
    }
    case Unit::Year:
        return {{y, 1, 1, 0, 0, 0}, {y + 1, 1, 1, 0, 0, 0}};
    case Unit::IsoYear: {
        const DateTime start = dayOf(isoYearStart(date));
        // An ISO year has 52 or 53 weeks, so 371 days (53 weeks) after its start always falls in
        // the first or second week of the following one, whose own start is then looked up.
        return {start, dayOf(isoYearStart(dayOf(dayNumber(start) + 371)))};
    }
    case Unit::Quarter: {
        // Integer division gives the quarter's first month: August is 7 / 3 * 3 + 1 = 7. The
        // quarter starting in October is followed by January of the next year.
        const int first = (m - 1) / 3 * 3 + 1;
        return {{y, first, 1, 0, 0, 0},
                first == 10 ? DateTime{y + 1, 1, 1, 0, 0, 0} : DateTime{y, first + 3, 1, 0, 0, 0}};
    }
    case Unit::Month:
        return {{y, m, 1, 0, 0, 0},
                m == 12 ? DateTime{y + 1, 1, 1, 0, 0, 0} : DateTime{y, m + 1, 1, 0, 0, 0}};
    case Unit::YearWeek: {
        // weekFrom also fills next, so it has to run before next is read.
        const DateTime start = weekFrom(dayNumber(DateTime{y, 1, 1, 0, 0, 0}), date, next);
        return {start, dayOf(next)};
    }
    case Unit::IsoWeek:
        return {dayOf(isoWeekStart(date)), dayOf(isoWeekStart(date) + 7)};
    case Unit::MonthWeek: {
        const DateTime start = weekFrom(dayNumber(DateTime{y, m, 1, 0, 0, 0}), date, next);
        return {start, dayOf(next)};
    }
    case Unit::WeekStart: {
        // With Sunday as 0, the weekday is the number of days since the week began.
        const long long sunday = dayNumber(date) - weekdayOf(date);
        return {dayOf(sunday), dayOf(sunday + 7)};
    }
    case Unit::Day:
        return {date.dateOnly(), dayOf(dayNumber(date) + 1)};
    case Unit::Hour: {
        const DateTime start{y, m, date.day, date.hour, 0, 0};
        // Adding in days rather than to the hour field lets 23:00 run over into the next day,
        // month or year.
        return {start, DateTime::fromDays(start.toDays() + 1.0 / 24)};
    }
    case Unit::Minute: {
        const DateTime start{y, m, date.day, date.hour, date.minute, 0};
        return {start, DateTime::fromDays(start.toDays() + 1.0 / 1440)};
    }
    }
    // Every unit returns inside the switch; this only gives the function a value on the path after
    // it.
    return {date, date};
}

// Whether ROUND takes the next start: Oracle names the day each calendar unit rounds up from;
// weeks, days, hours and minutes round up from their half.
bool roundsUp(const DateTime& date, Unit unit, const Period& period) {
    switch (unit) {
    case Unit::Year:
        return date.month >= 7;
    case Unit::Quarter:
        // For the quarter starting in July, 15 August still goes down and 16 August goes up.
        return date.month > period.start.month + 1 ||
               (date.month == period.start.month + 1 && date.day >= 16);
    case Unit::Month:
        return date.day >= 16;
    case Unit::Hour:
        return date.minute >= 30;
    case Unit::Minute:
        return date.second >= 30;
    default: {
        // Days are fractions held in doubles, so both lengths are rounded to whole seconds before
        // they are compared; an exact half then counts as up. A week has 604800 seconds, so one
        // that starts on Sunday turns at Wednesday noon. Century and ISO year never get here from
        // roundedDate.
        const long long seconds = std::llround((date.toDays() - period.start.toDays()) * 86400);
        const long long whole = std::llround((period.next.toDays() - period.start.toDays()) * 86400);
        return 2 * seconds >= whole;
    }
    }
}
} // namespace

DateTime truncatedDate(const DateTime& date, const std::string& format) {
    return periodOf(date, unitOf(format)).start;
}

DateTime roundedDate(const DateTime& date, const std::string& format) {
    const Unit unit = unitOf(format);
    // TRUNC accepts these two units; only ROUND refuses them. The format is resolved first, so an
    // unknown one still gets its own error.
    if (unit == Unit::Century || unit == Unit::IsoYear)
        throw Error(Error::UnsupportedSyntax,
                    "invalid SQL statement: ROUND of a date to the century or the ISO "
                    "year (" +
                        upperUtf8(format) + ") is not supported by the Oracle adapter");
    const Period period = periodOf(date, unit);
    return roundsUp(date, unit, period) ? period.next : period.start;
}

} // namespace engine
