#pragma once

#include "engine/Export.h"

#include <map>
#include <optional>
#include <string>

namespace engine {

// Configuration of the engine and of the applications on it: an ini file (path from the environment
// variable ORVAN_CONFIG, or set explicitly; else the site's file /etc/orvan-liberacao/orvan.ini when it
// exists) whose values the environment can override.
//
//   [aliases]            ORVAN=/path/to/orvan.db        env ORVAN_ALIAS_<NAME>
//   [server]             clock_offset_seconds=0         env ORVAN_CLOCK_OFFSET_SECONDS
//                        busy_timeout_ms=5000
//   [library]            server_name, user_name, password, role_password   env ORVAN_<KEY upper-case>
//
// A file that holds secrets is readable by its owner alone, except the site's file, which root may
// share with one operators' group (0640 root:GROUP); any other reader is refused with a clear error, and
// so is a line the reader does not understand (named by file and line); a UTF-8 byte-order mark is fine.
ENGINE_EXPORT std::optional<long long> parseInteger(const std::string& text); // whole text, or nothing

// The password a program is given in a file (its first line), never on the command line, where every
// user sees it in ps. Refused, with an engine::Error naming the file, when others than its owner may
// read it.
ENGINE_EXPORT std::string readPasswordFile(const std::string& path);

// What a program answers to a password on its command line.
inline constexpr const char* PasswordOnCommandLine =
    "a password on the command line is seen by every user of the machine (ps); put it in a file "
    "(--password-file FILE, readable by you alone), in the settings file ([library] password) or in "
    "ORVAN_PASSWORD";

class ENGINE_EXPORT Settings {
public:
    Settings();
    static Settings& instance();

    void load(const std::string& path); // throws engine::Error when unreadable or too open
    void loadFromEnvironment();         // the file named by ORVAN_CONFIG, else the site's file if any

    // The site's settings folder: its orvan.ini is read when no file is named, and it holds the
    // files a site adds beside the settings (the screens' translation).
    const std::string& siteFolder() const { return m_siteFolder; }
    void setSiteFolder(std::string folder) { m_siteFolder = std::move(folder); }
    std::string siteFile() const { return m_siteFolder + "/orvan.ini"; }

    std::optional<std::string> value(const std::string& section, const std::string& key) const;
    // A whole number, or Error(Configuration) naming the setting when the value is not one.
    std::optional<long long> integer(const std::string& section, const std::string& key) const;
    void set(const std::string& section, const std::string& key, const std::string& value);
    std::string path() const { return m_path; }

    std::optional<std::string> aliasPath(const std::string& alias) const;

private:
    std::string m_siteFolder;
    std::string m_path;
    std::map<std::string, std::string> m_values; // "section/key" lower-case
};

} // namespace engine
