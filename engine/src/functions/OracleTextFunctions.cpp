/*
 * Gives a SQLite connection Oracle's text, month, regular-expression and list-aggregation
 * functions. registerOracleTextFunctions binds the names to callbacks, which do their work inside
 * runReporting so that a C++ exception becomes an SQL error. Callers count positions in UTF-8
 * characters while the searches run on byte offsets, so byteOfPosition converts on the way in and
 * positionOfByte on the way out. The pattern functions compile with patternOf and, except for
 * REGEXP_LIKE, pick from the list matchesFrom collects. The aggregate gathers rows in listaggStep
 * and sorts and joins them in listaggFinal, sharing a heap state whose pointer SQLite keeps
 * between the calls.
 */
#include "functions/OracleTextFunctions.h"

#include "engine/Error.h"
#include "engine/Value.h"

#include "core/UnicodeCase.h"
#include "functions/OracleFormatFunctions.h"
#include "numbers/SqlValues.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace engine {

namespace {

// An Oracle error raised inside a function travels back as its encoded message.
template <typename Body> void runReporting(sqlite3_context* context, Body body) {
    // SQLite calls these functions from C code, which an exception must not unwind through, so
    // whatever the body throws from std::exception's family ends here. The std::regex_error
    // handler has to stand before the one for std::exception, its base, or a bad pattern would be
    // reported as an internal error.
    try {
        body();
    } catch (const Error& error) {
        sqlite3_result_error(context, error.what(), -1);
    } catch (const std::regex_error& error) {
        // The temporary Error lives until the call returns, and SQLite copies the message, so the
        // pointer from what() need not last longer.
        sqlite3_result_error(
            context, Error(12725, std::string("invalid regular expression: ") + error.what()).what(), -1);
    } catch (const std::exception& error) {
        sqlite3_result_error(context, Error(Error::Internal, error.what()).what(), -1);
    }
}

// Used by the functions where one NULL argument, an optional one included, makes the whole result
// NULL. The pattern functions test only their first two arguments themselves.
bool anyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    return false;
}

// Reads a number argument as a whole number, cutting towards zero: 2.9 gives 2 and -2.9 gives -2.
// A text is accepted when strtod reads it to its very end, so '12' passes while '12a' and an empty
// text raise error 1722.
long long wholeArgument(sqlite3_value* value) {
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        return static_cast<long long>(std::trunc(sqlite3_value_double(value)));
    const std::string text = sqlvalues::textOf(value);
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0')
        throw Error(1722, "invalid number");
    return static_cast<long long>(std::trunc(number));
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because callers pass strings that
// die when their function returns.
void textResult(sqlite3_context* context, const std::string& text) {
    if (text.empty())
        sqlite3_result_null(context); // Oracle has no empty texts
    else
        sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// The UTF-8 characters of a text, one string each.
std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> result;
    for (std::size_t i = 0; i < text.size();) {
        // A byte of the form 10xxxxxx continues a character, so the loop takes one byte and then
        // every continuation byte after it. The first byte is taken whatever it is, so each string
        // in the result has at least one byte; isAlphanumeric relies on that when it reads
        // character[0].
        std::size_t next = i + 1;
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80)
            ++next;
        result.push_back(text.substr(i, next - i));
        i = next;
    }
    return result;
}

// Characters before a byte offset, counting from 1 as Oracle's positions do.
long long positionOfByte(const std::string& text, std::size_t byte) {
    // Only bytes that start a character are counted. In a text of a two-byte character followed by
    // 'a', the 'a' is at byte 2 and has one starting byte before it, so its position is 2. Passing
    // the text's size gives the character count plus one.
    long long position = 1;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++position;
    return position;
}

// The byte offset of a character position (from 1); the text's end when beyond it.
std::size_t byteOfPosition(const std::string& text, long long position) {
    // The count goes up only on bytes that start a character, because && skips the increment for
    // the others. A position below 1 is never reached and therefore also ends at the text's size.
    long long seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && ++seen == position)
            return i;
    }
    return text.size();
}

