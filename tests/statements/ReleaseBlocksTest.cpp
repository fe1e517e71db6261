/*
 * Runs the release statements against a temporary database and checks what they store, delete and
 * refresh in the release tables and the order items. SetUp gives each test a database of its own
 * with a quota, one order with an item in "A", and one lot of three price lines that start
 * unreleased. A test adds what further rows it needs, connects, runs statement files by path
 * through execute and fetch, and reads the tables back with plain queries. Expected dates come
 * from the server clock, which one test shifts for its own duration.
 */
#include "StatementDatabase.h"

#include <engine/Error.h>
#include <engine/ServerModule.h>

#include <gtest/gtest.h>

namespace statements {
namespace {

// The quota and the orders share this day, and the refresh test asks for the order list with
// engine::DateTime{2024, 5, 10}, so the two spellings must change together.
constexpr const char* dia = "2024-05-10";
constexpr const char* releaseBlock = "release/sql/Q_GerarLiberacaoPrecoLote.sql";
constexpr const char* removalBlock = "release/sql/Q_ExcluiLiberacaoPrecoLote.sql";

// Puts the server clock some days away from the machine's, so a date taken from the client would show.
class ServerClockAhead {
public:
    // Adds to the offset already in force instead of replacing it. With 3 days the shift is 3 *
    // 86400 = 259200 seconds, and the LL suffix keeps the product in 64 bits.
    explicit ServerClockAhead(int days)
        : m_previous(engine::serverClockOffsetSeconds()) {
        engine::setServerClockOffsetSeconds(m_previous + days * 86400LL);
    }
    // Runs on every way out of the test, an early return or an exception included, so later tests
    // in the process see the offset they expect.
    ~ServerClockAhead() { engine::setServerClockOffsetSeconds(m_previous); }
    // A copy would put the old offset back a second time, possibly while another instance still
    // relies on its own shift.
    ServerClockAhead(const ServerClockAhead&) = delete;
    ServerClockAhead& operator=(const ServerClockAhead&) = delete;

private:
    // The absolute offset from before construction. Nested instances unwind correctly because
    // locals are destroyed in reverse order.
    long long m_previous;
};

// Complete parameters for the release block, with defaults for what a test does not care about. A
// caller may chain another set on the result: the first test sets PRECO_ANTERIOR again to 12.5 and
// expects 12.5 in the table, so the later value must win over the 0 given here.
engine::Params releaseOf(long long linha, double precoLiberado = 330.25,
                         const std::string& justificativa = "Ok") {
    return engine::Params()
        .set("ID_LOTE_ABATE_PRECO", static_cast<double>(linha))
        .set("PRECO_ANTERIOR", 0)
        .set("PRECO_LIBERADO", precoLiberado)
        .set("JUSTIFICATIVA", justificativa);
}

// The stored releases, one line each: price line, previous price, released price, user, date, text.
std::vector<std::string> storedReleases(const engine::Connection& connection) {
    // Sorted by the release's own key, which comes from a sequence, so the lines appear in the
    // order the releases were made.
    const engine::ResultSet result =
        connection.fetchAll("SELECT ID_LOTE_ABATE_PRECO, PRECO_ANTERIOR, PRECO_LIBERADO, USUARIO_LIBERACAO, "
                            "DATA_LIBERACAO, JUSTIFICATIVA FROM ORVAN_PEC.LOTE_ABATE_PRECO_LIBERADO "
                            "ORDER BY ID_LOTE_ABATE_PRECO_LIBERADO");
    std::vector<std::string> rows;
    for (const auto& row : result.rows) {
        std::string line;
        for (const engine::Value& value : row) {
            // The bar is left out only while the line is still empty. That suits this query
            // because its first column is a price line's number, which gives non-empty text.
            line += line.empty() ? "" : "|";
            // Null shows as "~", so it cannot be mistaken for empty text in an expected line.
            line += value.isNull() ? std::string("~") : value.text();
        }
        rows.push_back(line);
    }
    return rows;
}

class ReleaseBlocks : public ::testing::Test {
protected:
    // Each insert needs the key returned by an earlier one: the item and the lot take the order's,
    // the price lines take the lot's. All three lines cost 320 and start out awaiting release,
    // which the counts in the tests build on.
    void SetUp() override {
        suite_db::Fixture& fixture = m_database.create();
        fixture.addQuota({.data = dia});
        m_ordem = fixture.addOrder({.dataAbate = dia});
        fixture.addItem({.ordem = m_ordem, .situacao = "A"});
        const long long lote = fixture.addLot({.ordem = m_ordem});
        for (long long& linha : m_linhas)
            linha = fixture.addPriceLine({.lote = lote, .valorUnitario = 320.0});
    }

