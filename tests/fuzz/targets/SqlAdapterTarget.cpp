// The Oracle adapter: any text is translated or refused with engine::Error; nothing else may escape.
#include <engine/Error.h>
#include <engine/OracleDialect.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        engine::OracleDialect::translate(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const engine::Error&) {
    }
    return 0;
}
