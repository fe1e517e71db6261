/*
 * Checks the life of a named database connection: its parameters, opening on demand, the
 * after-connect handler, and taking over a connection that a host has already opened. Queries find
 * the database by name, so the fixture only configures it and lets each case decide how it gets
 * connected. Cases that adopt a handle open a second connection straight through the engine to
 * play the host.
 */
#include "TempDatabase.h"

#include "platform/core/Exception.h"
#include "platform/data/Database.h"
#include "platform/data/Query.h"

#include <engine/Connection.h>
#include <engine/Error.h>

#include <gtest/gtest.h>

using platform::data::Database;
using platform::data::Query;

namespace {

class DatabaseTest : public testing::Test {
protected:
    void SetUp() override {
        db.exec("CREATE TABLE T (N NUMBER); INSERT INTO T VALUES (1);");
        database.setDatabaseName(QStringLiteral("Data_Base"));
        database.setParams({QStringLiteral("SERVER NAME=TESTDB"), QStringLiteral("USER NAME=ANY"),
                            QStringLiteral("PASSWORD=a=b")});
        database.setAfterConnect([this](Database& connected) {
            // Counted before the refusal below, so failed attempts are included in the total.
            ++afterConnectRuns;
            EXPECT_TRUE(connected.connected());
            if (failAfterConnect)
                throw platform::Exception("role refused");
        });
    }

    int countRows(const QString& table) {
        Query query;
        // Spelled in lower case on purpose, so every count also relies on names being matched
        // without regard to case.
        query.setDatabaseName(QStringLiteral("data_base"));
        query.setSql({QStringLiteral("SELECT COUNT(*) N FROM ") + table});
        query.open();
        return query.fieldByName(QStringLiteral("N")).asInteger();
    }

