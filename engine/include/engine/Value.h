#pragma once

#include "engine/Export.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

// A point in time as the database server keeps it: calendar date and time of day, no time zone,
// whole seconds. Stored in the database as text "YYYY-MM-DD HH:MM:SS" so that it sorts and compares.
struct ENGINE_EXPORT DateTime {
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;

    std::string toIso() const;                                  // "YYYY-MM-DD HH:MM:SS"
    static bool parseIso(std::string_view text, DateTime& out); // accepts "YYYY-MM-DD[ HH:MM[:SS]]"
    DateTime dateOnly() const { return {year, month, day, 0, 0, 0}; }
    // Days since 1899-12-30 with the time of day as fraction, the desktop framework's date-time number.
    double toDays() const;
    static DateTime fromDays(double days);
    auto operator<=>(const DateTime&) const = default;
};

// A number that a double cannot hold to Oracle's digits (more than fifteen significant digits, or a
// whole number past int64): its digits as Oracle's NUMBER holds them, "123456789012345678901".
struct ENGINE_EXPORT ExactNumber {
    std::string digits;
    bool operator==(const ExactNumber&) const = default;
};

// The text a Value holds: up to 24 bytes in place, longer ones on the heap. The rows of a result
// carry names and codes mostly of 16 to 24 bytes, which std::string (15 in place) would allocate one
// by one, and free one by one when the rows go.
class ENGINE_EXPORT ValueText {
public:
    ValueText() noexcept {}
    explicit ValueText(std::string_view text);
    ValueText(const ValueText& other);
    ValueText(ValueText&& other) noexcept;
    ValueText& operator=(const ValueText& other);
    ValueText& operator=(ValueText&& other) noexcept;
    ~ValueText();

    std::string_view view() const noexcept { return {isInline() ? m_inline : m_heap, m_size}; }
    bool operator==(const ValueText& other) const noexcept { return view() == other.view(); }

private:
    static constexpr std::size_t inlineCapacity = 24;
    bool isInline() const noexcept { return m_size <= inlineCapacity; }
    void takeFrom(ValueText& other) noexcept; // this holds nothing of its own
    void release() noexcept;

    std::size_t m_size = 0;
    union {
        char m_inline[inlineCapacity];
        char* m_heap;
    };
};

// One typed value of a result or a parameter: null, number, text or date-time, as Oracle types them.
class ENGINE_EXPORT Value {
public:
    enum class Type { Null, Number, Text, DateTime };

    Value() = default;
    Value(double number)
        : m_data(number) {}
    Value(int number)
        : m_data(static_cast<double>(number)) {}
    Value(std::int64_t number)
        : m_data(static_cast<double>(number)) {}
    Value(const std::string& text)
        : m_data(std::in_place_type<ValueText>, text) {}
    Value(const char* text)
        : m_data(std::in_place_type<ValueText>, std::string_view(text)) {}
    // A text copied once, from wherever it lies (a reader builds its values from the database's buffer).
    explicit Value(std::string_view text)
        : m_data(std::in_place_type<ValueText>, text) {}
    Value(DateTime dateTime)
        : m_data(dateTime) {}
    // A number; number() gives the nearest double, text() and a bound parameter keep every digit.
    Value(ExactNumber number)
        : m_data(std::move(number)) {}

    Type type() const {
        return std::holds_alternative<ExactNumber>(m_data) ? Type::Number : static_cast<Type>(m_data.index());
    }
    bool isNull() const { return type() == Type::Null; }
    double number() const;    // a text is converted when it is a number; null gives 0
    std::string text() const; // numbers without trailing zeros, date-times as ISO text; null gives ""
    // The digits of a number that a double cannot hold; nullptr for any other value.
    const ExactNumber* exactNumber() const { return std::get_if<ExactNumber>(&m_data); }
    // The text a Text value holds, without copying it; valid while the value lives. Empty otherwise.
    std::string_view textView() const {
        const auto* text = std::get_if<ValueText>(&m_data);
        return text ? text->view() : std::string_view();
    }
    DateTime dateTime() const; // a text in ISO form is converted; anything else throws engine::Error

    bool operator==(const Value&) const = default;

private:
    std::variant<std::monostate, double, ValueText, DateTime, ExactNumber> m_data;
};

} // namespace engine
