// orvan-demo: creates the demo database of the stand-in server and the settings file that opens it.
//
//   orvan-demo --config FILE [--create-if-absent] [--scale ORDERS_PER_DAY,LINES_PER_LOT] [--db PATH] [--seed
//   N]
//   orvan-demo --help | --version
//
// Without --create-if-absent both the settings file and the database must be new; with it, what
// exists is kept and only what is missing is made. The secrets are drawn once, when the settings
// file is written, and live only there (the database keeps salted hashes of them).

#include "suite_db/SuiteDb.h"

#include "engine/Error.h"
#include "engine/PrivateFile.h"
#include "engine/Settings.h"

#include <orvan/version.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

// What the command line asks for. db stays unset unless --db is given, so that run() can tell an
// explicit path from one it has to work out itself. The options fill only the seed and the scale
// in demo; run() adds the logins later, either read from the settings file or newly drawn.
struct Arguments {
    fs::path config;
    std::optional<fs::path> db;
    bool createIfAbsent = false;
    suite_db::DemoOptions demo;
};

const char* const usageLine =
    "usage: orvan-demo --config FILE [--create-if-absent] [--scale ORDERS_PER_DAY,LINES_PER_LOT] [--db PATH]"
    " [--seed N]\n";

const char* const help =
    "Creates a demo database of the embedded stand-in server, with its logins, and the settings file\n"
    "that opens it. The passwords are drawn at random and written only to the settings file; the\n"
    "database keeps salted hashes of them. Both files are readable by their owner alone.\n"
    "\n"
    "  --config FILE            the settings file to write (it must not exist, but see below)\n"
    "  --db PATH                the database (default: orvan.db beside the settings file)\n"
    "  --create-if-absent       keep what exists and make only what is missing: a missing database\n"
    "                           is made again with the logins of the existing settings file\n"
    "  --scale ORDERS,LINES     purchase orders per slaughter day and price lines per lot\n"
    "  --seed N                 the seed of the demo data, for the same data every time\n"
    "  -h, --help               this text\n"
    "  --version                the version of orvan-demo\n";

// A wrong command line ends here with status 2, while failures that reach main() as exceptions end
// with 1. Because it never returns, positiveNumber() may end on a call to it without a return
// value.
[[noreturn]] void usage(const std::string& problem) {
    std::cerr << "orvan-demo: " << problem << "\n" << usageLine;
    std::exit(2);
}

// std::stoi stops at the first character that is no digit, so the length it used is compared with
// the whole text: "12x" uses 2 of 3 characters and is refused. Zero passes, a negative number does
// not. Text without digits and numbers too large for an int throw, and end in the same message.
int positiveNumber(const std::string& text, const std::string& what) {
    try {
        size_t used = 0;
        const int value = std::stoi(text, &used);
        if (used == text.size() && value >= 0)
            return value;
    } catch (const std::exception&) {
    }
    usage(what + " must be a whole number, not '" + text + "'");
}

Arguments parse(int argc, char** argv) {
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Moves i on to the value it returns, so the loop does not read that value as an option
        // afterwards.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc)
                usage(option + " needs a value");
            return argv[++i];
        };
        if (option == "-h" || option == "--help") {
            std::cout << usageLine << help;
            std::exit(0);
        } else if (option == "--version") {
            std::cout << "orvan-demo " ORVAN_VERSION_STRING "\n";
            std::exit(0);
        } else if (option == "--config") {
            arguments.config = next();
        } else if (option == "--db") {
            arguments.db = next();
        } else if (option == "--create-if-absent") {
            arguments.createIfAbsent = true;
        } else if (option == "--seed") {
            arguments.demo.seed = static_cast<unsigned>(positiveNumber(next(), "the seed"));
        } else if (option == "--scale") {
            const std::string scale = next();
            // "40,3" gives 40 orders and 3 lines. Only the first comma splits, so "40,3,1" leaves
            // "3,1" for the lines, which positiveNumber() refuses.
            const auto comma = scale.find(',');
            if (comma == std::string::npos)
                usage("--scale takes ORDERS_PER_DAY,LINES_PER_LOT");
            arguments.demo.ordersPerDay = positiveNumber(scale.substr(0, comma), "orders per day");
            arguments.demo.linesPerLot = positiveNumber(scale.substr(comma + 1), "lines per lot");
        } else {
            usage("unknown option " + option);
        }
    }
    if (arguments.config.empty())
        usage("--config is required");
    return arguments;
}

// Draws each character independently and with equal chance. Both bounds of the distribution are
// inclusive, hence the size less one; the alphabet must not be empty, or that subtraction would
// wrap round.
std::string randomText(size_t length, const std::string& alphabet) {
    std::random_device device; // the system's entropy source
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::string text;
    for (size_t i = 0; i < length; ++i)
        text += alphabet[pick(device)];
    return text;
}

