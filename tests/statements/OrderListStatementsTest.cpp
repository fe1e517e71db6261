/*
 * Checks the statements behind the order list: the orders of a company and day, the companies a
 * login may choose, and the parameters of the chosen company. Each test creates its own database
 * with the companies it needs, fetches the statement over a connection and compares the rows as
 * text. Null is written as "~" in these texts, which keeps it apart from an empty string.
 */
#include "StatementDatabase.h"

#include <gtest/gtest.h>

namespace statements {
namespace {

using suite_db::Order;
namespace ref = suite_db::ref;

constexpr const char* dia = "2024-05-10";

// Builds the date value used both as a statement parameter and as an expected cell. The text must
// be a well-formed ISO date, since parseIso fills "value" and the result is used as it is.
engine::Value date(const char* iso) {
    engine::DateTime value;
    engine::DateTime::parseIso(iso, value);
    return value;
}

// One row of the order list in a line: key, status text and code, price situation, state, city,
// contract.
std::vector<std::string> listed(const engine::ResultSet& result) {
    // Joining the columns into one string per row lets a single vector comparison check the number
    // of rows, their sequence and their contents.
    std::vector<std::string> rows;
    const auto text = [&](std::size_t row, const char* column) {
        const engine::Value value = cell(result, row, column);
        return value.isNull() ? std::string("~") : value.text();
    };
    for (std::size_t row = 0; row < result.rows.size(); ++row) {
        rows.push_back(text(row, "ID_ORDEM_COMPRA_GADO") + "|" + text(row, "DESC_SITUACAO_OC") + "|" +
                       text(row, "SITUACAO_OC") + "|" + text(row, "SITUACAO") + "|" + text(row, "UF") + "|" +
                       text(row, "DESCRICAO") + "|" + text(row, "ID_CONTRATO_MP"));
    }
    return rows;
}

// Every order of the company slaughtered that day, whatever its status, in key order; the city only
// where the property's postal code leads to one.
TEST(OrderList, ListsEveryOrderOfTheCompanyAndDay) {
    StatementDatabase database;
    suite_db::Fixture& fixture =
        database.create({suite_db::Company{}, suite_db::Company{.codigo = 2, .razaoSocial = "OUTRA"}});
    // Adds an order on the common day unless it names its own, and one item with the given status.
    // A null status would leave the order without items.
    const auto addOrder = [&](Order order, const char* situacaoItens) {
        order.dataAbate = order.dataAbate.empty() ? dia : order.dataAbate;
        const long long id = fixture.addOrder(order);
        if (situacaoItens)
            fixture.addItem({.ordem = id, .situacao = situacaoItens});
        return id;
    };
    // The keys are added out of sequence, so the sorted result can't come from insertion. Orders
    // 60 (next day) and 70 (company 2) must be left out. Item status "A" reads as waiting for the
    // price release and "L" as released, but the cancelled order 20 shows no price situation in
    // spite of its "A" item.
    addOrder({.id = 50, .situacao = "AT", .idContratoMp = 5}, "L");
    addOrder({.id = 10, .situacao = "AB"}, "A");
    addOrder({.id = 30, .situacao = "PR", .propriedade = "FAZENDA NOVA", .cep = ref::cepDesconhecido}, "L");
    addOrder({.id = 20, .situacao = "CA"}, "A");
    addOrder({.id = 40, .situacao = "FE", .propriedade = "FAZENDA RURAL", .cep = ref::cepSemCidade}, "A");
    addOrder({.id = 60, .dataAbate = "2024-05-11"}, "A");
    addOrder({.id = 70, .empresa = 2}, "A");

    const engine::ResultSet result =
        fetch(database.connect(), "release/sql/Q_Principal.sql",
              engine::Params().set("DATA_ABATE", date(dia)).set("CODIGO_EMPRESA", 1.0));
    EXPECT_EQ(listed(result), (std::vector<std::string>{
                                  "10|Aberta|AB|Aguardando Liberação Preço|MS|CAMPO GRANDE|~",
                                  "20|Cancelada|CA|~|MS|CAMPO GRANDE|~",
                                  "30|Programada|PR|Liberado|~|~|~",
                                  "40|Fechada|FE|Aguardando Liberação Preço|~|~|~",
                                  "50|Abatida|AT|Liberado|MS|CAMPO GRANDE|5",
                              }));
    // The cells of row 0 are read next, so an empty result has to end the test here. That row is
    // order 10, the lowest key, and it shows the fixture's default producer, property, buyer and
    // issue date.
    ASSERT_FALSE(result.rows.empty());
    EXPECT_EQ(cell(result, 0, "PECUARISTA").text(), "JOAO DA SILVA");
    EXPECT_EQ(cell(result, 0, "PROPRIEDADE_RURAL").text(), "FAZENDA SANTA FE");
    EXPECT_EQ(cell(result, 0, "USUARIO").text(), "COMPRADOR");
    EXPECT_EQ(cell(result, 0, "DATA_ABATE"), date(dia));
    EXPECT_EQ(cell(result, 0, "DATA_EMISSAO"), date("2024-05-08"));
}

// Only the companies the login may work for, by code as a number (10 after 2), labelled "(code) name".
TEST(OrderList, CompanyListFollowsTheLoginsPermissions) {
    StatementDatabase database;
    // The second argument lists the companies the default login may use, deliberately unsorted.
    // Company 3 exists but is not in it. Sorted as text, 10 would come before 2.
    suite_db::Fixture& fixture = database.create(
        {suite_db::Company{}, suite_db::Company{.codigo = 2, .razaoSocial = "FRIGORÍFICO PANTANAL S/A"},
         suite_db::Company{.codigo = 3, .razaoSocial = "FRIGORIFICO CERRADO LTDA"},
         suite_db::Company{.codigo = 10, .razaoSocial = "FRIGORIFICO DEZ"}},
        {10, 2, 1});
    // The permissions of the two logins don't overlap, so the same statement must give each a
    // different list, depending only on who is connected.
    fixture.createLogin("OUTRO", "senha-do-outro", {3});

    const engine::ResultSet mine = fetch(database.connect(), "release/sql/Q_Empresa.sql");
    EXPECT_EQ(columnText(mine, "CODIGO_EMPRESA"), (std::vector<std::string>{"1", "2", "10"}));
    EXPECT_EQ(columnText(mine, "EMPRESA"),
              (std::vector<std::string>{"(1) FRIGORIFICO ORVAN LTDA", "(2) FRIGORÍFICO PANTANAL S/A",
                                        "(10) FRIGORIFICO DEZ"}));
    const engine::ResultSet other =
        fetch(database.connect("OUTRO", "senha-do-outro"), "release/sql/Q_Empresa.sql");
    EXPECT_EQ(columnText(other, "EMPRESA"), (std::vector<std::string>{"(3) FRIGORIFICO CERRADO LTDA"}));
}

TEST(OrderList, ParametersOfTheChosenCompanyOnly) {
    StatementDatabase database;
    // The three companies cover a set flag, an unset flag with a quota method, and a missing
    // parameter row.
    database.create(
        {suite_db::Company{.utilizaLiberacaoPreco = 1},
         suite_db::Company{.codigo = 3,
                           .razaoSocial = "METODO F",
                           .utilizaLiberacaoPreco = std::nullopt,
                           .validarCotaOc = 1,
                           .validarCotaMetodo = "F"},
         suite_db::Company{.codigo = 5, .razaoSocial = "SEM PARAMETRO", .parametroOrdemCompra = false}});
    const engine::Connection connection = database.connect();
    // Returns every row found, so a statement that ignored the company would give too many. No row
    // at all gives an empty vector, which differs from a row of nulls: company 5 against the "~"
    // of company 3.
    const auto parametro = [&](int empresa) {
        const engine::ResultSet result =
            fetch(connection, "release/sql/Q_Parametro.sql", engine::Params().set("CODIGO_EMPRESA", empresa));
        std::vector<std::string> rows;
        for (std::size_t row = 0; row < result.rows.size(); ++row) {
            rows.push_back(columnText(result, "UTILIZA_LIBERACAO_PRECO")[row] + "|" +
                           columnText(result, "VALIDAR_COTA_OC")[row] + "|" +
                           columnText(result, "VALIDAR_COTA_METODO")[row]);
        }
        return rows;
    };
    EXPECT_EQ(parametro(1), (std::vector<std::string>{"1|0|~"}));
    EXPECT_EQ(parametro(3), (std::vector<std::string>{"~|1|F"}));
    EXPECT_EQ(parametro(5), (std::vector<std::string>{}));
}

} // namespace
} // namespace statements
