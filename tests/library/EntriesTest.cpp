// The library through its exported entries, loaded as a host loads it.

#include "ModalWatcher.h"
#include "Plugin.h"
#include "SuiteFixture.h"
#include "library/ClockCheck.h"

#include <engine/Connection.h>
#include <engine/Error.h>
#include <engine/ServerModule.h>

#include <gtest/gtest.h>

#include <QDateTime>

#include <optional>

namespace {

// A row of orvan_session as a host writes it; a value of nullopt becomes SQL NULL, which differs
// from leaving the row out.
struct Row {
    const char* name;
    std::optional<const char*> value;
    int position;
};

// A host: its own connection with the session set up, the session rows it writes, the plug-in.
class EntriesTest : public testing::Test {
protected:
    // The connection is opened after the suite member has set up the alias it names. Being
    // declared after the suite, host is also destroyed first.
    void SetUp() override {
        plugin = &Plugin::load();
        host = engine::Connection::open(SuiteFixture::Alias, SuiteFixture::User, SuiteFixture::Password);
    }

    // Restored here so that a test ended early by an ASSERT still leaves the true server clock to
    // the next one.
    void TearDown() override { engine::setServerClockOffsetSeconds(0); }

    // The rows go through host because a session sees only its own rows: DBSync finds them only
    // when it is given host's handle.
    void writeRows(const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            engine::Params params;
            params.set("name", row.name);
            params.set("value", row.value ? engine::Value(*row.value) : engine::Value());
            params.set("position", row.position);
            host.execute(
                "insert into orvan.orvan_session (name, c_value, n_value) values (:name, :value, :position)",
                params);
        }
    }

    int markerRows() {
        return static_cast<int>(
            host.fetchAll("select count(*) from orvan.orvan_session where name like '*BDE*%'")
                .rows.at(0)
                .at(0)
                .number());
    }

    static int screens() { return topLevelCount("F_LiberacaoCotaOC"); }

    // The library's state is read by object and property name, so these strings have to follow a
    // rename on the library's side.
    QStringList params() { return libraryProperty("Database1", "params").toStringList(); }
    int language() { return libraryProperty("siLangDispatcher_Main", "activeLanguage").toInt(); }

    // Opens the list screen modally and tells what showed up.
    std::vector<ModalWatcher::Seen> openModal() {
        // The watcher has to exist before the entry is called: with true the call returns only
        // after the modal window has closed, too late to record what was shown.
        ModalWatcher watcher;
        plugin->Ex_F_LiberacaoCotaOC(0, true);
        EXPECT_FALSE(watcher.timedOut());
        return watcher.seen();
    }

    SuiteFixture suite;
    Plugin* plugin = nullptr;
    engine::Connection host;
};

TEST_F(EntriesTest, DBSyncReplacesTheParameterListAndSetsTheLanguage) {
    struct Case {
        const char* what;
        std::vector<Row> rows;
        QStringList params;
        int language;
    };
    const Case cases[] = {
        {"no rows: an empty list and language 1", {}, {}, 1},
        {"rows in position order",
         {{"*BDE*USER NAME", "LIBERADOR", 2}, {"*BDE*SERVER NAME", "LIBTEST", 1}},
         {"SERVER NAME=LIBTEST", "USER NAME=LIBERADOR"},
         1},
        {"language 2", {{"*BDE*LANGUAGE", "2", 1}}, {"LANGUAGE=2"}, 2},
        {"the name in lower case", {{"*BDE*language", "3", 1}}, {"language=3"}, 3},
        {"not a whole number", {{"*BDE*LANGUAGE", "abc", 1}}, {"LANGUAGE=abc"}, 1},
        {"the first matching line wins",
         {{"*BDE*LANGUAGE", "2", 1}, {"*BDE*Language", "3", 2}},
         {"LANGUAGE=2", "Language=3"},
         2},
        {"a marker twice and a null value",
         {{"*BDE*DEFAULT*BDE* COMPANY", std::nullopt, 1}},
         {"DEFAULT COMPANY="},
         1},
    };
    // The cases share one library and one session, so each DBSync also has to undo the one before.
    // After language=3 the row with abc must bring the language back to 1, not leave it at 3.
    for (const Case& c : cases) {
        writeRows(c.rows);
        plugin->DBSync(0, host.handle(), 0);
        EXPECT_EQ(params(), c.params) << c.what;
        EXPECT_EQ(language(), c.language) << c.what;
        EXPECT_EQ(markerRows(), 0) << c.what;
        EXPECT_TRUE(libraryProperty("Database1", "adopted").toBool()) << c.what;
    }
}

// The first call consumes the row and sets language 2. The second finds no rows, so it empties the
// list and returns to language 1, although the handle is unchanged; a host has to write its rows
// before each call.
TEST_F(EntriesTest, ASecondDBSyncReadsTheSessionTableAgain) {
    writeRows({{"*BDE*LANGUAGE", "2", 1}});
    plugin->DBSync(0, host.handle(), 0);
    plugin->DBSync(0, host.handle(), 0);
    EXPECT_EQ(params(), QStringList());
    EXPECT_EQ(language(), 1);
    EXPECT_TRUE(host.isOpen()) << "detaching never closes the host's connection";
}