// A character of several bytes counts as part of a word when its upper and lower forms differ; a
// single byte is left to isalnum. The cast to unsigned char matters there, since isalnum is
// undefined for negative values other than EOF.
bool isAlphanumeric(const std::string& character) {
    if (character.size() > 1)
        return upperUtf8(character) != lowerUtf8(character);
    const unsigned char c = static_cast<unsigned char>(character[0]);
    return std::isalnum(c) != 0;
}

// INITCAP(text): the first letter of each word upper, the rest lower; words are runs of letters and
// digits.
void initcapFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    runReporting(context, [&] {
        if (anyNull(argc, argv))
            return sqlite3_result_null(context);
        std::string result;
        bool inWord = false;
        for (const std::string& character : characters(implicitText(context, argv[0]))) {
            // inWord still describes the previous character when the case is chosen, so it must be
            // updated afterwards. In "o'neil" the apostrophe ends the word and the n is raised
            // again, giving "O'Neil"; in '3d' the digit has already opened the word, so the d
            // stays lower.
            const bool alphanumeric = isAlphanumeric(character);
            result += alphanumeric && !inWord ? upperUtf8(character) : lowerUtf8(character);
            inWord = alphanumeric;
        }
        textResult(context, result);
    });
}

// TRANSLATE(text, from, to): each character of from becomes the one at its place in to, or goes
// when to is shorter. NULL if any argument is NULL (or empty, which is NULL).
void translateFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    runReporting(context, [&] {
        if (anyNull(argc, argv))
            return sqlite3_result_null(context);
        const std::vector<std::string> from = characters(implicitText(context, argv[1]));
        const std::vector<std::string> to = characters(implicitText(context, argv[2]));
        std::string result;
        for (const std::string& character : characters(implicitText(context, argv[0]))) {
            // The search stops at the first place in from, so a character listed twice follows its
            // first entry. TRANSLATE('abc', 'ab', 'x') turns a into x, drops b because to has no
            // second character, and keeps c, giving 'xc'.
            std::size_t at = 0;
            while (at < from.size() && from[at] != character)
                ++at;
            if (at == from.size())
                result += character;
            else if (at < to.size())
                result += to[at];
        }
        textResult(context, result);
    });
}

// The byte offset where the occurrence-th match starts, searching from position (negative: from the
// end, backwards); nullopt when there is none.
std::optional<std::size_t> findOccurrence(const std::string& text, const std::string& sought,
                                          long long position, long long occurrence) {
    // The occurrence is checked before the position, so an occurrence of 0 raises an error even
    // where the position alone would have meant no match.
    if (occurrence < 1)
        throw Error(1428, "argument '" + std::to_string(occurrence) + "' is out of range");
    // positionOfByte at the text's end is one past the last character, hence the minus one.
    // Position 0 and positions further than the length from either end find nothing, which INSTR
    // reports as 0.
    const long long length = positionOfByte(text, text.size()) - 1;
    if (position == 0 || std::llabs(position) > length)
        return std::nullopt;
    if (position > 0) {
        std::size_t from = byteOfPosition(text, position);
        for (long long found = 0;;) {
            const std::size_t at = text.find(sought, from);
            if (at == std::string::npos)
                return std::nullopt;
            if (++found == occurrence)
                return at;
            // Going on one byte after the start of the match, not after its end, lets matches
            // overlap: the second 'aa' in 'aaaa' is at position 2. Landing inside a character of
            // several bytes does no harm in well-formed UTF-8, where a sought text cannot begin
            // with a continuation byte.
            from = at + 1;
        }
    }
    // Backwards: the match may start at most at the position counted from the end.
    std::size_t from = byteOfPosition(text, length + position + 1);
    for (long long found = 0;;) {
        const std::size_t at = text.rfind(sought, from);
        if (at == std::string::npos)
            return std::nullopt;
        if (++found == occurrence)
            return at;
        // Without this stop, at - 1 would wrap round to npos and rfind would start over from the
        // end of the text.
        if (at == 0)
            return std::nullopt;
        from = at - 1;
    }
}

