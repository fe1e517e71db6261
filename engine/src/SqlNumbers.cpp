#include "SqlNumbers.h"

#include "engine/Error.h"

namespace engine::sqlnumbers {

namespace {
constexpr char tagByte = '\0';

std::string_view blobBytes(sqlite3_value* value) {
    const auto* bytes = static_cast<const char*>(sqlite3_value_blob(value));
    return bytes ? std::string_view(bytes, static_cast<std::size_t>(sqlite3_value_bytes(value)))
                 : std::string_view();
}
} // namespace

bool isTaggedNumber(std::string_view bytes) {
    return bytes.size() > 1 && bytes[0] == tagByte;
}

bool isTaggedNumber(sqlite3_value* value) {
    return sqlite3_value_type(value) == SQLITE_BLOB && isTaggedNumber(blobBytes(value));
}

std::string taggedBytes(const OracleNumber& number) {
    std::string bytes(1, tagByte);
    bytes += number.plainText();
    return bytes;
}

std::optional<OracleNumber> fromTaggedBytes(std::string_view bytes) {
    if (!isTaggedNumber(bytes))
        return std::nullopt;
    return OracleNumber::parse(bytes.substr(1));
}

std::optional<OracleNumber> storedNumber(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return OracleNumber::fromInteger(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return OracleNumber::fromDouble(sqlite3_value_double(value));
    case SQLITE_BLOB:
        return fromTaggedBytes(blobBytes(value));
    default:
        return std::nullopt;
    }
}

OracleNumber numberArgument(sqlite3_value* value) {
    if (auto number = storedNumber(value))
        return *number;
    if (sqlite3_value_type(value) == SQLITE_TEXT) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        if (auto number = OracleNumber::parse(
                std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(value)))))
            return *number;
    }
    throw Error(1722, "invalid number");
}

void resultNumber(sqlite3_context* context, const OracleNumber& number) {
    if (const auto whole = number.toInteger()) {
        sqlite3_result_int64(context, *whole);
    } else {
        // A number neither form holds exactly leaves as its nearest double, never as the tagged form:
        // SQLite would sort, compare, store and hand that form to other functions as a blob, after
        // every number, which would be a wrong answer without a word wherever it leaked.
        sqlite3_result_double(context, number.toDouble());
    }
}

} // namespace engine::sqlnumbers