TEST_F(EntriesTest, DBSyncAdoptsANewHandle) {
    plugin->DBSync(0, host.handle(), 0);
    engine::Connection other =
        engine::Connection::open(SuiteFixture::Alias, SuiteFixture::User, SuiteFixture::Password);
    // Each session holds a LANGUAGE row with its own value, 2 for host and 3 for other, so the
    // language tells which session's rows were read.
    writeRows({{"*BDE*LANGUAGE", "2", 1}});
    other.execute(
        "insert into orvan.orvan_session (name, c_value, n_value) values ('*BDE*LANGUAGE', '3', 1)");
    plugin->DBSync(0, other.handle(), 0);
    EXPECT_EQ(language(), 3) << "the rows of the adopted session are read";
    EXPECT_EQ(markerRows(), 1) << "the first session's rows are not its business";
}

TEST_F(EntriesTest, HandlesNotFromTheEngineAreRefused) {
    int notAHandle = 0;
    engine::Connection closed =
        engine::Connection::open(SuiteFixture::Alias, SuiteFixture::User, SuiteFixture::Password);
    // The handle is taken while the connection is open, which gives a pointer that was once valid,
    // beside one that never was.
    void* closedHandle = closed.handle();
    closed.close();
    for (void* bad : {static_cast<void*>(&notAHandle), closedHandle}) {
        try {
            plugin->DBSync(0, bad, 0);
            FAIL() << "DBSync accepted a handle the engine did not give out";
        } catch (const engine::Error& error) {
            EXPECT_EQ(error.text(), "Database handle owned by a different session");
        }
    }
    // The library recovers with a good handle.
    plugin->DBSync(0, host.handle(), 0);
    EXPECT_TRUE(libraryProperty("Database1", "connected").toBool());
}

// The server clock against the local one, with a tolerance of exactly 3 hours either way.
// The comparison itself, on fixed times: a difference of exactly 3 h passes both ways, to the second
// (the local clock's fraction of a second is dropped, as the server's clock has none).
TEST(ClockCheck, ClocksDifferPastThreeHoursToTheSecond) {
    const QDateTime server(QDate(2024, 3, 1), QTime(12, 0));
    struct Case {
        const char* what;
        // Positive values put the local clock after the server's. The labels describe the server,
        // so 3 h ahead is written as -10800000.
        qint64 localMilliseconds; // the local clock, from the server's
        bool differ;
    };
    // A gap of 10800999 ms is cut to 10800 s and still passes, while 10801 s is past the limit in
    // either direction.
    const Case cases[] = {
        {"same clock", 0, false},
        {"exactly 3 h ahead", -3 * 3600 * 1000LL, false},
        {"exactly 3 h behind", 3 * 3600 * 1000LL, false},
        {"3 h behind and a fraction", 3 * 3600 * 1000LL + 999, false},
        {"3 h 1 s ahead", -(3 * 3600 + 1) * 1000LL, true},
        {"3 h 1 s behind", (3 * 3600 + 1) * 1000LL, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(orvan::library::clocksDiffer(server, server.addMSecs(c.localMilliseconds)), c.differ)
            << c.what;
}

// End to end, the offsets stay a minute clear of the tolerance, so that the time between the two
// clock reads cannot decide.
TEST_F(EntriesTest, ModalScreenOnlyWhenTheClocksAgree) {
    plugin->DBSync(0, host.handle(), 0);
    ASSERT_EQ(screens(), 0);
    struct Case {
        const char* what;
        long long offsetSeconds;
        bool warned;
    };
    const Case cases[] = {
        {"same clock", 0, false},
        {"2 h 59 min ahead", 3 * 3600 - 60, false},
        {"2 h 59 min behind", -3 * 3600 + 60, false},
        {"3 h 01 min ahead", 3 * 3600 + 60, true},
        {"3 h 01 min behind", -3 * 3600 - 60, true},
    };
    for (const Case& c : cases) {
        engine::setServerClockOffsetSeconds(c.offsetSeconds);
        const auto seen = openModal();
        // One window per call means the warning replaces the screen rather than preceding it. The
        // check is fatal because seen[0] is read next.
        ASSERT_EQ(seen.size(), 1u) << c.what;
        if (c.warned) {
            EXPECT_EQ(seen[0].name, "MessageDialog") << c.what;
            EXPECT_EQ(seen[0].text, "Data/hora do servidor é muito diferente do computador local.") << c.what;
        } else {
            EXPECT_EQ(seen[0].name, "F_LiberacaoCotaOC") << c.what;
            EXPECT_EQ(seen[0].text, "Liberação de Cotas por Ordem de Compra") << c.what;
        }
        EXPECT_EQ(screens(), 0) << c.what << ": a modal screen is freed";
    }
}

TEST_F(EntriesTest, NonModalScreenShowsWithoutComparingClocks) {
    plugin->DBSync(0, host.handle(), 0);
    // A day's difference would bring up the warning if the non-modal path compared the clocks.
    engine::setServerClockOffsetSeconds(86400);
    // With false the call returns while the screen stays open, so no watcher is needed and the
    // test looks the window up and closes it itself.
    plugin->Ex_F_LiberacaoCotaOC(0, false);
    QWidget* screen = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QStringLiteral("F_LiberacaoCotaOC") && window->isVisible())
            screen = window;
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    screen->close();
}

} // namespace
