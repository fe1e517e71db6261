// The settings file: aliases, environment overrides, and refusal of a readable file with secrets.
#include "../support/System.h"
#include "TestDatabase.h"

#include <engine/Error.h>
#include <engine/PrivateFile.h>
#include <engine/Settings.h>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace engine::test {
namespace {

// Lets each test say who can read its file, since the load result depends on that as well as on
// the text.
enum class Readers { OwnerOnly, Everybody };

// Writes orvan.ini in the database's folder and returns its path. The temporary stream closes at
// the end of its statement, so the text is on disk before the permissions change. The name is
// fixed, so a second call for the same database replaces the first file.
std::string writeSettings(const TestDatabase& database, const std::string& text, Readers readers) {
    const std::string path = database.folder() + "/orvan.ini";
    std::ofstream(path) << text;
    // The permissions are set in both cases, so the outcome does not hang on the umask of whoever
    // runs the tests.
    if (readers == Readers::OwnerOnly)
        test_system::makePrivate(path);
    else
        test_system::makeReadableByOthers(path);
    return path;
}

// Loads one file twice, changing only its permissions in between, so the refusal can come from
// nothing but who may read it.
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
        // The error must carry the very command that mends this file, path included, so that an
        // administrator can copy it.
        EXPECT_NE(error.text().find(commandToMakePrivate(path)), std::string::npos) << error.what();
#if defined(_WIN32)
        EXPECT_NE(error.text().find("can be read by Everyone"), std::string::npos) << error.what();
#else
        EXPECT_NE(error.text().find("chmod 600"), std::string::npos);
#endif
        EXPECT_EQ(error.text().find("Segredo123"), std::string::npos) << "the secret is never shown";
    }
    // The same Settings object is used again: a refused load must not keep a later one from
    // succeeding.
    test_system::makePrivate(path);
    settings.load(path);
    // The file says library and password; asking in another case shows that section and key are
    // matched without regard to case.
    EXPECT_EQ(settings.value("LIBRARY", "Password"), "Segredo123");
}

#ifndef _WIN32
// Who may read a file that holds the passwords: its owner alone, or, for the site's file, root and the
// operators' group that only reads it. Each case below is a file an administrator may well leave.
enum class Owner { Self, Root, NotRoot };
// BelowSite marks the edge of the exception: a root-owned 0640 file loads from the site's folder
// itself but is refused one folder further down.
enum class Folder { Private, Site, BelowSite }; // anywhere, the site's settings folder, a folder in it

// One file's place, owner and mode with the expected outcome. The name becomes part of the test's
// name, so it must be unique and made of letters, digits and underscores.
struct AccessCase {
    const char* name;
    Folder folder;
    Owner owner;
    mode_t mode;
    const char* refusal; // what follows "holds passwords and", nullptr when the file loads
};

// The refusal wherever the site's exception does not apply, even for a file owned by root.
const char* const privateOnly = "can be read by group or others; allow only its owner (chmod 600)";

// clang-format off
const std::vector<AccessCase> accessCases = {
    {"Private0600", Folder::Private, Owner::Self, 0600, nullptr},
    {"Private0400", Folder::Private, Owner::Self, 0400, nullptr},
    {"Private0640", Folder::Private, Owner::Self, 0640, privateOnly},
    {"Private0660", Folder::Private, Owner::Self, 0660, privateOnly},
    {"Private0604", Folder::Private, Owner::Self, 0604, privateOnly},
    {"PrivateOwnedByRoot0640", Folder::Private, Owner::Root, 0640, privateOnly},
    {"SiteOwnedByRoot0640", Folder::Site, Owner::Root, 0640, nullptr},
    {"SiteOwnedByRoot0440", Folder::Site, Owner::Root, 0440, nullptr},
    {"SiteOwnedByRoot0600", Folder::Site, Owner::Root, 0600, nullptr},
    {"SiteOwnedByRoot0644", Folder::Site, Owner::Root, 0644,
     "can be read by others; allow only root and the operators' group (chmod 640)"},
    {"SiteOwnedByRoot0604", Folder::Site, Owner::Root, 0604,
     "can be read by others; allow only root and the operators' group (chmod 640)"},
    {"SiteOwnedByRoot0660", Folder::Site, Owner::Root, 0660,
     "can be changed by its group; let the group only read it (chmod 640)"},
    {"SiteOwnedByRoot0620", Folder::Site, Owner::Root, 0620,
     "can be changed by its group; let the group only read it (chmod 640)"},
    {"SiteNotOwnedByRoot0640", Folder::Site, Owner::NotRoot, 0640,
     "is shared with its group but not owned by root; give it to root (chown root)"},
    {"SiteNotOwnedByRoot0600", Folder::Site, Owner::NotRoot, 0600, nullptr},
    {"BelowSiteOwnedByRoot0640", Folder::BelowSite, Owner::Root, 0640, privateOnly},
};
// clang-format on

