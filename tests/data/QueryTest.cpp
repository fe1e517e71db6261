/*
 * Checks the query as a dataset: moving through records, events, typed fields, editing in memory,
 * searching, parameters and what bound controls are told. The fixture creates three lots and hooks
 * the after-open and after-scroll handlers to a shared event list, which the cases clear before
 * the step they want to observe. Edits live only in the fetched result, while execSQL changes the
 * database itself. Record numbers count from 1 and valueAt rows from 0, so record 2 is row 1.
 */
#include "TempDatabase.h"

#include "platform/core/Exception.h"
#include "platform/data/DataSource.h"
#include "platform/data/Database.h"
#include "platform/data/Query.h"

#include <engine/Error.h>

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <string_view>

using platform::data::Database;
using platform::data::Query;

namespace {

// Three lots with a price, a count and a date; a query over it records every event it raises.
class QueryTest : public testing::Test {
protected:
    void SetUp() override {
        db.exec("CREATE TABLE LOTE (ID NUMBER, NOME VARCHAR2(20), PRECO NUMBER, DATA DATE);"
                "INSERT INTO LOTE VALUES (1, 'um', 10.5, '2024-03-01 00:00:00');"
                "INSERT INTO LOTE VALUES (2, 'dois', NULL, '2024-03-02 10:30:00');"
                "INSERT INTO LOTE VALUES (3, 'três', 30.25, NULL);");
        database.setDatabaseName(QStringLiteral("Data_Base"));
        database.setParams({QStringLiteral("SERVER NAME=TESTDB"), QStringLiteral("USER NAME=ANY")});
        query.setObjectName(QStringLiteral("Q_Lote"));
        query.setDatabaseName(QStringLiteral("Data_Base"));
        query.setAfterOpen([this](Query&) { events.push_back("open"); });
        query.setAfterScroll([this](Query& q) { events.push_back("scroll " + std::to_string(q.recNo())); });
    }

    // An empty condition just leaves a blank line in the statement, which SQL ignores.
    void openLots(const QString& where = QString()) {
        query.setSql({QStringLiteral("SELECT ID, NOME, PRECO, DATA"), QStringLiteral("FROM LOTE"), where,
                      QStringLiteral("ORDER BY ID")});
        query.open();
    }

    // Destroyed last, since members go in reverse order: first the query, then its connection,
    // then the scratch database.
    TempDatabase db;
    Database database;
    Query query;
    std::vector<std::string> events;
};

TEST_F(QueryTest, AfterOpenThenAfterScrollOnlyWhenThereIsARow) {
    openLots();
    EXPECT_EQ(events, (std::vector<std::string>{"open", "scroll 1"}));
    EXPECT_TRUE(query.bof());
    EXPECT_FALSE(query.eof());
    EXPECT_EQ(query.recordCount(), 3);

    query.close();
    events.clear();
    // No lot has such an ID, so the result is open but empty: both ends are reached at once and
    // the record number is 0.
    openLots(QStringLiteral("WHERE ID > 99"));
    EXPECT_EQ(events, (std::vector<std::string>{"open"}));
    EXPECT_TRUE(query.eof());
    EXPECT_TRUE(query.bof());
    EXPECT_EQ(query.recNo(), 0);
}

TEST_F(QueryTest, AfterScrollRunsExactlyWhenTheCurrentRecordChanges) {
    openLots();
    events.clear();
    struct Step {
        const char* what;
        std::function<void()> move;
        std::vector<std::string> events;
        bool bof, eof;
    };
    // The steps form one walk, each starting where the previous one stopped, so their order
    // matters. The flags tell how the position was reached, not just where it is: next past the
    // end keeps eof without a scroll, while setCurrentIndex(2) also lands on the last row and
    // leaves eof false.
    const Step steps[] = {
        {"first on the first row", [&] { query.first(); }, {}, true, false},
        {"next", [&] { query.next(); }, {"scroll 2"}, false, false},
        {"last", [&] { query.last(); }, {"scroll 3"}, false, true},
        {"next past the end", [&] { query.next(); }, {}, false, true},
        {"prior", [&] { query.prior(); }, {"scroll 2"}, false, false},
        {"locate",
         [&] { query.locate(QStringLiteral("NOME"), QStringLiteral("um")); },
         {"scroll 1"},
         false,
         false},
        {"prior before the start", [&] { query.prior(); }, {}, true, false},
        {"record number", [&] { query.setCurrentIndex(2); }, {"scroll 3"}, false, false},
    };
    for (const Step& step : steps) {
        events.clear();
        step.move();
        EXPECT_EQ(events, step.events) << step.what;
        EXPECT_EQ(query.bof(), step.bof) << step.what;
        EXPECT_EQ(query.eof(), step.eof) << step.what;
    }
}

TEST_F(QueryTest, WalkingToEofVisitsEveryRowOnce) {
    openLots();
    QStringList names;
    // Arriving on the last row does not set eof; only the next() after it does. The loop body
    // therefore still runs for the third lot and then stops.
    for (query.first(); !query.eof(); query.next())
        names << query.fieldByName(QStringLiteral("nome")).asString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("um"), QStringLiteral("dois"), QStringLiteral("três")}));
}

