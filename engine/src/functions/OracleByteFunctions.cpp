/*
 * Gives SQLite byte-counting text functions that work on UTF-8. Registration hands the session
 * state to SQLite as user data, and the functions reach it again through implicitText, which turns
 * a stored date into the session's format before any byte is measured, cut or searched. Positions
 * are 1-based in SQL and 0-based offsets inside, so each function converts at its edges. A NULL in
 * any argument, optional ones included, makes the result NULL before anything else is checked.
 */
#include "functions/OracleByteFunctions.h"

#include "engine/Error.h"

#include "functions/OracleFormatFunctions.h"
#include "numbers/SqlValues.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace engine {

namespace {
using namespace sqlvalues;

bool anyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i) {
        if (isNull(argv[i]))
            return true;
    }
    return false;
}

// Drops the fraction towards zero, so 2.9 gives 2 and -2.9 gives -2. Text must be a number to its
// last character; anything left over, as in '3x', is ORA-01722.
long long wholeArgument(sqlite3_value* value) {
    if (isNumeric(value))
        return static_cast<long long>(std::trunc(sqlite3_value_double(value)));
    const std::string text = textOf(value);
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0')
        throw Error(1722, "invalid number");
    return static_cast<long long>(std::trunc(number));
}

// UTF-8 continuation bytes have the top bits 10, so A7 masked with C0 gives 80. An offset at or
// past the end answers false, which lets callers test the end of the text without a bounds check
// of their own.
bool isContinuationByte(const std::string& text, std::size_t at) {
    return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
}

// Counts from the byte at the offset up to the next one that starts a character, or to the end of
// the text. The offset should itself be the start of a character.
std::size_t characterLength(const std::string& text, std::size_t at) {
    std::size_t end = at + 1;
    while (isContinuationByte(text, end))
        ++end;
    return end - at;
}

// LENGTHB(text)
void lengthbFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    guarded(context, [&] {
        if (anyNull(argc, argv))
            return sqlite3_result_null(context);
        sqlite3_result_int64(context, static_cast<sqlite3_int64>(implicitText(context, argv[0]).size()));
    });
}

// SUBSTRB(text, start [, length]) in bytes: start 0 counts as 1, a negative start counts from the end.
void substrbFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    guarded(context, [&] {
        if (anyNull(argc, argv))
            return sqlite3_result_null(context);
        const std::string text = implicitText(context, argv[0]);
        const auto length = static_cast<long long>(text.size());
        long long start = wholeArgument(argv[1]);
        if (start == 0)
            start = 1;
        // On 'abcde', -2 becomes 4, the position of 'd'. A start before the first byte, such as
        // -9, stays below 1 and ends as NULL further down.
        if (start < 0)
            start += length + 1;
        // All bytes from start to the end, which a requested length can only shorten:
        // SUBSTRB('abcde', 2, 9) takes 4 bytes.
        long long count = length - start + 1;
        if (argc > 2)
            count = std::min(count, wholeArgument(argv[2]));
        if (start < 1 || start > length || count < 1)
            return sqlite3_result_null(context);
        const auto from = static_cast<std::size_t>(start - 1);
        // One past the last byte taken. It never exceeds the text's size, because count was capped
        // above.
        const auto to = from + static_cast<std::size_t>(count);
        // Oracle's answer for a cut through a character is not the text's own bytes.
        if (isContinuationByte(text, from) || isContinuationByte(text, to))
            throw Error(Error::UnsupportedSyntax, "invalid SQL statement: SUBSTRB cutting a multibyte "
                                                  "character is not supported by the Oracle adapter");
        resultText(context, text.substr(from, to - from));
    });
}

// The byte offset where the occurrence-th match starts, searching from a byte position (negative:
// from the end, backwards).
std::optional<std::size_t> findBytes(const std::string& text, const std::string& sought, long long position,
                                     long long occurrence) {
    // Checked before the position, so a bad occurrence is an error even where the position alone
    // would mean no match.
    if (occurrence < 1)
        throw Error(1428, "argument '" + std::to_string(occurrence) + "' is out of range");
    const auto length = static_cast<long long>(text.size());
    // Besides answering "not found", this keeps both starting offsets below from going negative.
    if (position == 0 || std::llabs(position) > length)
        return std::nullopt;
    long long found = 0;
    if (position > 0) {
        // Moves on by one byte, not by the length of the match, so overlapping matches count: 'aa'
        // occurs in 'aaa' at offsets 0 and 1.
        for (std::size_t at = text.find(sought, static_cast<std::size_t>(position - 1));
             at != std::string::npos; at = text.find(sought, at + 1)) {
            if (++found == occurrence)
                return at;
        }
        return std::nullopt;
    }
    // Position -1 on 5 bytes starts at offset 4. Only the start of a match is bound by it: 'ab' in
    // 'abcab' is found at offset 3. A match at offset 0 must end the loop, since at - 1 would wrap
    // to npos and rfind would search from the end again.
    for (std::size_t at = text.rfind(sought, static_cast<std::size_t>(length + position));
         at != std::string::npos; at = at == 0 ? std::string::npos : text.rfind(sought, at - 1)) {
        if (++found == occurrence)
            return at;
    }
    return std::nullopt;
}

