#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The input of a fuzz target as its parts: a selector from the first byte, then fields split at the
// first newline, so that a seed stays a text a person can read and write.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : m_selector(size ? data[0] : 0)
        , m_rest(size ? reinterpret_cast<const char*>(data) + 1 : "", size ? size - 1 : 0) {}

    // Counted from '0', so that a seed's first character reads as its choice: '0', '1', ...
    unsigned selector(unsigned choices) const {
        return static_cast<std::uint8_t>(m_selector - '0') % choices;
    }
    const std::string& rest() const { return m_rest; }
    std::string first() const { return m_rest.substr(0, m_rest.find('\n')); }
    std::string second() const {
        const auto newline = m_rest.find('\n');
        return newline == std::string::npos ? std::string() : m_rest.substr(newline + 1);
    }

private:
    std::uint8_t m_selector;
    std::string m_rest;
};

// A database of the fuzz run's own, in a temporary folder: the engine refuses a file without tables.
std::string scratchDatabase();