TEST_F(QueryTest, TypedReadsAndNulls) {
    openLots();
    // The reference is taken once and read after each move: a field gives the value of whichever
    // record is current.
    const auto& preco = query.fieldByName(QStringLiteral("PRECO"));
    const auto& data = query.fieldByName(QStringLiteral("DATA"));
    EXPECT_EQ(preco.dataType(), platform::data::Field::DataType::Float);
    EXPECT_EQ(data.dataType(), platform::data::Field::DataType::DateTime);
    EXPECT_EQ(query.fieldByName(QStringLiteral("NOME")).dataType(), platform::data::Field::DataType::String);
    EXPECT_DOUBLE_EQ(preco.asFloat(), 10.5);
    // Conversion to an integer rounds 10.5 up to 11; it does not cut the decimals off.
    EXPECT_EQ(preco.asInteger(), 11);
    EXPECT_EQ(data.asDateTime(), QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    // The stored time is midnight, so only the date is printed. The second lot has 10:30 and
    // prints both parts.
    EXPECT_EQ(data.asString(), QStringLiteral("01/03/2024"));

    query.next();
    EXPECT_TRUE(preco.isNull());
    // A null price reads as zero, so isNull() is what tells it from a real 0.
    EXPECT_EQ(preco.asFloat(), 0.0);
    EXPECT_EQ(preco.asString(), QString());
    EXPECT_EQ(preco.displayText(), QString());
    EXPECT_EQ(data.asString(), QStringLiteral("02/03/2024 10:30:00"));

    query.next();
    EXPECT_FALSE(data.asDateTime().isValid());
    // The two lookups differ on a missing name: fieldByName throws, while findField returns null
    // for callers that want to ask first.
    EXPECT_THROW(query.fieldByName(QStringLiteral("NO_SUCH")), platform::Exception);
    EXPECT_EQ(query.findField(QStringLiteral("no_such")), nullptr);
}

TEST_F(QueryTest, DisplayFormatsOutliveReopening) {
    // Set while the query is closed, so the format has to be kept by name and applied to the field
    // when opening creates it.
    query.setDisplayFormat(QStringLiteral("preco"), QStringLiteral("##,###,##0.00"));
    openLots();
    EXPECT_EQ(query.fieldByName(QStringLiteral("PRECO")).displayText(), QStringLiteral("10,50"));
    // A format given to the open field must be remembered in the same way and replace the earlier
    // one at the next open.
    query.fieldByName(QStringLiteral("PRECO")).setDisplayFormat(QStringLiteral("##,###,##0.0000"));
    query.close();
    openLots();
    EXPECT_EQ(query.fieldByName(QStringLiteral("PRECO")).displayText(), QStringLiteral("10,5000"));
}

TEST_F(QueryTest, EditPostAndCancelStayInMemory) {
    openLots();
    auto& preco = query.fieldByName(QStringLiteral("PRECO"));
    EXPECT_THROW(preco.setAsFloat(1), platform::Exception) << "browse state refuses writes";

    query.edit();
    EXPECT_EQ(query.state(), Query::State::Edit);
    preco.setAsFloat(99);
    EXPECT_EQ(query.valueAt(0, preco.index()).toDouble(), 99) << "grids paint the value being edited";
    // Cancelling has to bring back the fetched 10.5 and leave no mark of a change on the row.
    query.cancel();
    EXPECT_DOUBLE_EQ(preco.asFloat(), 10.5);
    EXPECT_FALSE(query.isModified(0));

    query.edit();
    preco.setAsFloat(99);
    query.post();
    EXPECT_EQ(query.state(), Query::State::Browse);
    EXPECT_DOUBLE_EQ(preco.asFloat(), 99);
    EXPECT_TRUE(query.isModified(0));
    // The fetched value is kept beside the posted one, so a changed row can still show what it
    // held before.
    EXPECT_DOUBLE_EQ(query.originalValueAt(0, preco.index()).toDouble(), 10.5);
    // Leaves the edited row, so that finding 99 has to move back to record 1 instead of matching
    // in place.
    query.next();
    EXPECT_FALSE(query.locate(QStringLiteral("PRECO"), 10.5)) << "a posted value replaces the fetched one";
    EXPECT_TRUE(query.locate(QStringLiteral("PRECO"), 99));
    EXPECT_EQ(query.recNo(), 1);

    // Moving away posts a pending edit.
    query.next();
    query.edit();
    preco.setAsFloat(7);
    // No post() was called for the 7: the move itself has to store it in row 1 and return the
    // query to browsing.
    query.next();
    EXPECT_EQ(query.state(), Query::State::Browse);
    EXPECT_DOUBLE_EQ(query.valueAt(1, preco.index()).toDouble(), 7);

    // Nothing reached the database: re-opening reads the stored values.
    query.close();
    openLots();
    EXPECT_DOUBLE_EQ(query.fieldByName(QStringLiteral("PRECO")).asFloat(), 10.5);
    EXPECT_FALSE(query.isModified(0));
}

// A result many times a block of the record store, opened again in the other order after a close
// that left its blocks for the next open: every row reads its own values, and an edit stays on its row.
TEST_F(QueryTest, LargeResultsKeepEveryRowAcrossReopens) {
    // Must equal the limit written into the recursive statement below.
    constexpr int Rows = 5000;
    db.exec("CREATE TABLE N (I NUMBER, T VARCHAR2(30));"
            "WITH RECURSIVE S(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM S WHERE I < 5000) "
            "INSERT INTO N SELECT I, 'linha numero ' || I FROM S;");
    // A later round would fail on its row check if it picked up the text edited in the round
    // before or values left over from the other order.
    for (const char* order : {"ASC", "DESC", "ASC"}) {
        query.setSql({QStringLiteral("SELECT I, T FROM N ORDER BY I ") + QLatin1String(order)});
        query.open();
        ASSERT_EQ(query.recordCount(), Rows);
        const bool ascending = std::string_view(order) == "ASC";
        for (int row = 0; row < Rows; ++row) {
            // Ascending, row 0 holds 1; descending, it holds 5000 - 0 = 5000, and row 4999 holds
            // 1.
            const int expected = ascending ? row + 1 : Rows - row;
            ASSERT_EQ(query.valueAt(row, 0).toInt(), expected) << order << " row " << row;
            ASSERT_EQ(query.valueAt(row, 1).toString(), QStringLiteral("linha numero %1").arg(expected));
        }
        query.setCurrentIndex(4000);
        query.edit();
        query.fieldByName(QStringLiteral("T")).setAsString(QStringLiteral("alterada"));
        query.post();
        EXPECT_EQ(query.valueAt(4000, 1).toString(), QStringLiteral("alterada"));
        EXPECT_TRUE(query.isModified(4000));
        // The neighbours on both sides must stay unmarked, which catches a change recorded one row
        // off.
        EXPECT_FALSE(query.isModified(3999));
        EXPECT_FALSE(query.isModified(4001));
        // Row 4000 was fetched as number 4001 in ascending order and as 5000 - 4000 = 1000 in
        // descending order.
        EXPECT_EQ(query.originalValueAt(4000, 1).toString(),
                  QStringLiteral("linha numero %1").arg(ascending ? 4001 : Rows - 4000));
        query.close();
    }
}

// Locating a key keeps what it learnt of the field for the next key; an edit posted in between, or
// still pending when the next locate starts, must be found all the same.
TEST_F(QueryTest, LocateFindsKeysPostedSinceTheLastLocate) {
    openLots();
    auto& id = query.fieldByName(QStringLiteral("ID"));
    // This first search makes the query learn the field's keys, so the edit that follows puts that
    // knowledge out of date.
    ASSERT_TRUE(query.locate(QStringLiteral("ID"), 3));
    query.edit();
    id.setAsFloat(30);
    query.post();
    EXPECT_FALSE(query.locate(QStringLiteral("ID"), 3));
    EXPECT_TRUE(query.locate(QStringLiteral("ID"), 30));
    EXPECT_EQ(query.recNo(), 3);

    ASSERT_TRUE(query.locate(QStringLiteral("ID"), 1));
    query.edit();
    id.setAsFloat(5);
    EXPECT_TRUE(query.locate(QStringLiteral("ID"), 5)) << "the pending edit is posted before the search";
    EXPECT_EQ(query.recNo(), 1);
    // The record holds the number 5, but a key given as text must not match a numeric field.
    EXPECT_FALSE(query.locate(QStringLiteral("ID"), QStringLiteral("5"))) << "a text is no number";
}

TEST_F(QueryTest, EditingAnEmptyOrClosedDatasetFails) {
    // The query has not been opened at this point. Further down it is open but without rows, and
    // edit() has to refuse both.
    EXPECT_THROW(query.edit(), platform::Exception);
    EXPECT_THROW(query.next(), platform::Exception);
    openLots(QStringLiteral("WHERE ID > 99"));
    EXPECT_THROW(query.edit(), platform::Exception);
}

TEST_F(QueryTest, ParametersByNameOfAnyCaseTypedByTheirSetter) {
    // The name id occurs twice in different case and is filled by one value. With 1, the first lot
    // matches by ID and the third by its price of 30.25; the second has no price and is also
    // excluded by name. The third lot has no date and gets in through the IS NULL branch.
    query.setSql(
        {QStringLiteral("SELECT NOME FROM LOTE"),
         QStringLiteral(
             "WHERE (ID = :id OR PRECO > :ID) AND NOME <> :Nome AND (DATA >= :desde OR DATA IS NULL)"),
         QStringLiteral("ORDER BY ID")});
    query.paramByName(QStringLiteral("ID")).setAsFloat(1);
    query.paramByName(QStringLiteral("nome")).setAsString(QStringLiteral("dois"));
    // Blanks around the name are ignored, so this fills :desde.
    query.paramByName(QStringLiteral(" Desde ")).setAsDate(QDate(2024, 3, 1));
    // A parameter the statement does not mention must not make the open fail.
    query.paramByName(QStringLiteral("unused")).setAsString(QStringLiteral("ignored"));
    query.open();
    QStringList names;
    for (; !query.eof(); query.next())
        names << query.fieldByName(QStringLiteral("NOME")).asString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("um"), QStringLiteral("três")}));
    EXPECT_EQ(query.param(QStringLiteral("Id")).value().toDouble(), 1.0);
}