// INSTR(text, sought [, position [, occurrence]]).
void instrFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    runReporting(context, [&] {
        if (anyNull(argc, argv))
            return sqlite3_result_null(context);
        const std::string text = implicitText(context, argv[0]);
        const long long position = argc > 2 ? wholeArgument(argv[2]) : 1;
        const long long occurrence = argc > 3 ? wholeArgument(argv[3]) : 1;
        const auto at = findOccurrence(text, implicitText(context, argv[1]), position, occurrence);
        // The result counts from the start of the text even when the search ran backwards.
        sqlite3_result_int64(context, at ? positionOfByte(text, *at) : 0);
    });
}

// A date arrives as an ISO text. A NULL, a number or a text parseIso refuses yields nullopt, which
// MONTHS_BETWEEN turns into NULL instead of an error.
std::optional<DateTime> dateArgument(sqlite3_value* value) {
    DateTime parsed;
    if (sqlite3_value_type(value) == SQLITE_TEXT && DateTime::parseIso(sqlvalues::textOf(value), parsed))
        return parsed;
    return std::nullopt;
}

// The month must be 1 to 12, as it indexes the table directly. Centuries are leap years only when
// divisible by 400: February has 29 days in 2000 and 28 in 1900.
int daysIn(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// MONTHS_BETWEEN(d1, d2): whole months when the days of month are equal or both are the last day of
// their months; otherwise the difference in days counts in months of 31 days, times of day included.
void monthsBetweenFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    runReporting(context, [&] {
        const auto first = dateArgument(argv[0]);
        const auto second = dateArgument(argv[1]);
        if (!first || !second)
            return sqlite3_result_null(context);
        // The calendar distance, ignoring days, and the whole answer when the days line up: 31
        // March 2024 against 29 February 2024 is exactly 1, both being last days. In that case the
        // times of day play no part.
        const double months = (first->year - second->year) * 12.0 + (first->month - second->month);
        const bool bothLast = first->day == daysIn(first->year, first->month) &&
                              second->day == daysIn(second->year, second->month);
        if (first->day == second->day || bothLast) {
            sqlite3_result_double(context, months);
            return;
        }
        // The day of the month with the time as a fraction, so noon on the 10th is 10.5. For 10
        // March against 25 February, both at midnight, the result is 1 + (10 - 25) / 31, about
        // 0.516; swapping the dates flips the sign.
        const auto dayFraction = [](const DateTime& d) {
            return d.day + (d.hour * 3600.0 + d.minute * 60.0 + d.second) / 86400.0;
        };
        sqlite3_result_double(context, months + (dayFraction(*first) - dayFraction(*second)) / 31.0);
    });
}

