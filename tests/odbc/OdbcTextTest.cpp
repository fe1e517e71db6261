// What the engine writes for the driver: ODBC aliases and their connection strings, and the
// statement text with its parameters turned into markers.

#include "engine/Error.h"
#include "odbc/OdbcDataSource.h"
#include "odbc/ParameterMarkers.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using engine::odbc::Dialect;
using engine::odbc::OdbcDataSource;

struct AliasCase {
    const char* value;
    std::optional<Dialect> dialect; // nothing: not an ODBC alias
    // Compared only when a dialect is expected; the other cases leave the loop before it is read.
    const char* connectionString;
};

// An alias without a dialect word is taken as Oracle. What follows the prefix passes through
// unchanged if it is already a list of attributes, and a bare name becomes a DSN:
// odbc:sqlite:STANDIN gives DSN=STANDIN. A value without the odbc: prefix gives no source and no
// error, unlike a prefix with nothing behind it.
TEST(OdbcText, AliasesNameADataSourceAndItsDialect) {
    const AliasCase cases[] = {
        {"odbc:ORVAN", Dialect::Oracle, "DSN=ORVAN"},
        {"odbc:oracle:DSN=ORVAN;DBQ=//db:1521/ORVAN", Dialect::Oracle, "DSN=ORVAN;DBQ=//db:1521/ORVAN"},
        {"odbc:sqlite:DRIVER=/x/libsqlite3odbc.so;Database=/d/o.db", Dialect::Sqlite,
         "DRIVER=/x/libsqlite3odbc.so;Database=/d/o.db"},
        {"odbc:sqlite:STANDIN", Dialect::Sqlite, "DSN=STANDIN"},
        {"/var/orvan.db", std::nullopt, ""},
        {"ORVAN", std::nullopt, ""},
    };
    for (const AliasCase& each : cases) {
        const auto source = OdbcDataSource::parse(each.value);
        // Both sides must agree on whether there is a source, so past the continue below both
        // optionals can be dereferenced.
        ASSERT_EQ(source.has_value(), each.dialect.has_value()) << each.value;
        if (!source)
            continue;
        EXPECT_EQ(source->dialect, *each.dialect) << each.value;
        EXPECT_EQ(source->connectionString, each.connectionString) << each.value;
    }
    // Blanks count as nothing, as the last value shows. These must throw, because returning no
    // source would make them look like aliases of another kind.
    for (const char* empty : {"odbc:", "odbc:oracle:", "odbc:sqlite:  "}) {
        try {
            OdbcDataSource::parse(empty);
            ADD_FAILURE() << empty << " was taken";
        } catch (const engine::Error& error) {
            EXPECT_EQ(error.code(), engine::Error::UnresolvedAlias) << empty;
        }
    }
}

// A ';' or '}' in a login cannot end its value and add attributes of its own.
TEST(OdbcText, TheLoginIsQuotedIntoTheConnectionString) {
    const OdbcDataSource source{Dialect::Oracle, "DSN=ORVAN"};
    // Inside the braces the semicolon is plain text, so DSN=OUTRO stays part of the password.
    EXPECT_EQ(source.withLogin("liberador", "s;DSN=OUTRO"), "DSN=ORVAN;UID={liberador};PWD={s;DSN=OUTRO};");
    // A closing brace within a value is doubled, as ODBC requires: a}b is written a}}b, and the
    // single brace after it ends the value.
    EXPECT_EQ(source.withLogin("u", "a}b"), "DSN=ORVAN;UID={u};PWD={a}}b};");
}

struct MarkerCase {
    const char* what;
    const char* sql;
    const char* sent;
    // One name for each question mark, in the order of the text, upper-cased and with repeats
    // kept: :a, :B, :A gives A, B, A. Binding by position depends on this order.
    std::vector<std::string> markers;
};

TEST(OdbcText, ParametersBecomeMarkersAndNothingElseChanges) {
    // A colon is left alone in literals, quoted names and comments, and also in := and ::. A
    // doubled quote does not end its literal, and an unclosed literal runs to the end of the text,
    // so 'a:b holds no parameter.
    const MarkerCase cases[] = {
        {"named, repeated, case-blind",
         "SELECT :a, :B FROM T WHERE X = :A",
         "SELECT ?, ? FROM T WHERE X = ?",
         {"A", "B", "A"}},
        {"numbered", "VALUES (:1, :2)", "VALUES (?, ?)", {"1", "2"}},
        {"literals and quoted names",
         "SELECT ':x', \"A:B\", 'it''s :y' FROM T WHERE C = :Z",
         "SELECT ':x', \"A:B\", 'it''s :y' FROM T WHERE C = ?",
         {"Z"}},
        {"comments",
         "SELECT 1 -- :x\n/* :y */ FROM T WHERE A = :A",
         "SELECT 1 -- :x\n/* :y */ FROM T WHERE A = ?",
         {"A"}},
        {"assignment and casts",
         "BEGIN V := :P; X := Y::INT; END;",
         "BEGIN V := ?; X := Y::INT; END;",
         {"P"}},
        {"unclosed literal", "SELECT 'a:b", "SELECT 'a:b", {}},
    };
    for (const MarkerCase& each : cases) {
        const auto marked = engine::odbc::markParameters(each.sql);
        EXPECT_EQ(marked.text, each.sent) << each.what;
        EXPECT_EQ(marked.markerNames, each.markers) << each.what;
    }
    // Repeats are dropped in order of first appearance, not sorted: the markers B, A, B give B, A.
    EXPECT_EQ(engine::odbc::distinctNames(engine::odbc::markParameters("SELECT :B, :a, :b FROM T")),
              (std::vector<std::string>{"B", "A"}));
}

} // namespace
