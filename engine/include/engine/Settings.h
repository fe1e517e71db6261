#pragma once

#include "engine/Export.h"

#include <map>
#include <optional>
#include <string>

namespace engine {

// Configuration of the engine and of the applications on it: an ini file (path from the environment
// variable ORVAN_CONFIG, or set explicitly) whose values the environment can override.
//
//   [aliases]            ORVAN=/path/to/orvan.db        env ORVAN_ALIAS_<NAME>
//   [server]             clock_offset_seconds=0         env ORVAN_CLOCK_OFFSET_SECONDS
//                        busy_timeout_ms=5000
//   [library]            server_name, user_name, password, role_password   env ORVAN_<KEY upper-case>
//
// A file that holds secrets and is readable by group or others is refused with a clear error, and so
// is a line the reader does not understand (named by file and line); a UTF-8 byte-order mark is fine.
ENGINE_EXPORT std::optional<long long> parseInteger(const std::string& text); // whole text, or nothing

class ENGINE_EXPORT Settings {
public:
    static Settings& instance();

    void load(const std::string& path); // throws engine::Error when unreadable or too open
    void loadFromEnvironment();         // the file named by ORVAN_CONFIG, if any
    std::optional<std::string> value(const std::string& section, const std::string& key) const;
    // A whole number, or Error(Configuration) naming the setting when the value is not one.
    std::optional<long long> integer(const std::string& section, const std::string& key) const;
    void set(const std::string& section, const std::string& key, const std::string& value);
    std::string path() const { return m_path; }

    std::optional<std::string> aliasPath(const std::string& alias) const;

private:
    std::string m_path;
    std::map<std::string, std::string> m_values; // "section/key" lower-case
};

} // namespace engine