// Oracle's match parameter: i (ignore case), c (respect case), m (lines), n (dot matches a line
// break; std::regex's dot never does, so n is refused rather than silently ignored), x (ignore
// blanks in the pattern).
std::regex patternOf(std::string pattern, const std::string& match) {
    auto flags = std::regex::ECMAScript;
    // Options apply from left to right, so of i and c the later one wins: 'ic' respects case and
    // 'ci' ignores it. The pattern is taken by value because x edits it before it is compiled.
    for (const char option : match) {
        switch (option) {
        case 'i':
            flags |= std::regex::icase;
            break;
        case 'c':
            flags &= ~std::regex::icase;
            break;
        case 'm':
            flags |= std::regex::multiline;
            break;
        case 'x':
            std::erase_if(pattern, [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
            break;
        default:
            throw Error(Error::UnsupportedSyntax,
                        std::string("invalid SQL statement: the match parameter '") + option +
                            "' is not supported by the Oracle adapter");
        }
    }
    return std::regex(pattern, flags);
}

// The matches of a pattern from a character position on.
std::vector<std::smatch> matchesFrom(const std::string& text, const std::regex& pattern, long long position) {
    if (position < 1)
        throw Error(1428, "argument '" + std::to_string(position) + "' is out of range");
    std::vector<std::smatch> result;
    // A position past the end gives an empty range, in which only a pattern that can match nothing
    // at all finds a match.
    const auto begin = text.begin() + static_cast<std::ptrdiff_t>(byteOfPosition(text, position));
    // The matches hold iterators into text and copy no characters, so the caller's text must
    // outlive the result and stay unchanged. The pattern is needed only while this loop runs,
    // which is why callers may pass a temporary. Each search goes on after the previous match, so
    // matches do not overlap.
    for (auto it = std::sregex_iterator(begin, text.end(), pattern); it != std::sregex_iterator(); ++it)
        result.push_back(*it);
    return result;
}

// Serves the optional trailing arguments: the fallback applies when the call has too few
// arguments, not when the argument is there but NULL.
long long argumentOr(int argc, sqlite3_value** argv, int index, long long fallback) {
    return argc > index ? wholeArgument(argv[index]) : fallback;
}

// An absent or NULL match parameter becomes an empty one, which leaves patternOf with its plain,
// case-respecting flags.
std::string matchParameter(int argc, sqlite3_value** argv, int index) {
    return argc > index && sqlite3_value_type(argv[index]) != SQLITE_NULL ? sqlvalues::textOf(argv[index])
                                                                          : std::string();
}

// REGEXP_LIKE(text, pattern [, match]): a condition, 1 or 0.
void regexpLikeFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    runReporting(context, [&] {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
            return sqlite3_result_null(context);
        const std::string text = sqlvalues::textOf(argv[0]);
        sqlite3_result_int(context, std::regex_search(text, patternOf(sqlvalues::textOf(argv[1]),
                                                                      matchParameter(argc, argv, 2))));
    });
}

// REGEXP_SUBSTR(text, pattern [, position [, occurrence [, match [, group]]]]).
void regexpSubstrFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    runReporting(context, [&] {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
            return sqlite3_result_null(context);
        const std::string text = sqlvalues::textOf(argv[0]);
        const auto matches =
            matchesFrom(text, patternOf(sqlvalues::textOf(argv[1]), matchParameter(argc, argv, 4)),
                        argumentOr(argc, argv, 2, 1));
        const long long occurrence = argumentOr(argc, argv, 3, 1);
        const long long group = argumentOr(argc, argv, 5, 0);
        // An occurrence below 1 or beyond the matches gives NULL and no error. The lower bound is
        // tested first because a negative number cast to size_t would become huge.
        // REGEXP_SUBSTR('a1b22', '[0-9]+', 1, 2) takes the second match, '22'.
        if (occurrence < 1 || static_cast<std::size_t>(occurrence) > matches.size())
            return sqlite3_result_null(context);
        const std::smatch& match = matches[static_cast<std::size_t>(occurrence - 1)];
        // Group 0 is the whole match, and match.size() counts it along with the pattern's groups.
        // A group that took no part in the match reads as an empty text, which textResult makes
        // NULL.
        if (group < 0 || static_cast<std::size_t>(group) >= match.size())
            return sqlite3_result_null(context);
        textResult(context, match[static_cast<std::size_t>(group)].str());
    });
}

