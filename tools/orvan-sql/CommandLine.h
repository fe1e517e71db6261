#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvan_sql {

enum class OutputFormat { Table, Csv };

// What the operator asked for on the command line.
struct CommandLine {
    std::optional<std::string> config;
    std::optional<std::string> alias;
    std::optional<std::string> user;
    std::optional<std::string> passwordFile;
    std::vector<std::string> statements;                    // -e, in order; none: read standard input
    std::vector<std::pair<std::string, std::string>> binds; // --bind name=value
    OutputFormat format = OutputFormat::Table;
    bool summary = false;
    bool help = false;
    bool version = false;
};

// Throws std::invalid_argument with a message for the operator.
CommandLine parseCommandLine(int argc, char** argv);

const char* usage();

} // namespace orvan_sql
