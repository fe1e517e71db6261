#pragma once

#include <string>
#include <string_view>

namespace engine {

// Upper and lower case of UTF-8 text for the Latin, Greek and Cyrillic letters, as Oracle's
// UPPER and LOWER do it ("joão" and "JOÃO"); SQLite's own fold only ASCII.
std::string upperUtf8(std::string_view text);
std::string lowerUtf8(std::string_view text);

// The characters of a UTF-8 text: its bytes that do not continue a character.
inline long long characterCount(std::string_view text) {
    long long characters = 0;
    for (const char byte : text)
        characters += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    return characters;
}

} // namespace engine
