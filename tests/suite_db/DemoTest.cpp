/*
 * Checks that the generated demo database is repeatable and holds the cases the release screens
 * tell apart. The first test compares complete dumps of databases made from equal and different
 * seeds. The remaining tests share one demo and one connection, set up once for the suite, and
 * only read from them. They run the screens' own SQL files: orders finds a company's orders for a
 * day near the server's today, and lines takes an order's key from there to its price lines.
 */
#include "TestDatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

std::string sourceFile(const std::string& relative) {
    // Without the variable the path is taken from the working directory.
    const char* root = std::getenv("ORVAN_SOURCE_DIR");
    std::ifstream file(std::string(root ? root : ".") + "/" + relative);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Every row of every table, in storage order; the logins are left out since their salts are drawn
// at random on purpose.
std::string dump(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::vector<std::string> tables;
    // Sorting by name puts the tables of two databases in the same order, without which equal
    // content could give different dumps. The callback receives the vector through its void
    // pointer and returns 0 to let SQLite continue.
    sqlite3_exec(
        db,
        "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT IN ('ORVAN__USUARIO', "
        "'ORVAN__ROLE') "
        "ORDER BY name",
        [](void* out, int, char** values, char**) {
            static_cast<std::vector<std::string>*>(out)->push_back(values[0]);
            return 0;
        },
        &tables, nullptr);
    std::string text;
    for (const std::string& table : tables) {
        // The heading keeps the rows of neighbouring tables apart, so a row that moved to another
        // table changes the dump.
        text += "== " + table + "\n";
        sqlite3_exec(
            db, ("SELECT * FROM " + table).c_str(),
            [](void* out, int columns, char** values, char**) {
                auto& rows = *static_cast<std::string*>(out);
                // SQLite passes a null pointer for a null value. Writing it as "<null>" keeps it
                // distinct from empty text.
                for (int i = 0; i < columns; ++i)
                    rows += std::string(values[i] ? values[i] : "<null>") + "|";
                rows += "\n";
                return 0;
            },
            &text, nullptr);
    }
    sqlite3_close(db);
    return text;
}

// The server date is fixed so that the content depends on the seed and not on the day the test
// runs. The case tests below clear it again.
suite_db::DemoOptions demoOptions(unsigned seed) {
    suite_db::DemoOptions options;
    options.seed = seed;
    options.ordersPerDay = 2;
    options.linesPerLot = 6;
    options.password = TestDatabase::password;
    options.rolePassword = TestDatabase::rolePassword;
    options.serverDate = "2024-05-10";
    return options;
}

TEST(DemoDatabase, SameSeedGivesTheSameContent) {
    TestDatabase first, second, third;
    suite_db::createDemo(first.path(), demoOptions(7));
    suite_db::createDemo(second.path(), demoOptions(7));
    suite_db::createDemo(third.path(), demoOptions(8));
    const std::string content = dump(first.path());
    // Guards the comparison that follows: two empty or nearly empty dumps would be equal as well.
    EXPECT_GT(content.size(), 10000u);
    EXPECT_EQ(content, dump(second.path()));
    EXPECT_NE(content, dump(third.path())) << "the seed drives the generated orders";
}

// The demo must hold every case the release screens distinguish; each is checked through the
// screens' own statements, so a change of the data that loses a case shows here.
class DemoCases : public ::testing::Test {
protected:
    // Runs once for the whole suite, so its tests must leave the database unchanged or they would
    // depend on their order.
    static void SetUpTestSuite() {
        database = new TestDatabase;
        suite_db::DemoOptions options = demoOptions(1);
        options.userName = TestDatabase::user;
        // orders looks for days relative to the server's current date, so the fixed day from
        // demoOptions must not apply here.
        options.serverDate.clear();
        suite_db::createDemo(database->path(), options);
        connection = new engine::Connection(database->connect());
    }
    static void TearDownTestSuite() {
        // The connection goes first, as it is open on the file that the database object owns.
        delete connection;
        delete database;
    }

    // The offset is added to a day number and not to the day of the month, so month ends work out:
    // one day before 2024-05-01 is 2024-04-30.
    static engine::ResultSet orders(int empresa, int dayOffset) {
        const std::string day = suite_db::storedDate(suite_db::serverDate());
        engine::DateTime date;
        engine::DateTime::parseIso(day, date);
        date = engine::DateTime::fromDays(date.toDays() + dayOffset);
        return connection->fetchAll(sourceFile("release/sql/Q_Principal.sql"),
                                    engine::Params().set("DATA_ABATE", date).set("CODIGO_EMPRESA", empresa));
    }

    // Takes two steps as the price line statement needs the payment form: the first column of the
    // order's form row is passed on as preco_vista.
    static engine::ResultSet lines(double ordem) {
        const engine::ResultSet forms =
            connection->fetchAll(sourceFile("release/sql/Q_FormaPagamento.sql"),
                                 engine::Params().set("id_ordem_compra_gado", ordem));
        return connection->fetchAll(sourceFile("release/sql/Q_LoteAbatePreco.sql"),
                                    engine::Params()
                                        .set("ID_ORDEM_COMPRA_GADO", ordem)
                                        .set("preco_vista", forms.rows[0][0].number()));
    }

    // The row must lie within the result and the name must be one of its columns; both are used as
    // they come.
    static std::string column(const engine::ResultSet& result, size_t row, const char* name) {
        return result.rows[row][result.columnIndex(name)].text();
    }

    // Static because the suite's setup and teardown are static, while googletest makes a new
    // fixture object for each test.
    static inline TestDatabase* database = nullptr;
    static inline engine::Connection* connection = nullptr;
};

TEST_F(DemoCases, CompaniesTheUserMayAndMayNotUse) {
    const engine::ResultSet companies = connection->fetchAll(sourceFile("release/sql/Q_Empresa.sql"));
    std::vector<std::string> codes;
    for (size_t i = 0; i < companies.rows.size(); ++i)
        codes.push_back(column(companies, i, "CODIGO_EMPRESA"));
    // Company 4 must not appear in the list the connected user gets.
    EXPECT_EQ(codes, (std::vector<std::string>{"1", "2", "3", "5"}));

    std::map<std::string, std::string> modes;
    for (int empresa : {1, 2, 3, 5}) {
        const engine::ResultSet parametro = connection->fetchAll(
            sourceFile("release/sql/Q_Parametro.sql"), engine::Params().set("CODIGO_EMPRESA", empresa));
        // Joins the three settings into one text: "01F" is release off, quota check on, method F.
        // An empty method adds nothing, hence the two-character "10" and "00", and a company
        // without a parameter row reads "none".
        modes[std::to_string(empresa)] = parametro.rows.empty()
                                             ? "none"
                                             : column(parametro, 0, "UTILIZA_LIBERACAO_PRECO") +
                                                   column(parametro, 0, "VALIDAR_COTA_OC") +
                                                   column(parametro, 0, "VALIDAR_COTA_METODO");
    }
    EXPECT_EQ(modes,
              (std::map<std::string, std::string>{{"1", "10"}, {"2", "00"}, {"3", "01F"}, {"5", "none"}}));
}

TEST_F(DemoCases, OrdersAroundTodayInEveryStatus) {
    // Gathered over three days and three companies and checked after the loops, as no single order
    // or day has to show every case.
    std::set<std::string> statuses, situations;
    bool contract = false, withoutPaymentForm = false, withoutCity = false;
    for (int day : {-1, 0, 1}) {
        for (int empresa : {1, 2, 3}) {
            const engine::ResultSet list = orders(empresa, day);
            // Each of the nine pairs of company and day must have an order, otherwise that day's
            // screen would be empty.
            EXPECT_FALSE(list.rows.empty()) << "company " << empresa << ", day " << day;
            for (size_t i = 0; i < list.rows.size(); ++i) {
                statuses.insert(column(list, i, "SITUACAO_OC"));
                situations.insert(column(list, i, "SITUACAO"));
                // The flags only ever go from false to true, so one matching order anywhere is
                // enough.
                contract |= list.rows[i][list.columnIndex("ID_CONTRATO_MP")].number() > 0;
                withoutCity |= column(list, i, "UF").empty();
                if (column(list, i, "SITUACAO_OC") == "CA") {
                    EXPECT_EQ(column(list, i, "SITUACAO"), "")
                        << "a cancelled order shows no price situation";
                }
                const engine::ResultSet forms =
                    connection->fetchAll(sourceFile("release/sql/Q_FormaPagamento.sql"),
                                         engine::Params().set("id_ordem_compra_gado", list.rows[i][0]));
                // An order counts as having no payment form when both columns of its form row are
                // 0.
                withoutPaymentForm |= forms.rows[0][0].number() == 0 && forms.rows[0][1].number() == 0;
            }
        }
    }
    // Comparing whole sets fails on a missing status and on an unexpected one. The situations are
    // only probed for two texts, because cancelled orders add an empty one.
    EXPECT_EQ(statuses, (std::set<std::string>{"AB", "AP", "PR", "AT", "FE", "CA"}));
    EXPECT_TRUE(situations.count("Aguardando Liberação Preço") && situations.count("Liberado"));
    EXPECT_TRUE(contract);
    EXPECT_TRUE(withoutPaymentForm);
    EXPECT_TRUE(withoutCity);
}

TEST_F(DemoCases, PriceLinesOnEverySideOfTheThresholds) {
    // Company 1's first order of the day: dead weight, cash, BOI quota 300.
    const engine::ResultSet shown = lines(orders(1, 0).rows.front()[0].number());
    // A multiset ignores the order of the lines but still notices if one of them appears twice.
    std::multiset<std::string> prices;
    for (size_t i = 0; i < shown.rows.size(); ++i) {
        EXPECT_EQ(column(shown, i, "TIPO_PESO"), "Morto") << "an order bought by dead weight";
        // Builds entries such as "BOI 330 0 L": species, unit price, quantity, and an L when a
        // releasing user is recorded.
        prices.insert(column(shown, i, "ESPECIE_NOTA") + " " + column(shown, i, "VALOR_UNITARIO") + " " +
                      column(shown, i, "QUANTIDADE") +
                      (column(shown, i, "USUARIO_LIBERACAO").empty() ? "" : " L"));
    }
    EXPECT_EQ(prices, (std::multiset<std::string>{
                          "BOI 320 10",    // above the quota and the calculated price
                          "BOI 330 0 L",   // no animals, but released
                          "VACA 300 10 L", // released
                          "BOI 305 10",    // typification discount and percentage bonus
                          "BOI 312 10",    // value bonus
                          "NOVILHA 290 8", // no quota: only the calculated price decides
                      }));
    // The two totals split the six lines: 330 and 300 are released, which leaves 320, 305, 312 and
    // 290 to be released, 4 + 2 = 6.
    EXPECT_EQ(column(shown, 0, "TOTAL_A_LIBERAR"), "4");
    EXPECT_EQ(column(shown, 0, "TOTAL_POSSUI_LIBERACAO"), "2");
}

TEST_F(DemoCases, ItemSituationsAgreeWithTheReleases) {
    int checked = 0;
    bool liveWeight = false;
    for (int day : {-1, 0, 1}) {
        // Company 2, whose modes read "00" in the test above, is left out.
        for (int empresa : {1, 3}) {
            const engine::ResultSet list = orders(empresa, day);
            for (size_t i = 0; i < list.rows.size(); ++i) {
                const engine::ResultSet shown = lines(list.rows[i][0].number());
                // Looked at before the skip below, so lines of cancelled orders count for the
                // live-weight check too.
                for (size_t j = 0; j < shown.rows.size(); ++j)
                    liveWeight |= column(shown, j, "TIPO_PESO") == "Vivo";
                // Without lines there is no total to read, and a cancelled order shows an empty
                // situation whatever its lines say.
                if (shown.rows.empty() || column(list, i, "SITUACAO_OC") == "CA")
                    continue;
                // One line still to be released is enough to keep the whole order waiting;
                // "Liberado" requires a total of 0.
                const bool pending = shown.rows[0][shown.columnIndex("TOTAL_A_LIBERAR")].number() > 0;
                EXPECT_EQ(column(list, i, "SITUACAO"), pending ? "Aguardando Liberação Preço" : "Liberado")
                    << "order " << list.rows[i][0].text();
                ++checked;
            }
        }
    }
    // Makes sure the comparison really ran: if nearly all orders were skipped, the loop would pass
    // without having proved anything.
    EXPECT_GT(checked, 10);
    EXPECT_TRUE(liveWeight) << "an order bought by live weight shows its live-weight lines";
}

} // namespace
