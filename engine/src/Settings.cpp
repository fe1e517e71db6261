/*
 * Keeps settings in one flat map under lower-case "section/key" names, filled from an INI-style
 * file or by set(). Lookups ask the environment first and the map second, so a variable beats both
 * sources. The shared instance reads the file named by ORVAN_CONFIG on first use.
 */
#include "engine/Settings.h"

#include "engine/Error.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>

namespace engine {

namespace {
// The lambda takes unsigned char because std::tolower is undefined for negative char values other
// than EOF.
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
    // Expects the section in lower case. Alias "sales-db" gives ORVAN_ALIAS_SALES_DB; outside
    // aliases the section is left out, so equal keys in two sections share one variable.
    std::string name = section == "aliases" ? "ORVAN_ALIAS_" : "ORVAN_";
    for (const char c : upperCase(key))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// Matches any part of a key already in lower case, so "db_password" counts too.
bool isSecretKey(const std::string& key) {
    return key.find("password") != std::string::npos || key.find("secret") != std::string::npos;
}
} // namespace

Settings& Settings::instance() {
    static Settings settings;
    // Loaded on first use; a refused file is reported to every caller until it is fixed.
    static bool loaded = false;
    if (!loaded) {
        settings.loadFromEnvironment();
        // Set only after loading succeeds: an exception leaves it false, and the next call tries
        // again.
        loaded = true;
    }
    return settings;
}

void Settings::load(const std::string& path) {
    std::ifstream file(path);
    if (!file)
        throw Error(Error::Configuration, "cannot read the settings file " + path);

    // Collected apart from m_values, so a refused file leaves the earlier settings untouched.
    std::map<std::string, std::string> values;
    std::string section;
    bool holdsSecrets = false;
    for (std::string line; std::getline(file, line);) {
        line = trimmed(line);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            section = lowerCase(trimmed(line.substr(1, line.size() - 2)));
            continue;
        }
        // Splits at the first equals sign: "a=b=c" gives key "a" and value "b=c". Lines without
        // one are skipped.
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = lowerCase(trimmed(line.substr(0, equals)));
        const std::string value = trimmed(line.substr(equals + 1));
        holdsSecrets = holdsSecrets || (isSecretKey(key) && !value.empty());
        // A repeated key keeps its last value; keys above the first section header are stored with
        // an empty section name.
        values[section + "/" + key] = value;
    }

    struct stat status {};
    // Any permission bit for group or others is enough to refuse: 0640 fails, 0600 passes. Files
    // whose secret keys are all empty are not checked.
    if (holdsSecrets && ::stat(path.c_str(), &status) == 0 && (status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        throw Error(Error::Configuration, "the settings file " + path +
                                              " holds passwords and can be read by group or others; "
                                              "allow only its owner (chmod 600) and try again");
    m_values = std::move(values);
    m_path = path;
}

void Settings::loadFromEnvironment() {
    const char* path = std::getenv("ORVAN_CONFIG");
    // An unset or empty variable is no error; the map simply stays as it is.
    if (path && *path)
        load(path);
}

std::optional<std::string> Settings::value(const std::string& section, const std::string& key) const {
    const std::string lowerSection = lowerCase(section);
    const std::string lowerKey = lowerCase(key);
    // A variable that is set but empty still wins, giving an empty string rather than nullopt.
    if (const char* fromEnvironment = std::getenv(environmentName(lowerSection, lowerKey).c_str()))
        return std::string(fromEnvironment);
    const auto found = m_values.find(lowerSection + "/" + lowerKey);
    if (found == m_values.end())
        return std::nullopt;
    return found->second;
}

void Settings::set(const std::string& section, const std::string& key, const std::string& value) {
    m_values[lowerCase(section) + "/" + lowerCase(key)] = value;
}

std::optional<std::string> Settings::aliasPath(const std::string& alias) const {
    return value("aliases", alias);
}

} // namespace engine
