#pragma once

#include "CommandLine.h"

#include <engine/Connection.h>

#include <ostream>
#include <string>
#include <vector>

namespace orvan_sql {

// One run of the client: the login from the command line or the settings, then the statements in
// order on one session, each committed as it completes. The first error ends the run.
class SqlClient {
public:
    explicit SqlClient(const CommandLine& options);

    void connect();
    void run(const std::string& statement, std::ostream& out) const;
    void printSummary(std::ostream& out) const;

private:
    engine::Params params() const;

    const CommandLine& m_options;
    engine::Connection m_connection;
};

// A bound value typed from its text: whole and decimal numbers as numbers, ISO dates as dates.
engine::Value typedValue(const std::string& text);

} // namespace orvan_sql