class SettingsAccessTest : public ::testing::TestWithParam<AccessCase> {};

// Builds the file a case describes, loads it and compares the outcome with refusal: nullptr means
// the password must be readable, text means the load must throw with that reason.
TEST_P(SettingsAccessTest, SharesPasswordsOnlyAsTheRuleAllows) {
    const AccessCase& access = GetParam();
    // The test never gives a file to root: when it runs as root, the files it creates are root's
    // already, and otherwise those cases are skipped.
    const bool root = geteuid() == 0;
    if (access.owner == Owner::Root && !root)
        GTEST_SKIP() << "only root can give a file to root";
    TestDatabase database;
    const std::string siteFolder = database.folder() + "/etc";
    std::filesystem::create_directory(siteFolder);
    // Private is the database's own folder, outside etc, so the site's rule must not reach it
    // although etc exists in every case.
    const std::string folder = access.folder == Folder::Private ? database.folder()
                               : access.folder == Folder::Site  ? siteFolder
                                                                : siteFolder + "/antigo";
    // Makes a new folder only for BelowSite; for the other two it already exists, which
    // create_directory accepts without an error.
    std::filesystem::create_directory(folder);
    const std::string path = folder + "/orvan.ini";
    // Written before the owner and mode change, because a mode such as 0400 would stop an ordinary
    // user from opening the file for writing.
    std::ofstream(path) << "[library]\nuser_name=ORVAN\nrole_password=Segredo123\n";
    // Only root needs this step: a file created by an ordinary user already belongs to somebody
    // other than root.
    if (access.owner == Owner::NotRoot && root)
        ASSERT_EQ(chown(path.c_str(), 1, 1), 0) << "the file given to the daemon user";
    // chmod sets the mode exactly, whereas a mode given at creation would be cut down by the
    // umask.
    ASSERT_EQ(chmod(path.c_str(), access.mode), 0);

    Settings settings;
    settings.setSiteFolder(siteFolder);
    try {
        settings.load(path);
        EXPECT_EQ(access.refusal, nullptr) << "loaded";
        EXPECT_EQ(settings.value("library", "role_password"), "Segredo123");
    } catch (const Error& error) {
        // ASSERT rather than EXPECT, because refusal is joined to a string below and must not be
        // null there.
        ASSERT_NE(access.refusal, nullptr) << error.what();
        EXPECT_EQ(error.code(), Error::Configuration);
        EXPECT_NE(error.text().find(path + " holds passwords and " + access.refusal), std::string::npos)
            << error.what();
        EXPECT_EQ(error.text().find("Segredo123"), std::string::npos) << "the secret is never shown";
    }
}

INSTANTIATE_TEST_SUITE_P(Files, SettingsAccessTest, ::testing::ValuesIn(accessCases), caseName<AccessCase>);
#endif