TEST_F(QueryTest, AParameterNeverSetIsReportedByTheEngine) {
    query.setSql({QStringLiteral("SELECT NOME FROM LOTE WHERE ID = :id")});
    EXPECT_THROW(query.open(), engine::Error);
    // A failed open leaves the query closed, not half open.
    EXPECT_FALSE(query.isActive());
}

TEST_F(QueryTest, ExecSqlChangesTheDatabaseAndCountsRows) {
    query.setSql({QStringLiteral("UPDATE LOTE SET PRECO = :preco WHERE ID <= :ate")});
    query.paramByName(QStringLiteral("preco")).setAsFloat(1);
    query.paramByName(QStringLiteral("ate")).setAsFloat(2);
    query.execSQL();
    // The condition takes in IDs 1 and 2, so two rows change and the third lot keeps 30.25.
    EXPECT_EQ(query.rowsAffected(), 2);
    EXPECT_EQ(db.rows("SELECT ID, PRECO FROM LOTE ORDER BY ID"),
              (std::vector<std::string>{"1|1", "2|1", "3|30.25"}));
}

TEST_F(QueryTest, ADataSourceRelaysTheQueryToBoundControls) {
    platform::data::DataSource source;
    source.setDataSet(&query);
    // The spies are attached after the dataset is bound and before it is opened, so the one
    // dataSetChanged counted below comes from opening.
    QSignalSpy dataSet(&source, &platform::data::DataSource::dataSetChanged);
    QSignalSpy record(&source, &platform::data::DataSource::recordChanged);
    QSignalSpy data(&source, &platform::data::DataSource::dataChanged);
    QSignalSpy state(&source, &platform::data::DataSource::stateChanged);
    openLots();
    EXPECT_EQ(dataSet.count(), 1);
    record.clear();
    query.next();
    EXPECT_EQ(record.count(), 1);
    query.edit();
    query.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("x"));
    // One field written gives one signal, carrying row 1 and field 1, both counted from 0: the
    // second lot and its NOME. It comes before any post.
    ASSERT_EQ(data.count(), 1);
    EXPECT_EQ(data.at(0).at(0).toInt(), 1);
    EXPECT_EQ(data.at(0).at(1).toInt(), 1);
    EXPECT_GE(state.count(), 1);
}

