// The settings file: any content is read or refused with engine::Error naming file and line.
#include <engine/Error.h>
#include <engine/Settings.h>

#include "FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
std::string settingsPath() {
    // Worked out once per process: scratchDatabase() makes another folder at each call, and the
    // inputs can share one.
    static const std::string path = [] {
        const std::string database = scratchDatabase();
        return std::filesystem::path(database).parent_path().string() + "/orvan.ini";
    }();
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = settingsPath();
    {
        // The inner block closes the stream, and so flushes it, before load() opens the path;
        // trunc drops the previous input's bytes.
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // Owner read and write only, whatever the umask gave.
    std::filesystem::permissions(path,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    try {
        // The two lookups run only on a file that load() accepted; a refusal skips them.
        engine::Settings::instance().load(path);
        engine::Settings::instance().integer("server", "busy_timeout_ms");
        engine::Settings::instance().aliasPath("ORVAN");
    } catch (const engine::Error&) {
    }
    return 0;
}
