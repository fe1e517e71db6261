/*
 * Reads an INI-style settings file into a map keyed "section/key" and answers lookups from it,
 * with environment variables taking precedence. Loading parses the whole file first, then checks
 * its permissions if it held a secret, and only then replaces the stored values, so a refused file
 * changes nothing. Section and key names are lowered both when stored and when looked up. Numbers
 * are checked on loading for known keys and again on reading, since the environment and set()
 * bypass the first check.
 */
#include "engine/Settings.h"

#include "engine/Error.h"
#include "engine/PrivateFile.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace engine {

namespace {
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string upperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The environment variable that overrides a setting: ORVAN_ALIAS_<NAME> for aliases, ORVAN_<KEY>
// for every other section.
std::string environmentName(const std::string& section, const std::string& key) {
    // The alias my-db gives ORVAN_ALIAS_MY_DB. Outside aliases the section is left out, so equal
    // keys in two sections share one variable.
    std::string name = section == "aliases" ? "ORVAN_ALIAS_" : "ORVAN_";
    for (const char c : upperCase(key))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// The settings the engine reads as numbers: checked when the file is read, not when first used.
bool isIntegerKey(const std::string& section, const std::string& key) {
    return section == "server" && (key == "clock_offset_seconds" || key == "busy_timeout_ms");
}

// Matches anywhere in the name, so db_password counts; the key must already be in lower case.
bool isSecretKey(const std::string& key) {
    return key.find("password") != std::string::npos || key.find("secret") != std::string::npos;
}

#ifndef _WIN32
// Resolves links and .. on both sides, and accepts only a direct child of the folder. A path that
// cannot be resolved counts as outside, which brings the stricter rule.
bool liesIn(const std::string& path, const std::string& folder) {
    std::error_code error;
    const auto file = std::filesystem::canonical(path, error);
    if (error)
        return false;
    const auto canonicalFolder = std::filesystem::canonical(folder, error);
    return !error && file.parent_path() == canonicalFolder;
}

// Why a file that holds secrets may not be read as it stands, or nothing. Its owner alone may read it;
// the site's file may also be shared with one operators' group, where root owns it (nobody else could
// have given the group its right) and the group only reads it.
std::optional<std::string> exposure(const struct stat& status, bool siteFile, const std::string& siteFolder) {
    // Order matters: past the first three tests only a site file with group bits and none for
    // others is left. Mode 640 owned by root passes there, 660 is refused as changeable, and 600
    // passes anywhere.
    if ((status.st_mode & S_IRWXO) != 0 && siteFile)
        return "can be read by others; allow only root and the operators' group (chmod 640)";
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) == 0)
        return std::nullopt;
    if (!siteFile)
        return "can be read by group or others; allow only its owner (chmod 600), or share it with the "
               "operators' group as the site's file in " +
               siteFolder + ", owned by root (chmod 640)";
    if (status.st_uid != 0)
        return "is shared with its group but not owned by root; give it to root (chown root)";
    if ((status.st_mode & (S_IWGRP | S_IXGRP)) != 0)
        return "can be changed by its group; let the group only read it (chmod 640)";
    return std::nullopt;
}
#endif
} // namespace

Settings::Settings()
    : m_siteFolder(ORVAN_SITE_SETTINGS_FOLDER) {}

Settings& Settings::instance() {
    static Settings settings;
    // Loaded on first use; a refused file is reported to every caller until it is fixed.
    static bool loaded = false;
    // loaded is set after the call, so a throw leaves it false and the next caller tries again.
    if (!loaded) {
        settings.loadFromEnvironment();
        loaded = true;
    }
    return settings;
}

