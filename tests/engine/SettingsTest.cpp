// The settings file: aliases, environment overrides, and refusal of a readable file with secrets.
#include "TestDatabase.h"

#include <engine/Error.h>
#include <engine/Settings.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

namespace engine::test {
namespace {

std::string writeSettings(const TestDatabase& database, const std::string& text, mode_t mode) {
    const std::string path = database.folder() + "/orvan.ini";
    std::ofstream(path) << text;
    chmod(path.c_str(), mode);
    return path;
}

TEST(SettingsTest, FileWithSecretsReadableByOthersIsRefused) {
    TestDatabase database;
    Settings settings;
    const std::string path =
        writeSettings(database, "[library]\nuser_name=ORVAN\npassword=Segredo123\n", 0644);
    try {
        settings.load(path);
        FAIL() << "a world-readable password file was accepted";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), Error::Configuration);
        EXPECT_NE(error.text().find("chmod 600"), std::string::npos);
        EXPECT_EQ(error.text().find("Segredo123"), std::string::npos) << "the secret is never shown";
    }
    chmod(path.c_str(), 0600);
    settings.load(path);
    EXPECT_EQ(settings.value("LIBRARY", "Password"), "Segredo123");
}

TEST(SettingsTest, FileWithoutSecretsMayBeReadable) {
    TestDatabase database;
    Settings settings;
    settings.load(writeSettings(
        database, "[aliases]\nORVAN=/data/orvan.db\n[server]\nclock_offset_seconds=60\n", 0644));
    EXPECT_EQ(settings.aliasPath("orvan"), "/data/orvan.db");
    EXPECT_EQ(settings.value("server", "clock_offset_seconds"), "60");
    EXPECT_EQ(settings.value("server", "busy_timeout_ms"), std::nullopt);
}

TEST(SettingsTest, EnvironmentOverridesTheFile) {
    TestDatabase database;
    Settings settings;
    settings.load(
        writeSettings(database, "[aliases]\nDEMO=/from/file.db\n[library]\nserver_name=DEMO\n", 0600));
    setenv("ORVAN_ALIAS_DEMO", "/from/environment.db", 1);
    setenv("ORVAN_SERVER_NAME", "OTHER", 1);
    EXPECT_EQ(settings.aliasPath("DEMO"), "/from/environment.db");
    EXPECT_EQ(settings.value("library", "server_name"), "OTHER");
    unsetenv("ORVAN_ALIAS_DEMO");
    unsetenv("ORVAN_SERVER_NAME");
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

} // namespace
} // namespace engine::test