// SQLite may leave a write-ahead log and a shared-memory file beside the database, and a stale log
// must not meet a new database of the same name. Removing a file that does not exist is no error,
// so this works however far the creation got.
void removeDatabase(const fs::path& db) {
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(db.string() + suffix);
}

// A half-made database would be kept by the next run as if it were complete.
void createDemo(const fs::path& db, const suite_db::DemoOptions& demo) {
    try {
        suite_db::createDemo(db.string(), demo);
    } catch (...) {
        removeDatabase(db);
        throw;
    }
}

// The section and key names are the ones run() reads back through aliasPath() and setting() when
// it makes a missing database again; change them together.
std::string settingsText(const fs::path& db, const suite_db::DemoOptions& demo) {
    return "[aliases]\nORVAN=" + db.string() +
           "\n\n[library]\nserver_name=ORVAN\nuser_name=" + demo.userName + "\npassword=" + demo.password +
           "\nrole_password=" + demo.rolePassword + "\n";
}

// A missing key and an empty one are refused alike, before any database is made with an incomplete
// login.
std::string setting(const engine::Settings& settings, const std::string& key) {
    const auto value = settings.value("library", key);
    if (!value || value->empty())
        throw engine::Error(engine::Error::Configuration, "the settings file has no [library] " + key);
    return *value;
}

// Takes the arguments by value because it completes their logins. An existing settings file
// decides the logins and, unless --db is given, the place of the database; without one, both files
// are made new.
int run(Arguments arguments) {
    const fs::path config = fs::absolute(arguments.config);
    if (fs::exists(config)) {
        if (!arguments.createIfAbsent)
            throw engine::Error(engine::Error::Configuration, config.string() + " exists already");
        engine::Settings& settings = engine::Settings::instance();
        settings.load(config.string());
        const auto alias = settings.aliasPath("ORVAN");
        // An explicit --db goes before the alias in the file. With neither, the path is empty and
        // is refused below.
        const fs::path db = arguments.db ? fs::absolute(*arguments.db) : fs::path(alias.value_or(""));
        if (db.empty())
            throw engine::Error(engine::Error::Configuration, "the settings file has no [aliases] ORVAN");
        // With both files present nothing is touched and the run succeeds, so the same command can
        // be repeated.
        if (fs::exists(db)) {
            std::cout << "orvan-demo: keeping " << config.string() << " and " << db.string() << "\n";
            return 0;
        }
        // The new database must accept the passwords the settings file already holds, so they are
        // read rather than drawn.
        arguments.demo.userName = setting(settings, "user_name");
        arguments.demo.password = setting(settings, "password");
        arguments.demo.rolePassword = setting(settings, "role_password");
        createDemo(db, arguments.demo);
        std::cout << "orvan-demo: created " << db.string() << "\n";
        return 0;
    }

    const fs::path db = arguments.db ? fs::absolute(*arguments.db) : config.parent_path() / "orvan.db";
    // This holds with --create-if-absent too: the database keeps only hashes, so its passwords
    // cannot be recovered to write a settings file for it.
    if (fs::exists(db))
        throw engine::Error(engine::Error::Configuration,
                            db.string() +
                                " exists but its settings file does not: remove the database to start anew");
    fs::create_directories(config.parent_path());
    fs::create_directories(db.parent_path());
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const std::string digits = "0123456789";
    // 24 characters out of 62 give about 143 bits, 29 out of 36 about 150.
    arguments.demo.password = randomText(24, letters + "abcdefghijklmnopqrstuvwxyz" + digits);
    arguments.demo.rolePassword = randomText(29, letters + digits);
    // The database comes first, so a failure in making it leaves no settings file pointing at
    // nothing.
    createDemo(db, arguments.demo);
    try {
        // Readable by its owner alone from the first moment, and never over an existing file.
        engine::createPrivateFile(config.string(), settingsText(db, arguments.demo));
    } catch (...) {
        // Without the settings file the drawn passwords are lost and nobody could log in. Left in
        // place, the database would also make the next run stop at the check above.
        removeDatabase(db);
        throw;
    }
    std::cout << "orvan-demo: created " << config.string() << " and " << db.string() << "\n";
    return 0;
}

} // namespace

// The mask is set before anything is created, since a file takes its mode at creation: it turns
// 0666 into 0600 and, for new folders, 0777 into 0700.
int main(int argc, char** argv) {
    // The database keeps the logins' password hashes and the settings their passwords: whatever the
    // caller's umask, nobody but the owner reads what this program makes.
#ifndef _WIN32
    ::umask(S_IRWXG | S_IRWXO);
#endif
    try {
        return run(parse(argc, argv));
    } catch (const std::exception& error) {
        std::cerr << "orvan-demo: " << error.what() << "\n";
        return 1;
    }
}
