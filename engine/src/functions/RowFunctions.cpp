#include "functions/RowFunctions.h"

#include "numbers/Int128.h"
#include "numbers/SqlValues.h"

#include "engine/Value.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace engine {

namespace {
using sqlvalues::guarded;
using sqlvalues::isNull;

// total * percent / 100 rounded up, exactly for the decimal the percentage was written as.
std::optional<long long> exactPercentRows(long long total, const std::string& percent) {
    Int128 digits = 0;
    int scale = 0;
    bool point = false, any = false;
    for (const char c : percent) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            if (digits > (Int128(1) << 80))
                return std::nullopt;
            digits = digits * 10 + (c - '0');
            scale += point ? 1 : 0;
            any = true;
        } else {
            return std::nullopt; // a sign or an exponent: left to the floating-point path
        }
    }
    if (!any || scale > 20)
        return std::nullopt;
    Int128 divisor = 100;
    for (int i = 0; i < scale; ++i)
        divisor *= 10;
    const Int128 product = digits * total;
    const Int128 rows = (product + divisor - 1) / divisor;
    return static_cast<long long>(rows > total ? total : rows);
}

void fetchPercentRows(sqlite3_context* context, int, sqlite3_value** argv) {
    guarded(context, [&] {
        if (isNull(argv[0]) || isNull(argv[1])) {
            sqlite3_result_null(context);
            return;
        }
        const long long total = sqlite3_value_int64(argv[0]);
        const double percent = sqlite3_value_double(argv[1]);
        if (percent <= 0 || total <= 0) {
            sqlite3_result_int64(context, 0);
            return;
        }
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
        if (const auto exact = exactPercentRows(total, text ? text : "")) {
            sqlite3_result_int64(context, *exact);
            return;
        }
        const double rows = std::ceil(static_cast<double>(total) * percent / 100.0);
        sqlite3_result_int64(context,
                             rows > static_cast<double>(total) ? total : static_cast<long long>(rows));
    });
}

} // namespace

// Each key as bytes whose order is the key's order: a type tag, then the value. Texts escape 0x00 and
// end in 0x00 0x01, so that no key's bytes are a prefix of another's and a parent's path is a prefix
// of its children's.
void appendSortKey(std::string& path, sqlite3_value* key, const char* direction) {
    const bool descending = direction && direction[0] == 'D';
    const bool nullsFirst = direction && direction[0] && direction[1] ? direction[1] == 'F' : descending;
    std::string bytes;
    switch (sqlite3_value_type(key)) {
    case SQLITE_NULL:
        bytes.push_back(static_cast<char>(nullsFirst == descending ? 0xF0 : 0x01));
        break;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        auto bits = std::bit_cast<std::uint64_t>(sqlite3_value_double(key));
        bits = (bits & 0x8000000000000000ULL) ? ~bits : bits | 0x8000000000000000ULL;
        bytes.push_back(0x10);
        for (int shift = 56; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<char>((bits >> shift) & 0xFF));
        break;
    }
    default: {
        const bool text = sqlite3_value_type(key) == SQLITE_TEXT;
        const auto* data = static_cast<const char*>(text ? static_cast<const void*>(sqlite3_value_text(key))
                                                         : sqlite3_value_blob(key));
        const int size = sqlite3_value_bytes(key);
        bytes.push_back(text ? 0x20 : 0x30);
        for (int i = 0; i < size; ++i) {
            bytes.push_back(data[i]);
            if (data[i] == 0)
                bytes.push_back(static_cast<char>(0xFF));
        }
        bytes.push_back(0);
        bytes.push_back(1);
        break;
    }
    }
    if (descending) {
        for (char& byte : bytes)
            byte = static_cast<char>(~static_cast<unsigned char>(byte));
    }
    path += bytes;
}

namespace {

void treePath(sqlite3_context* context, int argc, sqlite3_value** argv) {
    guarded(context, [&] {
        std::string path;
        if (!isNull(argv[0]))
            path.assign(static_cast<const char*>(sqlite3_value_blob(argv[0])),
                        static_cast<std::size_t>(sqlite3_value_bytes(argv[0])));
        for (int i = 1; i + 1 < argc; i += 2)
            appendSortKey(path, argv[i], reinterpret_cast<const char*>(sqlite3_value_text(argv[i + 1])));
        sqlite3_result_blob(context, path.data(), static_cast<int>(path.size()), SQLITE_TRANSIENT);
    });
}

void connectByLoop(sqlite3_context* context, int, sqlite3_value** argv) {
    guarded(context, [&] {
        if (sqlite3_value_int(argv[0]))
            throw Error(1436, "CONNECT BY loop in user data");
        sqlite3_result_int(context, 0);
    });
}

// orvan_connect_by_table(name, type): the walk of a hierarchical query needs the row ids of a table.
void connectByTable(sqlite3_context* context, int, sqlite3_value** argv) {
    guarded(context, [&] {
        if (!isNull(argv[1]) && sqlvalues::textOf(argv[1]) == "view")
            throw Error(Error::UnsupportedSyntax,
                        "invalid SQL statement: CONNECT BY over the view " + sqlvalues::textOf(argv[0]) +
                            " is not supported by the Oracle adapter (the walk "
                            "tells rows apart by their row ids, which a view has not)");
        sqlite3_result_int(context, 1);
    });
}

// A RANGE frame's key with an offset: numbers as they are, dates as days, so that n PRECEDING is n
// days as in Oracle. SQLite would take a text key as having no distance at all.
void rangeKey(sqlite3_context* context, int, sqlite3_value** argv) {
    guarded(context, [&] {
        if (isNull(argv[0]) || sqlvalues::isNumeric(argv[0])) {
            sqlite3_result_value(context, argv[0]);
            return;
        }
        DateTime date;
        if (sqlite3_value_type(argv[0]) != SQLITE_TEXT ||
            !DateTime::parseIso(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])), date))
            throw Error(902, "invalid datatype (RANGE with an offset orders by a number or a date)");
        sqlite3_result_double(context, date.toDays());
    });
}

void define(sqlite3* db, const char* name, int argc, void (*function)(sqlite3_context*, int, sqlite3_value**),
            int flags) {
    if (sqlite3_create_function_v2(db, name, argc, SQLITE_UTF8 | flags, nullptr, function, nullptr, nullptr,
                                   nullptr) != SQLITE_OK)
        throw Error(Error::Internal, std::string("cannot register the SQL function ") + name);
}
} // namespace

void registerRowFunctions(sqlite3* db) {
    const int pure = SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    define(db, "orvan_fetch_percent_rows", 2, fetchPercentRows, pure);
    define(db, "orvan_tree_path", -1, treePath, pure);
    define(db, "orvan_range_key", 1, rangeKey, pure);
    define(db, "orvan_connect_by_table", 2, connectByTable, pure);
    // Not deterministic: SQLite must not evaluate it once ahead of the rows.
    define(db, "orvan_connect_by_loop", 1, connectByLoop, SQLITE_INNOCUOUS);
}

} // namespace engine
