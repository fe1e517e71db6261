/*
 * Converts the engine's values between numbers, text and dates, and manages the storage of short
 * and long text. Dates become a count of days since 1899-12-30 by way of a day count from 1970,
 * and come back rounded to whole seconds. ValueText keeps its bytes inline or on the heap, with
 * m_size deciding which, so its copy and move operations must change size and storage together.
 * Value picks a conversion by its stored type and throws an Oracle error code where the content
 * does not fit.
 */
#include "engine/Value.h"

#include "engine/Error.h"

#include "numbers/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {
bool readDigits(std::string_view text, std::size_t position, int count, int& out) {
    if (position + count > text.size())
        return false;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[position + i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    out = value;
    return true;
}

int daysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Days from the civil date to 1970-01-01 (Howard Hinnant's algorithm), exact for any year.
long long daysFromCivil(int year, int month, int day) {
    // Years are counted from March, so that the leap day falls at the end: January and February
    // belong to the year before. For 1970-01-01 that gives era 4, year 369 and day 306, and 584388
    // + 135080 - 719468 = 0.
    year -= month <= 2;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long yearOfEra = year - era * 400;
    const long long dayOfYear = (153LL * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void civilFromDays(long long days, int& year, int& month, int& day) {
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // mp counts months from March as 0, so 10 and 11 are January and February, and the year moves
    // on by one for them.
    const long long mp = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2));
}

// This is -25569; subtracting it makes 1899-12-30 day 0 and 1970-01-01 day 25569.
const long long epochOffsetDays = daysFromCivil(1899, 12, 30);
} // namespace

std::string DateTime::toIso() const {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute,
                  second);
    return buffer;
}

bool DateTime::parseIso(std::string_view text, DateTime& out) {
    DateTime parsed;
    // The length is tested before text[4] and text[7] are read. Accepted are a date alone, a date
    // with HH:MM and one with HH:MM:SS; 11 to 15, 17, 18 or more than 19 characters are refused.
    if (!readDigits(text, 0, 4, parsed.year) || text.size() < 10 || text[4] != '-' || text[7] != '-' ||
        !readDigits(text, 5, 2, parsed.month) || !readDigits(text, 8, 2, parsed.day))
        return false;
    if (text.size() > 10) {
        if ((text[10] != ' ' && text[10] != 'T') || text.size() < 16 || text[13] != ':' ||
            !readDigits(text, 11, 2, parsed.hour) || !readDigits(text, 14, 2, parsed.minute))
            return false;
        if (text.size() > 16 &&
            (text.size() != 19 || text[16] != ':' || !readDigits(text, 17, 2, parsed.second)))
            return false;
    }
    // daysInMonth indexes its table by month, so the month range must be tested before it is
    // called.
    if (parsed.month < 1 || parsed.month > 12 || parsed.day < 1 ||
        parsed.day > daysInMonth(parsed.year, parsed.month) || parsed.hour > 23 || parsed.minute > 59 ||
        parsed.second > 59)
        return false;
    out = parsed;
    return true;
}

double DateTime::toDays() const {
    const long long days = daysFromCivil(year, month, day) - epochOffsetDays;
    return static_cast<double>(days) + (hour * 3600 + minute * 60 + second) / 86400.0;
}

DateTime DateTime::fromDays(double days) {
    // Whole seconds, rounded, so that a value that went through the day fraction comes back exact.
    const long long totalSeconds = std::llround(days * 86400.0);
    long long wholeDays = totalSeconds / 86400;
    long long secondOfDay = totalSeconds % 86400;
    // Division truncates toward zero, so times before day 0 need a step back: -0.25 is -21600
    // seconds, which becomes day -1 and second 64800, 1899-12-29 18:00:00.
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --wholeDays;
    }
    DateTime result;
    civilFromDays(wholeDays + epochOffsetDays, result.year, result.month, result.day);
    result.hour = static_cast<int>(secondOfDay / 3600);
    result.minute = static_cast<int>(secondOfDay / 60 % 60);
    result.second = static_cast<int>(secondOfDay % 60);
    return result;
}

ValueText::ValueText(std::string_view text)
    : m_size(text.size()) {
    char* bytes = isInline() ? m_inline : (m_heap = new char[m_size]);
    // An empty view may carry a null pointer, which memcpy must not get even for zero bytes.
    if (m_size != 0)
        std::memcpy(bytes, text.data(), m_size);
}

ValueText::ValueText(const ValueText& other)
    : ValueText(other.view()) {}

ValueText::ValueText(ValueText&& other) noexcept {
    takeFrom(other);
}

ValueText& ValueText::operator=(const ValueText& other) {
    if (this != &other) {
        // The copy is made before the old bytes go, so a failed allocation leaves this object
        // unchanged.
        ValueText copy(other);
        release();
        takeFrom(copy);
    }
    return *this;
}

ValueText& ValueText::operator=(ValueText&& other) noexcept {
    if (this != &other) {
        release();
        takeFrom(other);
    }
    return *this;
}

ValueText::~ValueText() {
    release();
}

// Overwrites the storage without freeing it, so an object that may own heap bytes must call
// release() first. Inline bytes are copied and leave other as it was.
void ValueText::takeFrom(ValueText& other) noexcept {
    m_size = other.m_size;
    if (isInline()) {
        std::memcpy(m_inline, other.m_inline, m_size);
    } else {
        m_heap = other.m_heap;
        other.m_size = 0; // the heap bytes are this one's now
    }
}

void ValueText::release() noexcept {
    if (!isInline())
        delete[] m_heap;
    m_size = 0;
}

double Value::number() const {
    switch (type()) {
    case Type::Null:
        return 0;
    case Type::Number:
        if (const auto* exact = exactNumber())
            return std::strtod(exact->digits.c_str(), nullptr);
        return std::get<double>(m_data);
    case Type::DateTime:
        return std::get<DateTime>(m_data).toDays();
    case Type::Text: {
        const std::string text(std::get<ValueText>(m_data).view()); // strtod reads to a NUL
        char* end = nullptr;
        const double parsed = std::strtod(text.c_str(), &end);
        // strtod skips leading blanks itself; trailing ones are allowed here, so "12 " is 12,
        // while "12x" raises 1722.
        while (end && (*end == ' ' || *end == '\t'))
            ++end;
        if (end == text.c_str() || (end && *end != '\0'))
            throw Error(1722, "invalid number");
        return parsed;
    }
    }
    return 0;
}

std::string Value::text() const {
    switch (type()) {
    case Type::Null:
        return {};
    case Type::Number:
        if (const auto* exact = exactNumber())
            return exact->digits;
        return plainNumberText(std::get<double>(m_data));
    case Type::Text:
        return std::string(std::get<ValueText>(m_data).view());
    case Type::DateTime:
        return std::get<DateTime>(m_data).toIso();
    }
    return {};
}

DateTime Value::dateTime() const {
    if (type() == Type::DateTime)
        return std::get<DateTime>(m_data);
    if (type() == Type::Text) {
        DateTime parsed;
        if (DateTime::parseIso(std::get<ValueText>(m_data).view(), parsed))
            return parsed;
        throw Error(1861, "literal does not match format string");
    }
    // Numbers are not read as day counts here, although number() turns a date into one.
    throw Error(932, "inconsistent datatypes: expected DATE got " +
                         std::string(type() == Type::Number ? "NUMBER" : "NULL"));
}

} // namespace engine
