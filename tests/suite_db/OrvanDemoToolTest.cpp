/*
 * Runs the orvan-demo program as a separate process and checks what it leaves behind: the settings
 * file, the database named in it, the permissions of both, and the exit code when either is
 * already there or has gone missing. Each test borrows only the temporary folder of a TestDatabase
 * and never calls standard(), so the database is the tool's own work. To log in, the tests read
 * the generated secrets back with readIni and register the database under an alias.
 */
#include "TestDatabase.h"

#include "engine/Error.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The tool is built beside the test executables; run with the usual umask, under which a file is made
// readable by everybody unless its maker says otherwise.
int runTool(const std::string& arguments) {
    // /proc/self/exe links to the running executable, so the tool is found whatever the working
    // directory is.
    const fs::path tool = fs::canonical("/proc/self/exe").parent_path() / "orvan-demo";
    const int status =
        std::system(("umask 022; " + tool.string() + " " + arguments + " >/dev/null 2>&1").c_str());
    // -1 lies outside the range of exit codes and stands for a process that did not end normally,
    // for instance one killed by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The mask drops the file type bits: a regular file's 0100600 becomes 0600.
unsigned permissions(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

// Flattens the file to "section/key" entries: "ORVAN=/tmp/orvan.db" under "[aliases]" becomes
// "aliases/ORVAN". Only the first '=' splits a line, so a value may contain more of them, and
// blanks are kept as they are.
std::map<std::string, std::string> readIni(const fs::path& path) {
    std::map<std::string, std::string> values;
    std::ifstream file(path);
    std::string line, section;
    while (std::getline(file, line)) {
        if (line.size() > 2 && line.front() == '[')
            section = line.substr(1, line.size() - 2);
        else if (const auto equals = line.find('='); equals != std::string::npos)
            values[section + "/" + line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

TEST(OrvanDemoTool, CreatesPrivateSettingsAndADatabaseTheyOpen) {
    TestDatabase scratch;
    // The folder "var" does not exist yet, so the tool has to create it.
    const fs::path config = scratch.folder() / "var" / "orvan.ini";
    ASSERT_EQ(runTool("--config " + config.string() + " --create-if-absent --seed 3"), 0);

    EXPECT_EQ(permissions(config), 0600u) << "the settings hold secrets";
    const auto ini = readIni(config);
    EXPECT_EQ(ini.at("aliases/ORVAN"), (config.parent_path() / "orvan.db").string());
    EXPECT_EQ(permissions(ini.at("aliases/ORVAN")), 0600u) << "the database holds the logins' hashes";
    EXPECT_EQ(ini.at("library/server_name"), "ORVAN");
    EXPECT_TRUE(std::regex_match(ini.at("library/role_password"), std::regex("[A-Z0-9]{29}")));
    EXPECT_GE(ini.at("library/password").size(), 16u);

    engine::Settings::instance().set("aliases", "DEMO_TOOL", ini.at("aliases/ORVAN"));
    const engine::Connection connection =
        engine::Connection::open("DEMO_TOOL", ini.at("library/user_name"), ini.at("library/password"));
    EXPECT_NO_THROW(
        connection.execute("SET ROLE ORVAN_USER IDENTIFIED BY " + ini.at("library/role_password")));

    ASSERT_EQ(runTool("--config " + config.string() + " --create-if-absent"), 0) << "what exists is kept";
    // Equal maps show that the second run, which was given no seed, generated no new secrets.
    EXPECT_EQ(readIni(config), ini);
    EXPECT_NE(runTool("--config " + config.string()), 0)
        << "without --create-if-absent nothing is overwritten";
}

TEST(OrvanDemoTool, RefusesADatabaseWhoseSettingsAreLost) {
    TestDatabase scratch;
    const fs::path config = scratch.folder() / "orvan.ini";
    ASSERT_EQ(runTool("--config " + config.string() + " --create-if-absent"), 0);
    // Only the settings go. The database stays with its hashes, from which the passwords cannot be
    // recovered.
    fs::remove(config);
    EXPECT_NE(runTool("--config " + config.string() + " --create-if-absent"), 0);
    EXPECT_FALSE(fs::exists(config)) << "no new secrets for a database that keeps the old ones";
}

TEST(OrvanDemoTool, RecreatesAMissingDatabaseFromItsSettings) {
    TestDatabase scratch;
    const fs::path config = scratch.folder() / "orvan.ini";
    const fs::path db = scratch.folder() / "other" / "demo.db";
    ASSERT_EQ(
        runTool("--config " + config.string() + " --create-if-absent --db " + db.string() + " --scale 1,2"),
        0);
    // The side files go with the database, so that nothing of the old one is left to be picked up.
    // Removing a file that is absent is not an error.
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(db.string() + suffix);
    // Neither --db nor --scale is repeated, so the path of the database has to come from the
    // settings.
    ASSERT_EQ(runTool("--config " + config.string() + " --create-if-absent"), 0);
    EXPECT_EQ(permissions(db), 0600u) << "the database holds the logins' hashes";
    const auto ini = readIni(config);
    // Settings are shared by the whole process, hence an alias different from the one in the first
    // test.
    engine::Settings::instance().set("aliases", "DEMO_TOOL_AGAIN", db.string());
    EXPECT_NO_THROW(
        engine::Connection::open("DEMO_TOOL_AGAIN", ini.at("library/user_name"), ini.at("library/password")));
}

} // namespace