// REGEXP_INSTR(text, pattern [, position [, occurrence [, return_option [, match]]]]).
void regexpInstrFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    runReporting(context, [&] {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
            return sqlite3_result_null(context);
        const std::string text = sqlvalues::textOf(argv[0]);
        const auto matches =
            matchesFrom(text, patternOf(sqlvalues::textOf(argv[1]), matchParameter(argc, argv, 5)),
                        argumentOr(argc, argv, 2, 1));
        const long long occurrence = argumentOr(argc, argv, 3, 1);
        // Any value other than 0 asks for the position just after the match. In 'ab12c' the
        // pattern '[0-9]+' starts at byte 2 and is 2 long, so the answer is 3 with option 0 and 5
        // with option 1.
        const bool after = argumentOr(argc, argv, 4, 0) != 0;
        if (occurrence < 1 || static_cast<std::size_t>(occurrence) > matches.size())
            return sqlite3_result_int(context, 0);
        const std::smatch& match = matches[static_cast<std::size_t>(occurrence - 1)];
        // The offset is taken from the start of text because match.position() would count from
        // where the search began, which differs once a position above 1 is given.
        const auto start = static_cast<std::size_t>(match[0].first - text.begin());
        const std::size_t byte = after ? start + static_cast<std::size_t>(match[0].length()) : start;
        sqlite3_result_int64(context, positionOfByte(text, byte));
    });
}

// REGEXP_COUNT(text, pattern [, position [, match]]).
void regexpCountFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    runReporting(context, [&] {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
            return sqlite3_result_null(context);
        const std::string text = sqlvalues::textOf(argv[0]);
        const auto matches =
            matchesFrom(text, patternOf(sqlvalues::textOf(argv[1]), matchParameter(argc, argv, 3)),
                        argumentOr(argc, argv, 2, 1));
        // Since matches do not overlap, 'aa' counts twice in 'aaaa', where INSTR would find three
        // occurrences.
        sqlite3_result_int64(context, static_cast<long long>(matches.size()));
    });
}

// REGEXP_REPLACE(text, pattern [, replacement [, position [, occurrence [, match]]]]): occurrence 0
// replaces every match; \1 ... \9 in the replacement are the groups.
void regexpReplaceFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    runReporting(context, [&] {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
            return sqlite3_result_null(context);
        const std::string text = sqlvalues::textOf(argv[0]);
        // A NULL pattern leaves the text as it is, unlike in the other pattern functions, where it
        // makes the result NULL.
        if (sqlite3_value_type(argv[1]) == SQLITE_NULL)
            return textResult(context, text);
        const std::string replacement = argc > 2 ? sqlvalues::textOf(argv[2]) : std::string();
        const auto matches =
            matchesFrom(text, patternOf(sqlvalues::textOf(argv[1]), matchParameter(argc, argv, 5)),
                        argumentOr(argc, argv, 3, 1));
        const long long occurrence = argumentOr(argc, argv, 4, 0);
        if (occurrence < 0)
            throw Error(1428, "argument '" + std::to_string(occurrence) + "' is out of range");
        std::string result;
        // Bytes of text already carried over to the result. It starts at 0, not at the search
        // position, so that everything ahead of the position is kept.
        std::size_t copied = 0;
        for (std::size_t i = 0; i < matches.size(); ++i) {
            // A skipped match leaves copied alone, so its characters come along with the next
            // stretch. Replacing only the second digit of 'x1y2' by '#' skips the 1, copies 'x1y'
            // in one piece and adds '#', giving 'x1y#'.
            if (occurrence != 0 && static_cast<long long>(i) + 1 != occurrence)
                continue;
            const std::smatch& match = matches[i];
            const auto start = static_cast<std::size_t>(match[0].first - text.begin());
            result += text.substr(copied, start - copied);
            for (std::size_t r = 0; r < replacement.size(); ++r) {
                // A reference is a backslash and a single digit, so \12 means group 1 followed by
                // a 2, and \0 inserts the whole match. A number beyond the pattern's groups
                // inserts nothing, and a backslash before anything else, or at the end, is copied
                // literally.
                if (replacement[r] == '\\' && r + 1 < replacement.size() && replacement[r + 1] >= '0' &&
                    replacement[r + 1] <= '9') {
                    const auto group = static_cast<std::size_t>(replacement[++r] - '0');
                    if (group < match.size())
                        result += match[group].str();
                } else {
                    result += replacement[r];
                }
            }
            copied = start + static_cast<std::size_t>(match[0].length());
        }
        result += text.substr(copied);
        textResult(context, result);
    });
}

// ----- LISTAGG -----

