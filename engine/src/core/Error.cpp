/*
 * Builds the engine's exception: what() gives the code padded to five digits before the text, 932
 * becoming "ORA-00932: ", while code and text are also kept apart.
 */
#include "engine/Error.h"

#include <cstdio>

namespace engine {

namespace {
std::string oracleMessage(int code, const std::string& text) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "ORA-%05d: ", code);
    return prefix + text;
}
} // namespace

Error::Error(int code, const std::string& text)
    : std::runtime_error(oracleMessage(code, text))
    , m_code(code)
    , m_text(text) {}

} // namespace engine
