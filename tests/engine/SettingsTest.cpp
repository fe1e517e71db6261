// The settings file: aliases, environment overrides, and refusal of a readable file with secrets.
#include "../support/System.h"
#include "TestDatabase.h"

#include <engine/Error.h>
#include <engine/PrivateFile.h>
#include <engine/Settings.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace engine::test {
namespace {

enum class Readers { OwnerOnly, Everybody };

std::string writeSettings(const TestDatabase& database, const std::string& text, Readers readers) {
    const std::string path = database.folder() + "/orvan.ini";
    std::ofstream(path) << text;
    if (readers == Readers::OwnerOnly)
        test_system::makePrivate(path);
    else
        test_system::makeReadableByOthers(path);
    return path;
}

TEST(SettingsTest, FileWithSecretsReadableByOthersIsRefused) {
    TestDatabase database;
    Settings settings;
    const std::string path =
        writeSettings(database, "[library]\nuser_name=ORVAN\npassword=Segredo123\n", Readers::Everybody);
    try {
        settings.load(path);
        FAIL() << "a world-readable password file was accepted";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), Error::Configuration);
        EXPECT_NE(error.text().find(commandToMakePrivate(path)), std::string::npos) << error.what();
#if defined(_WIN32)
        EXPECT_NE(error.text().find("can be read by Everyone"), std::string::npos) << error.what();
#else
        EXPECT_NE(error.text().find("chmod 600"), std::string::npos);
#endif
        EXPECT_EQ(error.text().find("Segredo123"), std::string::npos) << "the secret is never shown";
    }
    test_system::makePrivate(path);
    settings.load(path);
    EXPECT_EQ(settings.value("LIBRARY", "Password"), "Segredo123");
}

TEST(SettingsTest, FileWithoutSecretsMayBeReadable) {
    TestDatabase database;
    Settings settings;
    settings.load(writeSettings(database,
                                "[aliases]\nORVAN=/data/orvan.db\n[server]\nclock_offset_seconds=60\n",
                                Readers::Everybody));
    EXPECT_EQ(settings.aliasPath("orvan"), "/data/orvan.db");
    EXPECT_EQ(settings.value("server", "clock_offset_seconds"), "60");
    EXPECT_EQ(settings.value("server", "busy_timeout_ms"), std::nullopt);
}

TEST(SettingsTest, EnvironmentOverridesTheFile) {
    TestDatabase database;
    Settings settings;
    settings.load(writeSettings(database, "[aliases]\nDEMO=/from/file.db\n[library]\nserver_name=DEMO\n",
                                Readers::OwnerOnly));
    test_system::setEnvironment("ORVAN_ALIAS_DEMO", "/from/environment.db");
    test_system::setEnvironment("ORVAN_SERVER_NAME", "OTHER");
    EXPECT_EQ(settings.aliasPath("DEMO"), "/from/environment.db");
    EXPECT_EQ(settings.value("library", "server_name"), "OTHER");
    test_system::unsetEnvironment("ORVAN_ALIAS_DEMO");
    test_system::unsetEnvironment("ORVAN_SERVER_NAME");
    EXPECT_EQ(settings.aliasPath("DEMO"), "/from/file.db");
}

TEST(SettingsTest, AliasOpensItsDatabase) {
    TestDatabase database("CREATE TABLE T (N NUMBER); INSERT INTO T VALUES (7);");
    Settings::instance().set("aliases", "TESTE_ALIAS", database.path());
    Connection connection = Connection::open("teste_alias", "u", "p");
    EXPECT_EQ(rowsText(connection.fetchAll("SELECT N FROM T")), "7");
}

TEST(SettingsTest, MissingFileIsAClearError) {
    Settings settings;
    try {
        settings.load("/nonexistent/orvan.ini");
        FAIL();
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), Error::Configuration);
        EXPECT_NE(error.text().find("/nonexistent/orvan.ini"), std::string::npos);
    }
}

struct SettingsCase {
    const char* name;
    const char* text;
    const char* refusal; // a part of the error, nullptr when the file loads
};

// clang-format off
const std::vector<SettingsCase> settingsCases = {
    {"ByteOrderMark", "\xEF\xBB\xBF[aliases]\nORVAN=/data/orvan.db\n", nullptr},
    {"UnclosedSection", "[aliases\nORVAN=/data/orvan.db\n", "line 1: the section [aliases lacks its closing ]"},
    {"UnknownLine", "[aliases]\nORVAN /data/orvan.db\n", "line 2: neither a [section] nor a key=value line"},
    {"KeyBeforeAnySection", "ORVAN=/data/orvan.db\n", "line 1: a key=value line before any [section]"},
    {"ClockOffsetNotANumber", "[aliases]\nORVAN=/data/orvan.db\n[server]\nclock_offset_seconds=1h\n",
     "line 4: clock_offset_seconds in [server] is not a whole number"},
    {"EmptyBusyTimeout", "[server]\nbusy_timeout_ms=\n", "line 2: busy_timeout_ms in [server]"},
};
// clang-format on

class SettingsFileTest : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsFileTest, LoadsOrNamesFileLineAndFault) {
    TestDatabase database;
    const std::string path = writeSettings(database, GetParam().text, Readers::Everybody);
    Settings settings;
    try {
        settings.load(path);
        EXPECT_EQ(GetParam().refusal, nullptr) << "loaded";
        EXPECT_EQ(settings.aliasPath("ORVAN"), "/data/orvan.db");
    } catch (const Error& error) {
        ASSERT_NE(GetParam().refusal, nullptr) << error.what();
        EXPECT_EQ(error.code(), Error::Configuration);
        EXPECT_NE(error.text().find(path + ", " + GetParam().refusal), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Files, SettingsFileTest, ::testing::ValuesIn(settingsCases), caseName<SettingsCase>);

TEST(SettingsTest, FolderIsNotASettingsFile) {
    TestDatabase database;
    try {
        Settings().load(database.folder());
        FAIL();
    } catch (const Error& error) {
        EXPECT_NE(error.text().find(database.folder() + " is a folder"), std::string::npos) << error.what();
    }
}

TEST(SettingsTest, BadNumberFromTheEnvironmentStopsTheConnection) {
    TestDatabase database;
    test_system::setEnvironment("ORVAN_CLOCK_OFFSET_SECONDS", "ten");
    try {
        database.open();
        ADD_FAILURE() << "a clock offset of \"ten\" was ignored";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), Error::Configuration);
        EXPECT_NE(error.text().find("clock_offset_seconds"), std::string::npos);
    }
    test_system::unsetEnvironment("ORVAN_CLOCK_OFFSET_SECONDS");
}

// An alias that names a file which is no database: refused with its path, the file left as it was.
TEST(SettingsTest, FileThatIsNoDatabaseIsRefusedUntouched) {
    TestDatabase database;
    for (const std::string& content : {std::string(), std::string("apenas texto\n")}) {
        const std::string path = database.folder() + "/outro.db";
        std::ofstream(path, std::ios::trunc | std::ios::binary)
            << content; // the bytes as they stand, on Windows too
        try {
            Connection::open(path, "u", "p");
            ADD_FAILURE() << "opened a file of " << content.size() << " bytes";
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), Error::UnresolvedAlias);
            EXPECT_NE(error.text().find(path), std::string::npos) << error.what();
        }
        std::ifstream file(path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), content);
        EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    }
}

} // namespace
} // namespace engine::test
