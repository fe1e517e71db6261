/*
 * Checks two controls bound to a query through a data source: a lookup combo that turns a key into
 * a list entry and moves the query with it, and a text that mirrors one field of the current
 * record. Each case opens the company list anew and then changes either the control or the query,
 * reading the effect on the other.
 */
#include "ScreenTestSupport.h"

#include "platform/controls/DBLookupComboBox.h"
#include "platform/controls/DBText.h"

#include <gtest/gtest.h>

using platform::controls::DBLookupComboBox;
using platform::controls::DBText;
using platform::data::Query;

namespace {

// Three companies, listed by code.
class DataAwareControlsTest : public testing::Test {
protected:
    DataAwareControlsTest() {
        db.exec("CREATE TABLE EMPRESA (CODIGO_EMPRESA NUMBER, RAZAO VARCHAR2(40), ATUALIZADA DATE);"
                "INSERT INTO EMPRESA VALUES (1, 'Frigorífico Um', '2024-03-01 00:00:00');"
                "INSERT INTO EMPRESA VALUES (3, 'Frigorífico Três', NULL);"
                "INSERT INTO EMPRESA VALUES (7, 'Frigorífico Sete', NULL);");
    }

    Query& companies() {
        // The alias renames RAZAO, so the controls bind to a field called EMPRESA. Keys 1, 3 and 7
        // end up at list positions 0, 1 and 2.
        return db.openQuery(QStringLiteral("Q_Empresa"),
                            QStringLiteral("SELECT CODIGO_EMPRESA, RAZAO EMPRESA FROM EMPRESA ORDER BY 1"));
    }

    screentest::ScratchDatabase db;
};

TEST_F(DataAwareControlsTest, LookupComboSelectsByKeyAndMovesTheList) {
    Query& query = companies();
    int scrolls = 0;
    // Set after the query is open, so the scroll of opening is not counted and the single scroll
    // expected below belongs to setKeyValue.
    query.setAfterScroll([&](Query&) { ++scrolls; });
    DBLookupComboBox combo;
    combo.setListSource(&db.sourceOf(query));
    combo.setKeyField(QStringLiteral("CODIGO_EMPRESA"));
    combo.setListField(QStringLiteral("EMPRESA"));
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.currentIndex(), -1) << "nothing is chosen until a key is set";

    combo.setKeyValue(3); // the key arrives as an integer, the list holds numbers
    EXPECT_EQ(combo.currentText(), QStringLiteral("Frigorífico Três"));
    EXPECT_EQ(query.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger(), 3);
    EXPECT_EQ(scrolls, 1);

    combo.setKeyValue(99); // not among the companies: none shown, the list stays where it was
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_TRUE(combo.keyValue().isNull());
    EXPECT_EQ(query.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger(), 3);

    // Qt emits activated for a user's choice and not for an index set in code, so the test emits
    // it itself. Position 2 holds key 7.
    emit combo.activated(2); // the operator chooses the third entry
    EXPECT_EQ(query.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger(), 7);
}

TEST_F(DataAwareControlsTest, DataTextFollowsTheRecordTheEditAndTheClose) {
    Query& query = companies();
    DBText text;
    text.setDataSource(&db.sourceOf(query));
    text.setDataField(QStringLiteral("EMPRESA"));
    EXPECT_EQ(text.text(), QStringLiteral("Frigorífico Um"));

    query.next();
    EXPECT_EQ(text.text(), QStringLiteral("Frigorífico Três"));

    query.edit();
    query.fieldByName(QStringLiteral("EMPRESA")).setAsString(QStringLiteral("Liberado"));
    EXPECT_EQ(text.text(), QStringLiteral("Liberado")) << "the edit shows before it is posted";
    query.post();
    EXPECT_EQ(text.text(), QStringLiteral("Liberado"));

    // With the dataset closed there is no record to show, so the text must go blank instead of
    // keeping the last value.
    query.close();
    EXPECT_EQ(text.text(), QString());
}

} // namespace