// One sort key of a gathered value, ordered as SQLite orders values: NULL, numbers, texts.
struct ListaggKey {
    // After keyOf this is SQLITE_NULL, SQLITE_FLOAT or SQLITE_TEXT, and it decides which of the
    // two other fields counts.
    int type = SQLITE_NULL;
    double number = 0;
    std::string text;
};

// One row's text and its sort keys; keys[k] is compared under directions[k] of the state.
struct ListaggEntry {
    std::string text;
    std::vector<ListaggKey> keys;
};

// What one group gathers between its first row and listaggFinal. The separator and the directions
// are set once, by the group's first row.
struct ListaggState {
    std::string separator;
    std::vector<std::string> directions; // "AL": ascending, NULLs last; "DF": descending, NULLs first
    std::vector<ListaggEntry> entries;
};

ListaggKey keyOf(sqlite3_value* value) {
    ListaggKey key;
    key.type = sqlite3_value_type(value);
    // Integers are folded into floating-point numbers so that 1 and 1.5 compare by value and not
    // by type; whatever is neither a number nor NULL is compared as text.
    if (key.type == SQLITE_INTEGER || key.type == SQLITE_FLOAT) {
        key.type = SQLITE_FLOAT;
        key.number = sqlite3_value_double(value);
    } else if (key.type != SQLITE_NULL) {
        key.type = SQLITE_TEXT;
        key.text = sqlvalues::textOf(value);
    }
    return key;
}

// <0, 0 or >0 as `a` sorts before, with or after `b` under `direction`.
int compareKeys(const ListaggKey& a, const ListaggKey& b, const std::string& direction) {
    const bool nullsFirst = direction.size() > 1 && direction[1] == 'F';
    // NULLs are settled before the descending flip below, so their place depends on the
    // direction's second letter alone: under 'DF' a NULL comes before 5, and under 'AL' after it.
    if (a.type == SQLITE_NULL || b.type == SQLITE_NULL) {
        if (a.type == b.type)
            return 0;
        return (a.type == SQLITE_NULL) == nullsFirst ? -1 : 1;
    }
    int order = 0;
    if (a.type != b.type)
        order = a.type == SQLITE_FLOAT ? -1 : 1;
    else if (a.type == SQLITE_FLOAT)
        order = a.number < b.number ? -1 : (b.number < a.number ? 1 : 0);
    else
        order = a.text.compare(b.text);
    return !direction.empty() && direction[0] == 'D' ? -order : order;
}

ListaggState*& listaggState(sqlite3_context* context, bool create) {
    static ListaggState* none = nullptr;
    // SQLite zeroes this memory when it first hands it out, so a null pointer marks a group not
    // yet begun. It holds only a pointer because SQLite frees the memory without running C++
    // destructors. Size 0 allocates nothing, so a group without rows has no slot and the reference
    // goes to none.
    void* slot = sqlite3_aggregate_context(context, create ? static_cast<int>(sizeof(ListaggState*)) : 0);
    return slot ? *static_cast<ListaggState**>(slot) : none;
}

// orvan_listagg(value, separator, key1, direction1, ...): what LISTAGG ... WITHIN GROUP becomes.
void listaggStep(sqlite3_context* context, int argc, sqlite3_value** argv) {
    runReporting(context, [&] {
        ListaggState*& state = listaggState(context, true);
        // This setup comes before the NULL test on the value, so a group whose first row is NULL
        // still has its separator and directions for the rows that follow.
        if (!state) {
            state = new ListaggState;
            if (sqlite3_value_type(argv[1]) != SQLITE_NULL)
                state->separator = sqlvalues::textOf(argv[1]);
            for (int i = 3; i < argc; i += 2)
                state->directions.push_back(sqlvalues::textOf(argv[i]));
        }
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
            return; // LISTAGG leaves NULLs out
        ListaggEntry entry{implicitText(context, argv[0]), {}};
        // Keys sit at the even indexes from 2 and directions at the odd ones from 3. The
        // registered argument counts are even, so both lists end up equally long, which the sort
        // in listaggFinal needs.
        for (int i = 2; i < argc; i += 2)
            entry.keys.push_back(keyOf(argv[i]));
        state->entries.push_back(std::move(entry));
    });
}