    // Declared before the database object and therefore destroyed after it, so the connection goes
    // before the scratch database beneath it.
    TempDatabase db;
    Database database;
    int afterConnectRuns = 0;
    bool failAfterConnect = false;
};

TEST_F(DatabaseTest, ParameterValuesByNameOfAnyCaseFirstMatch) {
    database.setParams(
        {QStringLiteral("LANGUAGE=2"), QStringLiteral("language=3"), QStringLiteral("PASSWORD=a=b")});
    // Two entries match this name. The first wins and gives 2, where a last-one-wins lookup would
    // give 3.
    EXPECT_EQ(database.paramValue(QStringLiteral("Language")), QStringLiteral("2"));
    // Only the first equals sign separates name from value, so a password may contain the
    // character itself.
    EXPECT_EQ(database.paramValue(QStringLiteral("password")), QStringLiteral("a=b"));
    // A parameter that is absent reads as an empty string and raises no error.
    EXPECT_EQ(database.paramValue(QStringLiteral("DEFAULT COMPANY")), QString());
}

TEST_F(DatabaseTest, ConnectingByItselfRunsAfterConnectOnce) {
    // Nothing has opened the database yet: this first query connects it, and the second finds it
    // connected, which is why the handler runs only once.
    EXPECT_EQ(countRows(QStringLiteral("T")), 1);
    EXPECT_EQ(countRows(QStringLiteral("T")), 1);
    EXPECT_EQ(afterConnectRuns, 1);
    EXPECT_FALSE(database.isAdopted());
}

TEST_F(DatabaseTest, ParametersCannotChangeWhileConnected) {
    database.open();
    try {
        database.setParams({});
        FAIL() << "changed the parameters of an open database";
    } catch (const platform::Exception& error) {
        EXPECT_STREQ(error.what(), "Cannot perform this operation on an open database");
    }
    database.close();
    EXPECT_NO_THROW(database.setParams({}));
}

TEST_F(DatabaseTest, AFailedAfterConnectClosesTheConnectionAgain) {
    failAfterConnect = true;
    EXPECT_THROW(database.open(), platform::Exception);
    EXPECT_FALSE(database.connected());
    failAfterConnect = false;
    // The retry must start from a closed database and run the handler again: one failed run plus
    // this one makes 2.
    database.open();
    EXPECT_EQ(afterConnectRuns, 2);
}

TEST_F(DatabaseTest, AnAdoptedHandleSharesTheHostSessionWithoutAfterConnect) {
    engine::Connection host = engine::Connection::open("TESTDB", "HOST", "secret");
    // A temporary table belongs to the connection that created it, so a query that can read it
    // must be using the host's own session.
    host.execute("CREATE TEMP TABLE SESSAO (X NUMBER)");
    host.execute("INSERT INTO SESSAO VALUES (1)");

    database.setHandle(host.handle());
    EXPECT_TRUE(database.connected());
    EXPECT_TRUE(database.isAdopted());
    EXPECT_EQ(countRows(QStringLiteral("SESSAO")), 1) << "a table private to the host's session is visible";
    EXPECT_EQ(afterConnectRuns, 0);

    // Closing only detaches: the host's connection goes on.
    database.setHandle(nullptr);
    EXPECT_FALSE(database.connected());
    EXPECT_TRUE(host.isOpen());
    // The host can still read its temporary table, which would have vanished had its connection
    // been closed.
    EXPECT_EQ(host.fetchAll("SELECT COUNT(*) N FROM SESSAO").rows.at(0).at(0).number(), 1);

    // Parameters can change now, then the same handle is adopted again.
    database.setParams({QStringLiteral("LANGUAGE=2")});
    // Detaching must leave the handle usable, so that the same one can be adopted a second time.
    database.setHandle(host.handle());
    EXPECT_EQ(countRows(QStringLiteral("SESSAO")), 1);
}

TEST_F(DatabaseTest, HandlesTheEngineDidNotGiveOutAreRefused) {
    engine::Connection host = engine::Connection::open("TESTDB", "HOST", "secret");
    database.setHandle(host.handle());

    int notAHandle = 0;
    engine::Connection closed = engine::Connection::open("TESTDB", "HOST", "secret");
    // Taken before close(), so what is passed on later is a handle the engine did give out once
    // but no longer has open.
    engine::Handle closedHandle = closed.handle();
    closed.close();
    // The two ways a handle can be foreign: a pointer to something else altogether, and one whose
    // connection has ended.
    for (engine::Handle bad : {static_cast<engine::Handle>(&notAHandle), closedHandle}) {
        try {
            database.setHandle(bad);
            FAIL() << "adopted a handle the engine does not know";
        } catch (const engine::Error& error) {
            EXPECT_EQ(error.code(), engine::Error::ForeignHandle);
            EXPECT_EQ(error.text(), "Database handle owned by a different session");
        }
        EXPECT_EQ(database.handle(), host.handle()) << "a refused handle leaves the adopted one in place";
    }
}

TEST_F(DatabaseTest, ClosingTheDatabaseClosesItsDatasets) {
    Query query;
    query.setDatabaseName(QStringLiteral("Data_Base"));
    query.setSql({QStringLiteral("SELECT N FROM T")});
    query.open();
    database.close();
    // The query was never closed itself; closing its database has to do that.
    EXPECT_FALSE(query.isActive());
}

TEST_F(DatabaseTest, NamesAreFoundWithoutRegardToCaseAndAreUnique) {
    EXPECT_EQ(Database::findByName(QStringLiteral("DATA_BASE")), &database);
    Database other;
    // Differs from the fixture's name only in case, which is enough to count as taken.
    EXPECT_THROW(other.setDatabaseName(QStringLiteral("data_base")), platform::Exception);
    Query query;
    query.setDatabaseName(QStringLiteral("Outra"));
    query.setSql({QStringLiteral("SELECT N FROM T")});
    // No database carries this name, so the failure comes at open, when the name is looked up.
    EXPECT_THROW(query.open(), platform::Exception);
}

} // namespace
