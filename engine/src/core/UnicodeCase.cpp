/*
 * Maps UTF-8 text to upper or lower case one character at a time, by arithmetic on code points
 * instead of tables or the locale. One template walks the text, decodes a character, applies the
 * mapping it is given and encodes the result. Characters outside the handled ranges come back
 * unchanged, and a character maps to exactly one other, so ß stays ß in upper case.
 */
#include "core/UnicodeCase.h"

namespace engine {

namespace {
char32_t upperOf(char32_t c) {
    if (c >= 'a' && c <= 'z')
        return c - 32;
    if (c < 0x80)
        return c;
    // 0xF7 is the division sign, which sits among the letters without being one.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return c - 32;
    if (c == 0xFF)
        return 0x178;
    // These ranges are treated as pairs with the capital on the even number: 0x101 becomes 0x100.
    // In the next two ranges the capital is the odd one, so 0x13A becomes 0x139.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return c & ~char32_t(1);
    if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) && c % 2 == 0)
        return c - 1;
    // Final sigma 0x3C2 would land on the unassigned 0x3A2, so it takes the ordinary capital
    // 0x3A3.
    if (c >= 0x3B1 && c <= 0x3C9)
        return c == 0x3C2 ? 0x3A3 : c - 32;
    if (c >= 0x430 && c <= 0x44F)
        return c - 32;
    if (c >= 0x450 && c <= 0x45F)
        return c - 80;
    return c;
}

char32_t lowerOf(char32_t c) {
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    if (c < 0x80)
        return c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 32;
    if (c == 0x178)
        return 0xFF;
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return c | 1;
    if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) && c % 2 == 1)
        return c + 1;
    // 0x3A3 gives 0x3C3 wherever it stands, so a final sigma does not survive upper and then lower
    // case.
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2)
        return c + 32;
    if (c >= 0x410 && c <= 0x42F)
        return c + 32;
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    return c;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Invalid UTF-8 bytes are copied unchanged rather than dropped. Names (parameters, columns) are
// mapped on every bind and mostly come in the case asked for: the ASCII the mapping leaves alone is
// copied at once.
template <typename Map> std::string mapUtf8(std::string_view text, Map map) {
    std::size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80 &&
           map(static_cast<unsigned char>(text[i])) == static_cast<unsigned char>(text[i]))
        ++i;
    std::string out(text.substr(0, i));
    if (i == text.size())
        return out;
    out.reserve(text.size());
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) { // most text, and every name, is ASCII: no decoding for it
            out += static_cast<char>(map(lead));
            ++i;
            continue;
        }
        // The leading bits give the length; 0 marks a stray continuation byte or an impossible
        // lead.
        const int length = (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) {
            out += text[i++];
            continue;
        }
        // é is C3 A9: C3 & 0x1F is 3, and 3 << 6 | 0x29 gives 0xE9, whose capital 0xC9 goes out as
        // C3 89.
        char32_t c = lead & (0x7F >> length);
        bool valid = true;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = valid && (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        if (!valid) {
            // Only one byte is passed over, so a valid character right after a broken one is still
            // mapped.
            out += text[i++];
            continue;
        }
        appendUtf8(out, map(c));
        i += length;
    }
    return out;
}
} // namespace

// Lambdas, not the functions themselves: a pointer would be called for every character.
std::string upperUtf8(std::string_view text) {
    return mapUtf8(text, [](char32_t c) { return upperOf(c); });
}
std::string lowerUtf8(std::string_view text) {
    return mapUtf8(text, [](char32_t c) { return lowerOf(c); });
}

} // namespace engine