void listaggFinal(sqlite3_context* context) {
    ListaggState*& slot = listaggState(context, false);
    // Ownership passes to the unique_ptr before any work that can throw, so the state is freed
    // also when the joined text is too long. Clearing the slot keeps SQLite's memory from pointing
    // at the freed state.
    std::unique_ptr<ListaggState> state(slot);
    slot = nullptr;
    runReporting(context, [&] {
        if (!state || state->entries.empty()) {
            sqlite3_result_null(context);
            return;
        }
        // A stable sort keeps rows with equal keys in the order they arrived; without any keys the
        // comparison is always false and the arrival order stands.
        std::stable_sort(
            state->entries.begin(), state->entries.end(), [&](const ListaggEntry& a, const ListaggEntry& b) {
                for (std::size_t k = 0; k < a.keys.size(); ++k) {
                    if (const int order = compareKeys(a.keys[k], b.keys[k], state->directions[k]))
                        return order < 0;
                }
                return false;
            });
        std::string joined;
        for (std::size_t i = 0; i < state->entries.size(); ++i) {
            if (i)
                joined += state->separator;
            joined += state->entries[i].text;
        }
        // The limit is measured in bytes, separators included: 4000 still passes and 4001 raises
        // the error.
        if (joined.size() > 4000)
            throw Error(1489, "result of string concatenation is too long");
        textResult(context, joined);
    });
}

using Function = void (*)(sqlite3_context*, int, sqlite3_value**);

// Registers the function once per argument count, so SQLite itself turns down other counts and the
// callbacks can trust argc. The state goes along as user data without a destructor: the connection
// does not own it, and it must live as long as the functions can be called.
void defineEach(sqlite3* db, const char* name, int fewest, int most, Function function,
                SessionFunctionState* state = nullptr) {
    for (int argc = fewest; argc <= most; ++argc)
        if (sqlite3_create_function_v2(db, name, argc, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                       state, function, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw Error(Error::Internal, std::string("cannot register the SQL function ") + name);
}

} // namespace

void registerOracleTextFunctions(sqlite3* db, SessionFunctionState* state) {
    // The state goes to the functions that call implicitText with their context. A function
    // registered without it would see the engine's default settings there, so one that starts to
    // use implicitText needs it passed here too.
    defineEach(db, "initcap", 1, 1, initcapFunction, state);
    defineEach(db, "translate", 3, 3, translateFunction, state);
    // SQLite has a built-in instr with two arguments; registering that count as well replaces it
    // on this connection.
    defineEach(db, "instr", 2, 4, instrFunction, state);
    defineEach(db, "months_between", 2, 2, monthsBetweenFunction);
    defineEach(db, "regexp_like", 2, 3, regexpLikeFunction);
    defineEach(db, "regexp_substr", 2, 6, regexpSubstrFunction);
    defineEach(db, "regexp_instr", 2, 6, regexpInstrFunction);
    defineEach(db, "regexp_count", 2, 4, regexpCountFunction);
    defineEach(db, "regexp_replace", 2, 6, regexpReplaceFunction);
    // Any even count from 2: the value, the separator, then pairs of key and direction.
    for (int argc = 2; argc <= 126; argc += 2) {
        // The null before listaggStep is the place of a scalar function; an aggregate supplies the
        // step and final callbacks instead. The largest count, 126, leaves room for 62 pairs of
        // key and direction.
        if (sqlite3_create_function_v2(db, "orvan_listagg", argc, SQLITE_UTF8 | SQLITE_DETERMINISTIC, state,
                                       nullptr, listaggStep, listaggFinal, nullptr) != SQLITE_OK)
            throw Error(Error::Internal, "cannot register the SQL function orvan_listagg");
    }
}

} // namespace engine
