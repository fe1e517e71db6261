#pragma once

#include "engine/Error.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace engine {

// What the date and the number masks share: how an element is named when it is refused.

[[noreturn]] inline void unsupportedElement(const std::string& element, const char* function) {
    throw Error(Error::UnsupportedSyntax, "invalid SQL statement: the format element " + element + " of " +
                                              function + " is not supported by the Oracle adapter");
}

inline bool isAsciiAlnum(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

inline bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The letters and digits of a mask from `at`: the element named in an error.
inline std::string elementAt(const std::string& upperMask, std::size_t at) {
    std::size_t end = at;
    while (end < upperMask.size() && isAsciiAlnum(upperMask[end]))
        ++end;
    return upperMask.substr(at, std::max<std::size_t>(end - at, 1));
}

} // namespace engine