void Settings::load(const std::string& path) {
    std::error_code ignored;
    // A folder can open as a stream on POSIX systems and then read as empty, so it is turned away
    // first.
    if (std::filesystem::is_directory(path, ignored))
        throw Error(Error::Configuration, "the settings file " + path + " is a folder; name the file itself");
    std::ifstream file(path);
    if (!file)
        throw Error(Error::Configuration, "cannot read the settings file " + path);

    std::map<std::string, std::string> values;
    std::string section;
    bool holdsSecrets = false;
    int lineNumber = 0;
    const auto refuse = [&](const std::string& what) {
        throw Error(Error::Configuration,
                    "the settings file " + path + ", line " + std::to_string(lineNumber) + ": " + what);
    };
    for (std::string line; std::getline(file, line);) {
        if (++lineNumber == 1 && line.starts_with("\xEF\xBB\xBF"))
            line.erase(0, 3); // the byte-order mark some Windows editors write
        line = trimmed(line);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[') {
            if (line.back() != ']')
                refuse("the section " + line + " lacks its closing ]");
            // The line has at least two characters here, since a lone [ fails the test for its
            // closing ]. "[ Server ]" becomes "server".
            section = lowerCase(trimmed(line.substr(1, line.size() - 2)));
            if (section.empty())
                refuse("a section without a name");
            continue;
        }
        // The first = splits the line, so a value may contain more of them; a ; or # inside a
        // value is kept too.
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            refuse("neither a [section] nor a key=value line");
        if (section.empty())
            refuse("a key=value line before any [section]");
        const std::string key = lowerCase(trimmed(line.substr(0, equals)));
        const std::string value = trimmed(line.substr(equals + 1));
        if (key.empty())
            refuse("a value without a key");
        if (isIntegerKey(section, key) && !parseInteger(value))
            refuse(key + " in [" + section + "] is not a whole number");
        // An empty password holds nothing to protect and does not bring on the permission check.
        holdsSecrets = holdsSecrets || (isSecretKey(key) && !value.empty());
        // A key repeated in its section takes the later value.
        values[section + "/" + key] = value;
    }

    if (holdsSecrets) {
#ifdef _WIN32
        // Windows has no site file shared with a group: the owner alone, by the file's access list.
        const std::string others = othersWhoMayRead(path);
        if (!others.empty())
            throw Error(Error::Configuration,
                        "the settings file " + path + " holds passwords and can be read by " + others +
                            "; allow only its owner (" + commandToMakePrivate(path) + ") and try again");
#else
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0)
            throw Error(Error::Configuration, "cannot read the permissions of the settings file " + path);
        if (const auto why = exposure(status, liesIn(path, m_siteFolder), m_siteFolder))
            throw Error(Error::Configuration,
                        "the settings file " + path + " holds passwords and " + *why + " and try again");
#endif
    }
    // Reached only once the checks above have passed. This replaces the earlier values whole,
    // those from set() included.
    m_values = std::move(values);
    m_path = path;
}

void Settings::loadFromEnvironment() {
    // A file named by the variable must load, with no falling back to the site file; a missing
    // site file is no error and leaves the settings as they are.
    const char* path = std::getenv("ORVAN_CONFIG");
    std::error_code ignored;
    if (path && *path)
        load(path);
    else if (std::filesystem::exists(siteFile(), ignored))
        load(siteFile());
}

std::optional<std::string> Settings::value(const std::string& section, const std::string& key) const {
    const std::string lowerSection = lowerCase(section);
    const std::string lowerKey = lowerCase(key);
    // A variable that is set but empty still wins and gives an empty string.
    if (const char* fromEnvironment = std::getenv(environmentName(lowerSection, lowerKey).c_str()))
        return std::string(fromEnvironment);
    const auto found = m_values.find(lowerSection + "/" + lowerKey);
    if (found == m_values.end())
        return std::nullopt;
    return found->second;
}

void Settings::set(const std::string& section, const std::string& key, const std::string& value) {
    // Held in memory only; an environment variable for the same key still wins in value().
    m_values[lowerCase(section) + "/" + lowerCase(key)] = value;
}

std::string readPasswordFile(const std::string& path) {
    std::ifstream file(path);
    if (!file)
        throw Error(Error::Configuration, "cannot read the password file " + path);
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && (status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        throw Error(Error::Configuration, "the password file " + path +
                                              " can be read by group or others; allow only its owner "
                                              "(chmod 600) and try again");
    std::string password;
    // Only the first line is the password. The \r of a Windows line end is cut, but spaces are
    // kept.
    std::getline(file, password);
    if (password.ends_with('\r'))
        password.pop_back();
    return password;
}

std::optional<long long> parseInteger(const std::string& text) {
    long long number = 0;
    // from_chars takes a leading minus but no plus or blanks, and reports overflow as an error.
    // "12x" stops at the x, short of the end, and is refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

// A missing setting gives nullopt, but text that is no whole number throws, so a typing error does
// not pass for an absent setting.
std::optional<long long> Settings::integer(const std::string& section, const std::string& key) const {
    const auto text = value(section, key);
    if (!text)
        return std::nullopt;
    const auto number = parseInteger(*text);
    if (!number)
        throw Error(Error::Configuration, lowerCase(key) + " in [" + lowerCase(section) +
                                              "] is not a whole number (" + *text + ")");
    return number;
}

std::optional<std::string> Settings::aliasPath(const std::string& alias) const {
    return value("aliases", alias);
}

} // namespace engine