    // Asks the screen's own price line statement for its pending total, taken from the first row.
    // An order without lines gives no rows and counts as 0, so a 0 alone does not tell "all
    // released" from "no lines".
    double pendingLines(const engine::Connection& connection) const {
        const engine::ResultSet result = fetch(
            connection, "release/sql/Q_LoteAbatePreco.sql",
            engine::Params().set("ID_ORDEM_COMPRA_GADO", static_cast<double>(m_ordem)).set("preco_vista", 1));
        return result.rows.empty() ? 0 : cell(result, 0, "TOTAL_A_LIBERAR").number();
    }

    StatementDatabase m_database;
    long long m_ordem = 0;
    // Keys in creation order. The tests pick lines by index and count on there being exactly
    // three.
    long long m_linhas[3] = {};
};

// The price, previous price and justification as bound; the user and the day from the server, even
// when its clock is days away from the machine's.
TEST_F(ReleaseBlocks, ReleaseStoresTheBoundValuesWithTheServersUserAndDate) {
    // Must stand before the expected day is computed and stay alive while the blocks run, so that
    // both see the shifted clock.
    const ServerClockAhead clock(3);
    const std::string today = suite_db::storedDate(suite_db::serverDate());
    const engine::Connection connection = m_database.connect();
    // The blanks around the text would vanish if the block trimmed it, and 12.5 differs from the
    // default 0, so a previous price that was not taken from the parameter would show.
    execute(connection, releaseBlock,
            releaseOf(m_linhas[0], 330.25, "  com brancos  ").set("PRECO_ANTERIOR", 12.5));
    // The line at index 1 is skipped on purpose: two of three lines are released, which leaves the
    // 1 pending line expected at the end.
    execute(connection, releaseBlock, releaseOf(m_linhas[2], 340));

    EXPECT_EQ(storedReleases(connection),
              (std::vector<std::string>{std::to_string(m_linhas[0]) + "|12.5|330.25|LIBERADOR|" + today +
                                            "|  com brancos  ",
                                        std::to_string(m_linhas[2]) + "|0|340|LIBERADOR|" + today + "|Ok"}));
    // The database is new for this test, so the first two keys must be 1 and 2.
    EXPECT_EQ(connection
                  .fetchAll("SELECT ID_LOTE_ABATE_PRECO_LIBERADO FROM ORVAN_PEC.LOTE_ABATE_PRECO_LIBERADO "
                            "ORDER BY 1")
                  .rows,
              (std::vector<std::vector<engine::Value>>{{1}, {2}}))
        << "keys drawn from the release sequence";
    EXPECT_EQ(pendingLines(connection), 1) << "the lot lines see the new releases";
}

// A line released twice fails on the database's one-release rule, the operator reads what it means,
// and the rollback takes back every release of the run.
TEST_F(ReleaseBlocks, SecondReleaseOfALineFailsAndTheRunRollsBack) {
    engine::Connection connection = m_database.connect();
    // Opened before the first release, so the rollback below covers the whole run and not just the
    // failing statement.
    connection.startTransaction();
    // Inside the open transaction this statement has to answer with a single row holding 1.
    EXPECT_EQ(fetch(connection, "release/sql/Q_Transacao.sql").rows,
              (std::vector<std::vector<engine::Value>>{{1}}));
    execute(connection, releaseBlock, releaseOf(m_linhas[0]));
    execute(connection, releaseBlock, releaseOf(m_linhas[1]));
    // The execute helper turns engine::Error into a runtime_error whose text starts with the file
    // name. Hence the wider catch and the search for the code anywhere in the text.
    try {
        execute(connection, releaseBlock, releaseOf(m_linhas[0]));
        ADD_FAILURE() << "a second release of a line was accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("ORA-00001"), std::string::npos) << error.what();
        // Cuts off everything before "ORA-", the file name included, because the message statement
        // is to receive the database's text alone.
        const std::string raw = std::string(error.what()).substr(std::string(error.what()).find("ORA-"));
        const engine::ResultSet message =
            fetch(connection, "errors/sql/Q_MensagemErro.sql", engine::Params().set("1", raw));
        // rfind with position 0 can match only at the very start, so a result of 0 means the
        // message begins with this sentence, whatever follows it.
        EXPECT_EQ(
            cell(message, 0, "MENSAGEM").text().rfind("Esta linha de preço do lote já possui liberação", 0),
            0u)
            << cell(message, 0, "MENSAGEM").text();
    }
    // The failed third release leaves the transaction open with two good ones in it. After the
    // rollback the table is empty and all 3 lines are pending again.
    connection.rollback();
    EXPECT_TRUE(storedReleases(connection).empty());
    EXPECT_EQ(pendingLines(connection), 3);
}

// Only the named line's release goes; the price line stays, and a line without a release is no error.
TEST_F(ReleaseBlocks, RemovalDeletesOnlyThatLinesRelease) {
    const engine::Connection connection = m_database.connect();
    execute(connection, releaseBlock, releaseOf(m_linhas[0]));
    execute(connection, releaseBlock, releaseOf(m_linhas[1], 335));

    // The first removal hits a line that has a release, the second one that never had any. The
    // release of the line at index 1 must survive both.
    execute(connection, removalBlock,
            engine::Params().set("ID_LOTE_ABATE_PRECO", static_cast<double>(m_linhas[0])));
    execute(connection, removalBlock,
            engine::Params().set("ID_LOTE_ABATE_PRECO", static_cast<double>(m_linhas[2])));

    const std::vector<std::string> left = storedReleases(connection);
    ASSERT_EQ(left.size(), 1u);
    // The text before the first bar is the price line's key, which is enough to tell whose release
    // is left.
    EXPECT_EQ(left[0].substr(0, left[0].find('|')), std::to_string(m_linhas[1]));
    EXPECT_EQ(connection.fetchAll("SELECT COUNT(*) FROM ORVAN_PEC.LOTE_ABATE_PRECO").rows[0][0].number(), 3);
    EXPECT_EQ(pendingLines(connection), 2) << "the line whose release went awaits one again";
}

// Every item of the order gets the code, no other order's item does, and the order's situation
// follows.
TEST_F(ReleaseBlocks, SituationRefreshWritesEveryItemOfTheOrderOnly) {
    // Gives the order a second item, so a refresh that touched just one would show, and adds
    // another order on the same day whose item must keep its "A".
    suite_db::Fixture& fixture = m_database.fixture();
    fixture.addItem({.ordem = m_ordem, .especie = suite_db::ref::especieVaca});
    const long long outra = fixture.addOrder({.dataAbate = dia});
    fixture.addItem({.ordem = outra, .situacao = "A"});
    const engine::Connection connection = m_database.connect();
    // One code per item in key order, so m_ordem gives two entries and the other order one.
    const auto situacoes = [&](long long ordem) {
        return columnText(
            connection.fetchAll("SELECT SITUACAO FROM ORVAN_PEC.ITEM_ORDEM_COMPRA_GADO WHERE "
                                "ID_ORDEM_COMPRA_GADO = :ORDEM ORDER BY ID_ITEM_ORDEM_COMPRA_GADO",
                                engine::Params().set("ORDEM", static_cast<double>(ordem))),
            "SITUACAO");
    };
    // Reads the situation from the screen's order list instead of the item table. Row 0 has to be
    // m_ordem's: the other order stays in "A" and could not show "Liberado".
    const auto listSituation = [&] {
        const engine::ResultSet list =
            fetch(connection, "release/sql/Q_Principal.sql",
                  engine::Params().set("DATA_ABATE", engine::DateTime{2024, 5, 10}).set("CODIGO_EMPRESA", 1));
        return cell(list, 0, "SITUACAO").text();
    };

    struct Step {
        const char* situacao;
        const char* texto;
    };
    // "L" comes first because the order's first item already starts in "A"; beginning with "A"
    // could pass for that item without any write. The second step then proves the way back.
    for (const Step& step : {Step{"L", "Liberado"}, Step{"A", "Aguardando Liberação Preço"}}) {
        SCOPED_TRACE(step.situacao);
        execute(connection, "release/sql/Q_AtualizaItem.sql",
                engine::Params()
                    .set("situacao", step.situacao)
                    .set("id_ordem_compra_gado", static_cast<double>(m_ordem)));
        EXPECT_EQ(situacoes(m_ordem), (std::vector<std::string>{step.situacao, step.situacao}));
        EXPECT_EQ(situacoes(outra), (std::vector<std::string>{"A"}));
        EXPECT_EQ(listSituation(), step.texto);
    }
}

// The quota-item release stores the bound values with the server's user and day and gives the item the
// released price (the one parameter at both of its places) and "L"; its removal takes every release of
// the order's species and gives the item back the price it is given and "A".
TEST_F(ReleaseBlocks, QuotaReleaseAndItsRemoval) {
    suite_db::Fixture& fixture = m_database.fixture();
    // Starts at 280 and "A". The release has to change both values and the removal has to bring
    // both back.
    const long long vaca = fixture.addItem(
        {.ordem = m_ordem, .especie = suite_db::ref::especieVaca, .valorArroba = 280.0, .situacao = "A"});
    const engine::Connection connection = m_database.connect();
    // Price and situation as one text, such as "280|A". The at calls throw if the item's row is
    // gone, so a block that deleted the item would fail the test.
    const auto item = [&] {
        const engine::ResultSet row =
            connection.fetchAll("SELECT VALOR_ARROBA, SITUACAO FROM ORVAN_PEC.ITEM_ORDEM_COMPRA_GADO WHERE "
                                "ID_ITEM_ORDEM_COMPRA_GADO = :ITEM",
                                engine::Params().set("ITEM", static_cast<double>(vaca)));
        return row.rows.at(0).at(0).text() + "|" + row.rows.at(0).at(1).text();
    };
    // The literal 2 has to be the same species as especieVaca, which the release below binds;
    // otherwise no row would be found. The key is not selected, so the expected line holds only
    // bound values and the server's user and day.
    const auto releases = [&] {
        const engine::ResultSet rows = connection.fetchAll(
            "SELECT CODIGO_EMPRESA, FORMA_PAGAMENTO, VALOR_ARROBA_ANTERIOR, VALOR_ARROBA_LIBERADO, "
            "DATA_VENCIMENTO, "
            "JUSTIFICATIVA, USUARIO, DATA FROM ORVAN_PEC.LIBERACAO_COTA WHERE ID_ESPECIE_GADO = 2");
        std::vector<std::string> lines;
        for (const auto& row : rows.rows) {
            std::string line;
            for (const engine::Value& value : row) {
                line += line.empty() ? "" : "|";
                line += value.text();
            }
            lines.push_back(line);
        }
        return lines;
    };
    const std::string today = suite_db::storedDate(suite_db::serverDate());
    // The released price is bound once, yet 291.75 must turn up both in the release row and on the
    // item.
    execute(connection, "release/sql/Q_GerarLiberacao.sql",
            engine::Params()
                .set("CODIGO_EMPRESA", 1)
                .set("ID_ORDEM_COMPRA_GADO", static_cast<double>(m_ordem))
                .set("ID_ESPECIE_GADO", suite_db::ref::especieVaca)
                .set("FORMA_PAGAMENTO", "PR")
                .set("VALOR_ARROBA_ANTERIOR", 280)
                .set("VALOR_ARROBA_LIBERADO", 291.75)
                .set("DATA_VENCIMENTO", engine::DateTime{2024, 5, 10})
                .set("JUSTIFICATIVA", "Cota superada")
                .set("ID_ITEM_ORDEM_COMPRA_GADO", static_cast<double>(vaca)));
    EXPECT_EQ(releases(), (std::vector<std::string>{
                              "1|PR|280|291.75|2024-05-10 00:00:00|Cota superada|LIBERADOR|" + today}));
    EXPECT_EQ(item(), "291.75|L");

    // No release key is passed: order and species select the rows to delete. The 280 is the item's
    // starting price, bound here by the caller.
    execute(connection, "release/sql/Q_ExcluiLiberacao.sql",
            engine::Params()
                .set("ID_ORDEM_COMPRA_GADO", static_cast<double>(m_ordem))
                .set("ID_ESPECIE_GADO", suite_db::ref::especieVaca)
                .set("VALOR_ARROBA", 280)
                .set("ID_ITEM_ORDEM_COMPRA_GADO", static_cast<double>(vaca)));
    EXPECT_TRUE(releases().empty());
    EXPECT_EQ(item(), "280|A");
}

} // namespace
} // namespace statements
