#include "../support/System.h"
#include "TestDatabase.h"

#include "engine/Error.h"
#include "engine/PrivateFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The tool is built beside the test executables.
int runTool(const std::string& arguments) {
    return test_system::runQuietly((fs::path(test_system::programFolder()) / "orvan-demo").string(),
                                   arguments);
}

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
    const fs::path config = scratch.folder() / "var" / "orvan.ini";
    ASSERT_EQ(runTool("--config " + config.string() + " --create-if-absent --seed 3"), 0);

    EXPECT_EQ(engine::othersWhoMayRead(config.string()), "") << "the settings hold secrets";
#if !defined(_WIN32)
    EXPECT_EQ(fs::status(config).permissions(), fs::perms::owner_read | fs::perms::owner_write);
#endif
    const auto ini = readIni(config);
    EXPECT_EQ(ini.at("aliases/ORVAN"), (config.parent_path() / "orvan.db").string());
    EXPECT_EQ(ini.at("library/server_name"), "ORVAN");
    EXPECT_TRUE(std::regex_match(ini.at("library/role_password"), std::regex("[A-Z0-9]{29}")));
    EXPECT_GE(ini.at("library/password").size(), 16u);

    engine::Settings::instance().set("aliases", "DEMO_TOOL", ini.at("aliases/ORVAN"));
    const engine::Connection connection =
        engine::Connection::open("DEMO_TOOL", ini.at("library/user_name"), ini.at("library/password"));
    EXPECT_NO_THROW(
        connection.execute("SET ROLE ORVAN_USER IDENTIFIED BY " + ini.at("library/role_password")));

    ASSERT_EQ(runTool("--config " + config.string() + " --create-if-absent"), 0) << "what exists is kept";
    EXPECT_EQ(readIni(config), ini);
    EXPECT_NE(runTool("--config " + config.string()), 0)
        << "without --create-if-absent nothing is overwritten";
}

TEST(OrvanDemoTool, RefusesADatabaseWhoseSettingsAreLost) {
    TestDatabase scratch;
    const fs::path config = scratch.folder() / "orvan.ini";
    ASSERT_EQ(runTool("--config " + config.string() + " --create-if-absent"), 0);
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
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(db.string() + suffix);
    ASSERT_EQ(runTool("--config " + config.string() + " --create-if-absent"), 0);
    const auto ini = readIni(config);
    engine::Settings::instance().set("aliases", "DEMO_TOOL_AGAIN", db.string());
    EXPECT_NO_THROW(
        engine::Connection::open("DEMO_TOOL_AGAIN", ini.at("library/user_name"), ini.at("library/password")));
}

} // namespace
