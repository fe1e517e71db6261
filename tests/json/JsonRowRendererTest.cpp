/*
 * Renders the current row of a real query through mapping tables and checks the JSON values, their
 * order and the errors. SetUp builds a fresh demo database in a temporary directory, opens one
 * query on it and loads the mapping tables; TearDown unloads them. Most tests push a single column
 * through a one-row table with a chosen kind, so one query serves every format. The first test
 * uses a loaded table instead, to cover several columns at once.
 */
#include "integration/json/JsonRowRenderer.h"
#include "integration/json/MappingTableBuilder.h"
#include "integration/json/UMapeamentoDadosParaJSON.h"
#include "platform/core/Exception.h"
#include "platform/data/Database.h"
#include "platform/data/Query.h"

#include <engine/Settings.h>
#include <suite_db/SuiteDb.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace integration::json;

namespace {

// The demo database, reached as Data_Base; one query holds a slaughter lot's price line beside literal
// columns for the values the demo does not carry (booleans in the suite's forms, nulls).
class JsonRowRenderer : public testing::Test {
protected:
    static constexpr const char* password = "senha-do-liberador";

    void SetUp() override {
        suite_db::install();
        const std::string path = dir.filePath(QStringLiteral("demo.db")).toStdString();
        suite_db::DemoOptions options;
        options.password = password;
        options.rolePassword = "SENHADAROLE1234567890ABCDEFGH";
        options.serverDate = "2024-05-10";
        suite_db::createDemo(path, options);
        // The alias has to exist before the query opens, because the SERVER NAME parameter below
        // refers to it. The query in turn finds its connection by the shared name Data_Base.
        engine::Settings::instance().set("aliases", "JSONDEMO", path);
        database.setDatabaseName(QStringLiteral("Data_Base"));
        database.setParams({QStringLiteral("SERVER NAME=JSONDEMO"), QStringLiteral("USER NAME=LIBERADOR"),
                            QStringLiteral("PASSWORD=%1").arg(QString::fromLatin1(password))});
        // The missing-column error quotes this name, so the last test depends on it.
        query.setObjectName(QStringLiteral("Q_Peso"));
        query.setDatabaseName(QStringLiteral("Data_Base"));
        query.setSql(
            {QStringLiteral("SELECT l.DATA_ABATE, l.NUMERO_LOTE SEQUENCIA, 1 CARCACA, p.PESO,"),
             QStringLiteral("       o.ID_ORDEM_COMPRA_GADO || '-' || l.NUMERO_LOTE ID_LOTE_ECOTRACE,"),
             QStringLiteral("       p.VALOR_UNITARIO, p.RASTREADO, 'n' MINUSCULO, 1 UM, 0 ZERO,"),
             QStringLiteral("       NULL NADA, 'X' OUTRO, 2.675 M_DOUBLE, -2.675 M_NEGATIVO, 1.005 M_UM,"),
             QStringLiteral("       '9.995' M_TEXTO, 0.004 M_ZERO, '12345678901234.565' M_GRANDE"),
             QStringLiteral("FROM ORVAN_PEC.ORDEM_COMPRA_GADO o, ORVAN_PEC.LOTE_ABATE l,"),
             QStringLiteral("     ORVAN_PEC.LOTE_ABATE_PRECO p"),
             QStringLiteral("WHERE l.ID_ORDEM_COMPRA_GADO = o.ID_ORDEM_COMPRA_GADO"),
             QStringLiteral("AND p.ID_LOTE_ABATE = l.ID_LOTE_ABATE AND p.PESO IS NOT NULL"),
             QStringLiteral("ORDER BY p.ID_LOTE_ABATE_PRECO")});
        query.open();
        // A fatal failure in SetUp skips the test body, so no test goes on to render from an empty
        // result.
        ASSERT_GT(query.recordCount(), 0);
        UMapeamentoDadosParaJSON_Initialization();
    }
    void TearDown() override { UMapeamentoDadosParaJSON_Finalization(); }

    // Renders one mapping row against the query's current record and returns only its value. The
    // table is built by hand and must be released by hand, so both the normal path and the
    // throwing path do it; the error tests take the second one.
    QJsonValue render(MappingRow row) {
        StringList* table = buildMappingTable({row}, EntryName::Column);
        JsonMembers members;
        try {
            members = renderCurrentRow(*table, query);
        } catch (...) {
            releaseMappingTable(table);
            throw;
        }
        releaseMappingTable(table);
        return members.value(0).second;
    }

