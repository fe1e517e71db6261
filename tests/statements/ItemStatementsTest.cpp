/*
 * Checks the statements that show a purchase order's payment forms and its items with quota price,
 * release and situation. A test creates a database through the fixture, adds just the quotas,
 * orders and items its cases need, runs the statement file for one order and compares columns as
 * text, where "~" stands for null. Several cases share a database, so each adds an order of its
 * own and queries by that id. Fields left out of the designated initializers keep the fixture's
 * defaults, and some expected values rest on those defaults.
 */
#include "StatementDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace statements {
namespace {

using suite_db::Order;
namespace ref = suite_db::ref;

// The slaughter date of the orders here, and the date of the quotas meant to match them.
constexpr const char* dia = "2024-05-10";
constexpr const char* itemStatement = "release/sql/Q_Itens.sql";

// The id is bound as a double, which holds whole numbers exactly up to 2^53, far above the ids a
// fixture makes.
engine::Params ofOrder(long long ordem) {
    return engine::Params().set("id_ordem_compra_gado", static_cast<double>(ordem));
}

// Whether the order has a cash and a term payment form, each counted once however often registered.
TEST(ItemStatements, PaymentFormsOfTheOrder) {
    struct Case {
        std::vector<std::string> formas;
        const char* avistaAprazo;
    };
    // The empty list must still give one row with two zeros, and the doubled forms must give 1|1
    // and not 2|2.
    const Case cases[] = {
        {{"VI"}, "1|0"},
        {{"PR"}, "0|1"},
        {{"PR", "VI"}, "1|1"},
        {{}, "0|0"},
        {{"VI", "VI", "PR", "PR"}, "1|1"},
    };
    StatementDatabase database;
    suite_db::Fixture& fixture = database.create();
    const engine::Connection connection = database.connect();
    for (const Case& c : cases) {
        // A new order per case, so forms registered for an earlier case cannot count towards this
        // one.
        const long long ordem = fixture.addOrder({.dataAbate = dia, .formasPagamento = c.formas});
        const engine::ResultSet result =
            fetch(connection, "release/sql/Q_FormaPagamento.sql", ofOrder(ordem));
        ASSERT_EQ(result.rows.size(), 1u);
        EXPECT_EQ(cell(result, 0, "AVISTA").text() + "|" + cell(result, 0, "APRAZO").text(), c.avistaAprazo)
            << "order " << ordem << " with " << c.formas.size() << " form(s)";
    }
}

// Sorted by species and payment form, since the statement orders by species only.
std::vector<std::string> itemLines(const engine::ResultSet& result, const std::vector<std::string>& columns) {
    // Joins the asked columns of a row with "|" and sorts the finished lines, so the two BOI rows
    // compare the same whichever the database returns first. Sorting works by species and form
    // only if the caller names those columns first.
    std::vector<std::string> lines;
    for (std::size_t row = 0; row < result.rows.size(); ++row) {
        std::string line;
        for (const std::string& column : columns) {
            // The separator is left out while the line is still empty, so the first column asked
            // for must have text; a null counts, as it reads "~".
            line += line.empty() ? "" : "|";
            line += columnText(result, column)[row];
        }
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Quota price per payment form, the species' release shown on each of its items whatever their form,
// the order's situation on every row.
TEST(ItemStatements, ItemsWithQuotaAndRelease) {
    StatementDatabase database;
    suite_db::Fixture& fixture = database.create();
    fixture.addQuota({.data = dia, .especie = ref::especieBoi, .precoAvista = 300.0, .precoAprazo = 305.0});
    // A quota for the same day and species in another state. A statement that ignored the state
    // would show its price of 1 or return extra rows.
    fixture.addQuota(
        {.data = dia, .especie = ref::especieBoi, .uf = "GO", .precoAvista = 1.0, .precoAprazo = 1.0});
    const long long ordem = fixture.addOrder({.dataAbate = dia, .formasPagamento = {"VI", "PR"}});
    fixture.addItem({.ordem = ordem, .especie = ref::especieBoi, .valorArroba = 310.0, .situacao = "A"});
    fixture.addItem({.ordem = ordem,
                     .especie = ref::especieBoi,
                     .formaPagamento = "PR",
                     .valorArroba = 312.0,
                     .situacao = "A"});
    // No quota and no release exist for VACA or NOVILHA, so these rows must keep their own price
    // and show null in the quota and release columns.
    fixture.addItem({.ordem = ordem, .especie = ref::especieVaca, .valorArroba = 290.0});
    fixture.addItem({.ordem = ordem,
                     .especie = ref::especieNovilha,
                     .formaPagamento = "PR",
                     .valorArroba = 295.0,
                     .situacao = "L"});
    // 53 characters plus 60 make 113, enough to be cut at 100. The accented letters stand before
    // the cut, so counting bytes would give a different result.
    const std::string justificativa =
        "Preço de mercado acima da cota, negociação é urgente " + std::string(60, 'x');
    // One release for the species, although the order has two BOI items. Both must show 320 as
    // released price, and VALOR_ARROBA must show the release's previous price of 305 in place of
    // the items' own 310 and 312.
    fixture.addQuotaRelease({.ordem = ordem,
                             .especie = ref::especieBoi,
                             .valorArrobaAnterior = 305.0,
                             .valorArrobaLiberado = 320.0,
                             .justificativa = justificativa,
                             .data = dia});
    // An item of another order with the same species and date; it must not add a row to the four
    // expected.
    const long long outra = fixture.addOrder({.dataAbate = dia});
    fixture.addItem({.ordem = outra, .especie = ref::especieBoi});

    const engine::ResultSet result = fetch(database.connect(), itemStatement, ofOrder(ordem));
    // Compared without sorting, because the order by species is the statement's own promise.
    EXPECT_EQ(columnText(result, "DESCRICAO_ESPECIE"),
              (std::vector<std::string>{"BOI", "BOI", "NOVILHA", "VACA"}));
    EXPECT_EQ(itemLines(result, {"DESCRICAO_ESPECIE", "FORMA_PAGAMENTO", "DESCRICAO_FORMA_PGTO", "VALOR_COTA",
                                 "VALOR_ARROBA", "PRECO_LIBERADO", "VALOR_ARROBA_ANTERIOR", "SITUACAO"}),
              (std::vector<std::string>{
                  "BOI|PR|A Prazo|305|305|320|305|A",
                  "BOI|VI|A Vista|300|305|320|305|A",
                  "NOVILHA|PR|A Prazo|~|295|~|~|L",
                  "VACA|VI|A Vista|~|290|~|~|~",
              }));
    // DATA_COTA is filled even for the species without a quota, so the date comes from the order
    // and not from a quota row. The situation text is the same on the four rows though the items
    // hold A, L or none.
    EXPECT_EQ(
        itemLines(result, {"DESCRICAO_ESPECIE", "FORMA_PAGAMENTO", "SELECIONADO", "DATA_LIBERACAO",
                           "USUARIO_LIBERACAO", "DATA_COTA", "ID_ORDEM_COMPRA_GADO", "DESCRICAO_SITUACAO"}),
        (std::vector<std::string>{
            "BOI|PR|0|2024-05-10 00:00:00|LIBERADOR|2024-05-10 00:00:00|" + std::to_string(ordem) +
                "|Aguardando Liberação Preço",
            "BOI|VI|0|2024-05-10 00:00:00|LIBERADOR|2024-05-10 00:00:00|" + std::to_string(ordem) +
                "|Aguardando Liberação Preço",
            "NOVILHA|PR|0|~|~|2024-05-10 00:00:00|" + std::to_string(ordem) + "|Aguardando Liberação Preço",
            "VACA|VI|0|~|~|2024-05-10 00:00:00|" + std::to_string(ordem) + "|Aguardando Liberação Preço",
        }));
    // Cut at 100 characters, not bytes: the four accented letters count once each.
    for (std::size_t row = 0; row < 2; ++row)
        EXPECT_EQ(cell(result, row, "JUSTIFICATIVA_LIBERACAO").text(), justificativa.substr(0, 104));
    // Row 2 is NOVILHA, the first row after the two BOI items and one without a release.
    EXPECT_TRUE(cell(result, 2, "JUSTIFICATIVA_LIBERACAO").isNull());
}

// The company's PARAMETROS row picks the slaughter date or the purchase date (not the keying-in
// date); the lot lines' own parameter row has no say here.
TEST(ItemStatements, QuotaDateFollowsTheCompanyParameter) {
    StatementDatabase database;
    // Company 1 sets only the parameter of the lot lines, which must change nothing here, so it
    // stays with the slaughter date. Company 2 sets the one that switches the quota to the
    // purchase date.
    suite_db::Fixture& fixture = database.create(
        {suite_db::Company{.cotaAbateDataDigitacaoOc = 1},
         suite_db::Company{.codigo = 2, .razaoSocial = "DATA DA COMPRA", .cotaAbateDataDigitacao = 1}});
    // Three days with three different prices, so the price alone tells which date was used: 300
    // for the slaughter date, 260 for the purchase date, and 250 for the keying-in date, which
    // must not appear.
    for (int empresa : {1, 2}) {
        fixture.addQuota({.empresa = empresa, .data = dia, .precoAvista = 300.0});
        fixture.addQuota({.empresa = empresa, .data = "2024-05-08", .precoAvista = 250.0});
        fixture.addQuota({.empresa = empresa, .data = "2024-05-07", .precoAvista = 260.0});
    }
    struct Case {
        int empresa;
        const char* dataCota;
        const char* valorCota;
    };
    for (const Case& c : {Case{1, "2024-05-10 00:00:00", "300"}, Case{2, "2024-05-07 00:00:00", "260"}}) {
        SCOPED_TRACE(c.empresa);
        // The three dates of the order differ and each has a quota, so a wrong choice gives a
        // wrong price and not just a missing one.
        const long long ordem = fixture.addOrder({.empresa = c.empresa,
                                                  .dataAbate = dia,
                                                  .dataEmissao = "2024-05-08",
                                                  .dataCompra = "2024-05-07"});
        fixture.addItem({.ordem = ordem});
        const engine::ResultSet result = fetch(database.connect(), itemStatement, ofOrder(ordem));
        EXPECT_EQ(columnText(result, "DATA_COTA"), (std::vector<std::string>{c.dataCota}));
        EXPECT_EQ(columnText(result, "VALOR_COTA"), (std::vector<std::string>{c.valorCota}));
    }
}

// Items are listed only with the company's PARAMETROS row; a postal code without a city leaves them
// listed, without a quota.
TEST(ItemStatements, ItemsNeedTheCompanyParametersButNotACity) {
    StatementDatabase database;
    // Company 2 exists but has no PARAMETROS row.
    suite_db::Fixture& fixture = database.create(
        {suite_db::Company{},
         suite_db::Company{.codigo = 2, .razaoSocial = "SEM PARAMETROS", .parametros = false}});
    fixture.addQuota({.data = dia});
    struct Case {
        const char* name;
        Order order;
        // An empty list means the item is not listed at all, while {"~"} means one row with a null
        // quota.
        std::vector<std::string> valorCota;
    };
    // The last case is the control: with nothing but defaults the quota of 300 is found, so the
    // nulls above come from the postal code.
    const Case cases[] = {
        {"company without parameters", {.empresa = 2}, {}},
        {"unknown postal code", {.propriedade = "FAZENDA NOVA", .cep = ref::cepDesconhecido}, {"~"}},
        {"postal code without a city", {.propriedade = "FAZENDA RURAL", .cep = ref::cepSemCidade}, {"~"}},
        {"known city", {}, {"300"}},
    };
    // Taken by copy because the array is const and the slaughter date, which the cases leave out,
    // is filled in below.
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        c.order.dataAbate = dia;
        const long long ordem = fixture.addOrder(c.order);
        fixture.addItem({.ordem = ordem});
        EXPECT_EQ(columnText(fetch(database.connect(), itemStatement, ofOrder(ordem)), "VALOR_COTA"),
                  c.valorCota);
    }
}

} // namespace
} // namespace statements