// A walk in code with the controls held back: after-scroll on every move, the controls told once, by
// the outermost hold, and only when the record changed.
TEST_F(QueryTest, HeldBackControlsFollowOnceToWhereTheWalkEnds) {
    platform::data::DataSource source;
    source.setDataSet(&query);
    openLots();
    events.clear();
    QSignalSpy record(&source, &platform::data::DataSource::recordChanged);
    {
        const Query::ControlsDisabled walk(query);
        {
            // When this inner hold ends, the outer one is still active, so the controls must not
            // be told of the move to record 2.
            const Query::ControlsDisabled inner(query);
            query.next();
        }
        query.locate(QStringLiteral("ID"), 3);
        EXPECT_EQ(record.count(), 0);
    }
    EXPECT_EQ(record.count(), 1);
    EXPECT_EQ(query.recNo(), 3);
    EXPECT_EQ(events, (std::vector<std::string>{"scroll 2", "scroll 3"}));
    {
        const Query::ControlsDisabled still(query);
        // The query already stands on record 3, so the hold ends where it began and has nothing to
        // announce.
        query.last();
    }
    EXPECT_EQ(record.count(), 1);
    // With no hold left, a move reaches the controls at once.
    query.first();
    EXPECT_EQ(record.count(), 2);
}

TEST_F(QueryTest, AnErrorInAfterOpenLeavesTheQueryOpenAndReachesTheCaller) {
    // Replaces the fixture's handler, so "open" is no longer recorded and anything in the event
    // list could only come from after-scroll.
    query.setAfterOpen([](Query&) { throw platform::Exception("handler failed"); });
    EXPECT_THROW(openLots(), platform::Exception);
    EXPECT_TRUE(query.isActive());
    EXPECT_TRUE(events.empty()) << "after-scroll does not run after a failed after-open";
}

} // namespace