    QTemporaryDir dir;
    platform::data::Database database;
    platform::data::Query query;
};

TEST_F(JsonRowRenderer, WeightTableFromADemoRowInTheTablesOrder) {
    const JsonMembers members = renderCurrentRow(*MapeamentoAtualizaPeso, query);
    QStringList keys;
    for (const auto& member : members)
        keys << member.first;
    EXPECT_EQ(keys,
              (QStringList{"in_dt_abate", "in_nr_sequencial", "in_nr_banda", "in_peso", "in_nr_lote_abate"}));
    // The demo's first weighed line, as its fixed seed and server date make it.
    EXPECT_EQ(members[0].second.toString(), "2024-05-09");
    EXPECT_EQ(members[1].second.toInteger(), 499);
    EXPECT_EQ(members[2].second.toInteger(), 1);
    EXPECT_DOUBLE_EQ(members[3].second.toDouble(), 5600.5) << "a weight keeps its fraction";
    // The SQL joins the purchase order's id and the lot number with a dash, so order 1 and lot 499
    // give 1-499.
    EXPECT_EQ(members[4].second.toString(), "1-499");
    EXPECT_TRUE(toJsonText(members).startsWith("{\"in_dt_abate\":\"2024-05-09\""));
}

TEST_F(JsonRowRenderer, EachKindHasItsFormat) {
    // A null becomes an empty string under tpString but a JSON null under tpDate and tpInteger. A
    // column named with a space or with nothing counts as having no source, so it renders like a
    // null instead of raising the missing-column error.
    const struct {
        MappingRow row;
        QJsonValue expected;
    } cases[] = {
        {{"RASTREADO", tpBoolean, "k"}, false},
        {{"MINUSCULO", tpBoolean, "k"}, false},
        {{"UM", tpBoolean, "k"}, true},
        {{"ZERO", tpBoolean, "k"}, false},
        {{"VALOR_UNITARIO", tpMoney, "k"}, 322.0},
        {{"SEQUENCIA", tpString, "k"}, QStringLiteral("499")},
        {{"NADA", tpString, "k"}, QString()},
        {{"NADA", tpDate, "k"}, QJsonValue::Null},
        {{"NADA", tpInteger, "k"}, QJsonValue::Null},
        {{" ", tpDate, "dt_alteracao_escala"}, QJsonValue::Null},
        {{" ", tpString, "faz_num_sisbov"}, QString()},
        {{"", tpString, "TituloCodDesconto"}, QString()},
    };
    // QJsonValue compares type as well as content, so lot 499 rendered as a number would not equal
    // the expected text.
    for (const auto& c : cases)
        EXPECT_EQ(render(c.row), c.expected) << c.row.column << " as kind " << int(c.row.kind);

    // The same column gives only the day under tpDate; tpDateTime adds the time, here midnight.
    EXPECT_EQ(render({"DATA_ABATE", tpDateTime, "k"}), QJsonValue(QStringLiteral("2024-05-09T00:00:00")));
}

// Binary floating point holds 2.675 just below the half (2.67499999...), so rounding the double gives
// 2.67; amounts round as the decimals they are written as.
TEST_F(JsonRowRenderer, MoneyRoundsToTheCentAsDecimalsRound) {
    // Compares the final text, so the number's written form counts too: 9.995 rounds to 10.00 and
    // is written 10, and 0.004 is written 0. Halves move away from zero, so -2.675 becomes -2.68.
    const struct {
        const char* column;
        QByteArray json;
    } cases[] = {
        {"M_DOUBLE", "{\"k\":2.68}"}, {"M_NEGATIVO", "{\"k\":-2.68}"}, {"M_UM", "{\"k\":1.01}"},
        {"M_TEXTO", "{\"k\":10}"},    {"M_ZERO", "{\"k\":0}"},
    };
    for (const auto& c : cases) {
        StringList* table = buildMappingTable({{c.column, tpMoney, "k"}}, EntryName::Column);
        EXPECT_EQ(toJsonText(renderCurrentRow(*table, query)), c.json) << c.column;
        releaseMappingTable(table);
    }
}

TEST_F(JsonRowRenderer, UnreadableValuesAndMissingColumnsAreClearErrors) {
    // Each message must name the column and the offending content, or the key when the column is
    // missing. M_GRANDE is a valid amount, but rounded to the cent it still needs 16 significant
    // digits, while a double guarantees only 15.
    const struct {
        MappingRow row;
        const char* message;
    } cases[] = {
        {{"OUTRO", tpBoolean, "k"}, "OUTRO holds \"X\""},
        {{"OUTRO", tpNumeric, "k"}, "OUTRO holds \"X\""},
        {{"OUTRO", tpDate, "k"}, "OUTRO holds \"X\""},
        {{"OUTRO", tpMoney, "k"}, "OUTRO holds \"X\""},
        {{"M_GRANDE", tpMoney, "k"}, "more digits than a JSON number keeps"},
        {{"NAO_EXISTE", tpString, "chave"}, "Q_Peso has no column NAO_EXISTE (key chave)"},
    };
    for (const auto& c : cases) {
        try {
            render(c.row);
            // Reached only when nothing was thrown. An exception of another type is not caught
            // here and fails the test through the framework.
            ADD_FAILURE() << c.row.column << " rendered";
        } catch (const platform::Exception& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

} // namespace
