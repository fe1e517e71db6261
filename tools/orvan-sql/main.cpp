/*
 * Runs the tool from arguments to exit status: parse, answer help or version, connect, print the
 * summary if asked, then run the statements in order. Status 2 means a bad command line and 1 a
 * failure while connecting or running.
 */
#include "CommandLine.h"
#include "SqlClient.h"
#include "StatementReader.h"

#include <engine/Error.h>
#include <orvan/version.h>

#ifdef ORVAN_SQL_WITH_SUITE_DB
#include <suite_db/SuiteDb.h>
#endif

#include <iostream>
#include <stdexcept>

int main(int argc, char** argv) {
    using namespace orvan_sql;
    CommandLine options;
    try {
        options = parseCommandLine(argc, argv);
    } catch (const std::invalid_argument& error) {
        std::cerr << "orvan-sql: " << error.what() << "\n\n" << usage();
        return 2;
    }
    if (options.help) {
        std::cout << usage();
        return 0;
    }
    if (options.version) {
        std::cout << "orvan-sql " ORVAN_VERSION_STRING "\n";
        return 0;
    }
#ifdef ORVAN_SQL_WITH_SUITE_DB
    suite_db::install();
#endif
    try {
        SqlClient client(options);
        client.connect();
        if (options.summary)
            client.printSummary(std::cout);
        // Standard input is read to its end before the first statement runs. With --summary and no
        // -e it is not read at all.
        const auto statements =
            options.statements.empty() && !options.summary ? readStatements(std::cin) : options.statements;
        for (const auto& statement : statements)
            client.run(statement, std::cout);
    } catch (const engine::Error& error) {
        // Flushing first keeps earlier results ahead of the error when both streams share a
        // terminal.
        std::cout.flush();
        std::cerr << error.what() << "\n";
        return 1;
    } catch (const std::exception& error) {
        std::cout.flush();
        std::cerr << "orvan-sql: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
