/*
 * Turns the argument vector into a CommandLine in one pass from left to right and supplies the
 * help text. An option that needs a value fetches it through a shared helper, which accepts both
 * "--name=value" and "--name value". Bad input leaves the parser as std::invalid_argument, so a
 * caller gets either a complete set of options or none. Nothing is opened or looked up here; an
 * optional left empty tells the client to fall back to the settings.
 */
#include "CommandLine.h"

#include <engine/Settings.h>

#include <stdexcept>

namespace orvan_sql {

const char* usage() {
    return "usage: orvan-sql [options] [-e SQL]...\n"
           "Runs Oracle-dialect SQL on the stand-in database; without -e the statements come from standard\n"
           "input, each ended by a line holding only \"/\" or, for a plain statement, by \";\" at the end of "
           "a line.\n"
           "\n"
           "  --config FILE       settings file (default: $ORVAN_CONFIG, else "
           "/etc/orvan-liberacao/orvan.ini)\n"
           "  --alias NAME        database alias (default: [library] server_name)\n"
           "  --user NAME         login (default: [library] user_name, env ORVAN_USER_NAME)\n"
           "  --password-file FILE\n"
           "                      the password, on the file's first line (default: [library] password,\n"
           "                      env ORVAN_PASSWORD); never on the command line, where ps shows it\n"
           "  -e, --execute SQL   a statement to run; may be repeated\n"
           "  --bind NAME=VALUE   a parameter value (numbers and YYYY-MM-DD[ HH:MM:SS] dates are typed); "
           "repeatable\n"
           "  --csv               comma-separated output instead of an aligned table\n"
           "  --summary           the number of rows of every table\n"
           "  -h, --help          this text\n"
           "  --version           the version of orvan-sql\n"
           "\n"
           "Errors are printed as \"ORA-nnnnn: text\" and end the run with exit status 1.\n";
}

CommandLine parseCommandLine(int argc, char** argv) {
    CommandLine options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Moves i on when the value is the next word, so the loop does not read that word as an
        // option. Call it at most once per option: a second call would swallow another word.
        auto value = [&]() -> std::string {
            // Splits at the first "=", so "--bind=ID=5" yields "ID=5".
            const auto equals = argument.find('=');
            if (argument.starts_with("--") && equals != std::string::npos)
                return argument.substr(equals + 1);
            if (i + 1 >= argc)
                throw std::invalid_argument("option " + argument + " needs a value");
            return argv[++i];
        };
        // A short option is compared whole: "-e=x" matches no branch and is rejected.
        const std::string name =
            argument.starts_with("--") ? argument.substr(0, argument.find('=')) : argument;
        if (name == "--config")
            options.config = value();
        else if (name == "--alias")
            options.alias = value();
        else if (name == "--user")
            options.user = value();
        else if (name == "--password-file")
            options.passwordFile = value();
        else if (name == "--password")
            throw std::invalid_argument(engine::PasswordOnCommandLine);
        else if (name == "-e" || name == "--execute")
            options.statements.push_back(value());
        else if (name == "--bind") {
            // The value may itself contain "=": "A=B=C" binds A to "B=C". An empty value, as in
            // "A=", is accepted, but an empty name is not.
            const std::string bind = value();
            const auto equals = bind.find('=');
            if (equals == std::string::npos || equals == 0)
                throw std::invalid_argument("--bind takes NAME=VALUE, not " + bind);
            options.binds.emplace_back(bind.substr(0, equals), bind.substr(equals + 1));
        } else if (name == "--csv")
            options.format = OutputFormat::Csv;
        else if (name == "--summary")
            options.summary = true;
        else if (name == "-h" || name == "--help")
            options.help = true;
        else if (name == "--version")
            options.version = true;
        else
            throw std::invalid_argument("unknown option " + argument);
    }
    // A repeated single-valued option keeps its last value, while statements and binds accumulate
    // in order.
    return options;
}

} // namespace orvan_sql