// INSTRB(text, sought [, position [, occurrence]]): positions in bytes.
void instrbFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    guarded(context, [&] {
        if (anyNull(argc, argv))
            return sqlite3_result_null(context);
        const auto at =
            findBytes(implicitText(context, argv[0]), implicitText(context, argv[1]),
                      argc > 2 ? wholeArgument(argv[2]) : 1, argc > 3 ? wholeArgument(argv[3]) : 1);
        // Offsets become 1-based, which leaves 0 free to mean no match.
        sqlite3_result_int64(context, at ? static_cast<sqlite3_int64>(*at) + 1 : 0);
    });
}

// ASCII(text): the bytes of the first character read as one number, as Oracle gives them for a
// multibyte character set ('ç', C3 A7, is 50087).
void asciiFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    guarded(context, [&] {
        if (anyNull(argc, argv))
            return sqlite3_result_null(context);
        const std::string text = implicitText(context, argv[0]);
        sqlite3_int64 code = 0;
        // Later bytes shift the earlier ones up by 256, so a single-byte character gives its plain
        // code.
        for (std::size_t i = 0; i < characterLength(text, 0); ++i)
            code = code * 256 + static_cast<unsigned char>(text[i]);
        sqlite3_result_int64(context, code);
    });
}

// orvan_trim('L' | 'T' | 'B', character, text): TRIM(LEADING | TRAILING | BOTH character FROM text).
void trimFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    guarded(context, [&] {
        if (anyNull(argc, argv))
            return sqlite3_result_null(context);
        const std::string side = textOf(argv[0]);
        const std::string character = implicitText(context, argv[1]);
        // The loops below step by this character's size, so it must be exactly one whole
        // character; an empty one would never advance them.
        if (character.empty() || characterLength(character, 0) != character.size())
            throw Error(30001, "trim set should have only one character");
        const std::string text = implicitText(context, argv[2]);
        std::size_t first = 0;
        std::size_t last = text.size();
        // Any side but 'T' trims the front and any but 'L' trims the back, so 'B' runs both loops.
        if (side != "T") {
            while (first < last && text.compare(first, character.size(), character) == 0)
                first += character.size();
        }
        if (side != "L") {
            // The front loop may already have used up the text. Requiring room for a whole
            // character keeps last from passing below first.
            while (last - first >= character.size() &&
                   text.compare(last - character.size(), character.size(), character) == 0)
                last -= character.size();
        }
        resultText(context, text.substr(first, last - first));
    });
}

using Function = void (*)(sqlite3_context*, int, sqlite3_value**);

// Registers one overload per argument count from fewest to most, so SQLite itself refuses other
// counts and the functions read argc to see which optional arguments came. No destructor is
// passed: the state stays the caller's and must outlive the registrations.
void define(sqlite3* db, const char* name, int fewest, int most, Function function,
            SessionFunctionState* state) {
    // Deterministic only within a session: dates read as its NLS_DATE_FORMAT writes them.
    for (int argc = fewest; argc <= most; ++argc) {
        if (sqlite3_create_function_v2(db, name, argc, SQLITE_UTF8 | SQLITE_DETERMINISTIC, state, function,
                                       nullptr, nullptr, nullptr) != SQLITE_OK)
            throw Error(Error::Internal, std::string("cannot register the SQL function ") + name);
    }
}
} // namespace

void registerOracleByteFunctions(sqlite3* db, SessionFunctionState* state) {
    define(db, "lengthb", 1, 1, lengthbFunction, state);
    define(db, "substrb", 2, 3, substrbFunction, state);
    define(db, "instrb", 2, 4, instrbFunction, state);
    define(db, "ascii", 1, 1, asciiFunction, state);
    define(db, "orvan_trim", 3, 3, trimFunction, state);
}

} // namespace engine