// The site's file is what a program reads when no file is named; a file named by ORVAN_CONFIG wins.
TEST(SettingsTest, SiteFileIsReadWhenNoFileIsNamed) {
    // Three steps that build on each other: no file at all, then a file at the site, then a named
    // file while the site's still exists. The named file lies outside etc, so the first step
    // cannot find it.
    TestDatabase database;
    const std::string named = writeSettings(database, "[aliases]\nORVAN=/named.db\n", Readers::OwnerOnly);
    const std::string siteFolder = database.folder() + "/etc";
    std::filesystem::create_directory(siteFolder);
    const char* const before = std::getenv("ORVAN_CONFIG");
    // Copied, because the text getenv points to may change once the variable is set or removed;
    // afterwards before only tells whether it was set.
    const std::string saved = before ? before : "";
    // A new Settings each time, so that nothing loaded in one step shows up in the next. The
    // result is the path, a space and the alias, so with no file read it is " none".
    const auto loaded = [&] {
        Settings settings;
        settings.setSiteFolder(siteFolder);
        settings.loadFromEnvironment();
        return settings.path() + " " + settings.aliasPath("ORVAN").value_or("none");
    };

    unsetenv("ORVAN_CONFIG");
    EXPECT_EQ(loaded(), " none") << "no file named and none at the site";
    std::ofstream(siteFolder + "/orvan.ini") << "[aliases]\nORVAN=/site.db\n";
    EXPECT_EQ(loaded(), siteFolder + "/orvan.ini /site.db");
    setenv("ORVAN_CONFIG", named.c_str(), 1);
    EXPECT_EQ(loaded(), named + " /named.db");

    // A variable that was unset is removed again rather than set to empty, so later tests find the
    // environment as it was.
    if (before)
        setenv("ORVAN_CONFIG", saved.c_str(), 1);
    else
        unsetenv("ORVAN_CONFIG");
}

// The counterpart of the refusal: the same open permissions are accepted when the file holds no
// password.
TEST(SettingsTest, FileWithoutSecretsMayBeReadable) {
    TestDatabase database;
    Settings settings;
    settings.load(writeSettings(database,
                                "[aliases]\nORVAN=/data/orvan.db\n[server]\nclock_offset_seconds=60\n",
                                Readers::Everybody));
    EXPECT_EQ(settings.aliasPath("orvan"), "/data/orvan.db");
    EXPECT_EQ(settings.value("server", "clock_offset_seconds"), "60");
    // A key missing from a section that exists gives nullopt, not a default value.
    EXPECT_EQ(settings.value("server", "busy_timeout_ms"), std::nullopt);
}

// The variables are set after the load and removed before the last check, so the environment must
// be consulted at each lookup and the file's value must survive beneath it.
TEST(SettingsTest, EnvironmentOverridesTheFile) {
    TestDatabase database;
    Settings settings;
    settings.load(writeSettings(database, "[aliases]\nDEMO=/from/file.db\n[library]\nserver_name=DEMO\n",
                                Readers::OwnerOnly));
    // An alias is overridden by ORVAN_ALIAS_ and its name, another key by ORVAN_ and the key
    // without its section.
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
    // Connection::open takes no Settings, so the alias goes into the shared instance. It stays
    // there after the test, when its file is gone: use another name elsewhere.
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

// The files are readable by everybody but hold no password, so only their text can cause a
// refusal.
TEST_P(SettingsFileTest, LoadsOrNamesFileLineAndFault) {
    TestDatabase database;
    const std::string path = writeSettings(database, GetParam().text, Readers::Everybody);
    Settings settings;
    try {
        settings.load(path);
        EXPECT_EQ(GetParam().refusal, nullptr) << "loaded";
        // A case that loads must therefore define ORVAN as /data/orvan.db.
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
        // Not FAIL, which would return at once and leave the bad offset set for the tests that
        // follow.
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
    // The empty file matters because SQLite itself takes one for a new database; the other holds
    // 13 bytes of plain text.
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
        // A -wal file beside it would show that SQLite had begun to write there.
        EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    }
}

} // namespace
} // namespace engine::test
