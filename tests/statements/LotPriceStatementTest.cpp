/*
 * Runs the price line statement against a test database and checks which lines of an order it
 * returns, in what sequence and with which column values. SetUp creates three companies and their
 * quotas; a test then builds an order, a lot and its lines through the helpers, adds releases
 * where the case needs them, and calls lines() last to fetch the rows. The helpers pass ids along,
 * so an order must exist before its lot, a lot before its lines and a line before its release. The
 * prices in the cases are chosen against the quotas of SetUp, so changing a quota moves the
 * expected results too.
 */
#include "StatementDatabase.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>

namespace statements {
namespace {

using suite_db::Order;
using suite_db::PriceLine;
namespace ref = suite_db::ref;

constexpr const char* lotStatement = "release/sql/Q_LoteAbatePreco.sql";
// Shared by the quotas, by orders that name no slaughter date and by the releases. Quotas are
// looked up by day, so an order on another day would find none of the 300 / 280 prices the cases
// rely on.
constexpr const char* dia = "2024-05-10";

// Company 1 buys by the arroba; company 2 by the kilogram; company 3 takes the quota of the
// keying-in date. The MS quota of the slaughter day is 300 cash / 305 on term for BOI and 280 / 285
// for VACA; NOVILHA has none. Company 1 also quotes BOI in GO (310), company 3 on the keying-in date
// (250) and on the purchase date (260).
class LotPriceStatement : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so the companies and quotas are
    // created again every time and no test sees the orders of another.
    void SetUp() override {
        suite_db::Company porArroba;
        suite_db::Company porQuilo{.codigo = 2, .razaoSocial = "FRIGORIFICO QUILO", .unidadeCompra = "KG"};
        suite_db::Company dataDigitacao{
            .codigo = 3, .razaoSocial = "FRIGORIFICO DIGITACAO", .cotaAbateDataDigitacaoOc = 1};
        m_fixture = &m_database.create({porArroba, porQuilo, dataDigitacao});
        // All three companies get the same quotas on the slaughter day. For company 3 they are
        // there to be passed over: a lookup by the wrong date would return 300 instead of failing
        // to find anything.
        for (int empresa : {1, 2, 3}) {
            m_fixture->addQuota({.empresa = empresa, .data = dia, .especie = ref::especieBoi});
            m_fixture->addQuota({.empresa = empresa,
                                 .data = dia,
                                 .especie = ref::especieVaca,
                                 .precoAvista = 280.0,
                                 .precoAprazo = 285.0});
        }
        m_fixture->addQuota(
            {.empresa = 1, .data = dia, .uf = "GO", .precoAvista = 310.0, .precoAprazo = 315.0});
        // Three different BOI prices for company 3 show which date was used: 250 for the keying-in
        // date, 260 for the purchase date, 300 for the slaughter day. The test of the quota date
        // expects 250.
        m_fixture->addQuota({.empresa = 3, .data = dataEmissao, .precoAvista = 250.0, .precoAprazo = 255.0});
        m_fixture->addQuota({.empresa = 3, .data = dataCompra, .precoAvista = 260.0, .precoAprazo = 265.0});
    }

    static constexpr const char* dataEmissao = "2024-05-08";
    static constexpr const char* dataCompra = "2024-05-07";

    // Fills in the slaughter day only when the caller left it empty, so a case can still choose
    // its own. The order is taken by value, which leaves the caller's case untouched.
    long long order(Order order = {}) {
        if (order.dataAbate.empty())
            order.dataAbate = dia;
        return m_fixture->addOrder(order);
    }
    long long lot(long long ordem) { return m_fixture->addLot({.ordem = ordem}); }
    // Overwrites whatever lot the caller's line carries. Because the line is a copy, one constant
    // such as "plain" can be added to the lots of several orders.
    long long line(long long lote, PriceLine priceLine) {
        priceLine.lote = lote;
        return m_fixture->addPriceLine(priceLine);
    }
    // Sets only the line and the date; the released price of 330, the user and the justification
    // that the column test expects come from the defaults of the fixture's release.
    void release(long long linha) { m_fixture->addRelease({.linha = linha, .data = dia}); }

    // Reads over a connection opened for this call, after the test has added its data. precoVista
    // 1 asks for the cash quota and 0 for the term quota, 300 against 305 for BOI in MS. The order
    // id goes in as a double, which holds whole numbers exactly up to 2^53.
    engine::ResultSet lines(long long ordem, int precoVista = 1) const {
        return fetch(m_database.connect(), lotStatement,
                     engine::Params()
                         .set("ID_ORDEM_COMPRA_GADO", static_cast<double>(ordem))
                         .set("preco_vista", precoVista));
    }

    // The result row of a price line; fails the test when the line is not shown.
    static std::size_t rowOf(const engine::ResultSet& result, long long linha) {
        // Searches by id instead of relying on a position, so tests of the shares don't depend on
        // how the statement sorts its rows. Both sides are whole numbers held as doubles, which
        // makes the exact comparison sound.
        for (std::size_t row = 0; row < result.rows.size(); ++row) {
            if (cell(result, row, "ID_LOTE_ABATE_PRECO").number() == static_cast<double>(linha))
                return row;
        }
        throw std::out_of_range("line " + std::to_string(linha) + " is not shown");
    }

    StatementDatabase m_database;
    // Null until SetUp has stored the address of the fixture that create() returns by reference;
    // every helper that adds data goes through it.
    suite_db::Fixture* m_fixture = nullptr;
};

// "released" is input and makes the test add a release for the line; "shown" is the expected
// outcome. They differ where a release doesn't help, as for live weight in an order bought by dead
// weight.
struct VisibilityCase {
    const char* name;
    PriceLine line;
    bool released;
    bool shown;
};

// A cash order bought by dead weight: which of its lines need or carry a release.
TEST_F(LotPriceStatement, ShowsTheLinesAboveBothPricesAndTheReleasedOnes) {
    // An unreleased line must be above both the quota (300 for BOI) and its calculated price, and
    // equality is not enough: 305 beats the quota but not an original price of 308. The 3 %
    // typification discount and the 2 % bonus are both taken from the original price, 310 - 9.3 +
    // 6.2 = 306.9, so 306.91 is shown and 306.90 is not. With the invoice species VACA, 290 is
    // measured against 280; the BOI quota would have hidden it.
    const VisibilityCase cases[] = {
        {"above the quota and the calculated price",
         {.valorUnitario = 320.0, .valorUnitarioOriginal = 300.0},
         false,
         true},
        {"equal to the quota", {.valorUnitario = 300.0, .valorUnitarioOriginal = 290.0}, false, false},
        {"equal to the calculated price",
         {.valorUnitario = 310.0, .valorUnitarioOriginal = 310.0},
         false,
         false},
        {"below the quota", {.valorUnitario = 295.0, .valorUnitarioOriginal = 280.0}, false, false},
        {"below the calculated price",
         {.valorUnitario = 305.0, .valorUnitarioOriginal = 308.0},
         false,
         false},
        {"no animals", {.quantidade = 0, .valorUnitario = 320.0}, false, false},
        {"no animals but released", {.quantidade = 0, .valorUnitario = 320.0}, true, true},
        {"below everything but released",
         {.valorUnitario = 250.0, .valorUnitarioOriginal = 300.0},
         true,
         true},
        {"live weight", {.tipoPeso = "V", .valorUnitario = 320.0}, false, false},
        {"live weight and released", {.tipoPeso = "V", .valorUnitario = 320.0}, true, false},
        {"species without quota, above the calculated price",
         {.classificacao = ref::classificacaoNovilha,
          .especieNota = ref::especieNovilha,
          .valorUnitario = 290.0,
          .valorUnitarioOriginal = 280.0},
         false,
         true},
        {"the invoice species' quota decides, not the weighing species'",
         {.especieNota = ref::especieVaca, .valorUnitario = 290.0, .valorUnitarioOriginal = 280.0},
         false,
         true},
        {"no invoice species: no quota",
         {.especieNota = std::nullopt, .valorUnitario = 290.0, .valorUnitarioOriginal = 280.0},
         false,
         true},
        {"typification discount and percentage bonus, above",
         {.tipificacao = ref::tipificacaoDesconto,
          .valorUnitario = 306.91,
          .valorUnitarioOriginal = 310.0,
          .tipoBonus = "P",
          .valorBonus = 2.0},
         false,
         true},
        {"typification discount and percentage bonus, equal",
         {.tipificacao = ref::tipificacaoDesconto,
          .valorUnitario = 306.9,
          .valorUnitarioOriginal = 310.0,
          .tipoBonus = "P",
          .valorBonus = 2.0},
         false,
         false},
        {"value bonus, above",
         {.valorUnitario = 304.01, .valorUnitarioOriginal = 300.0, .tipoBonus = "V", .valorBonus = 4.0},
         false,
         true},
        {"value bonus, equal",
         {.valorUnitario = 304.0, .valorUnitarioOriginal = 300.0, .tipoBonus = "V", .valorBonus = 4.0},
         false,
         false},
    };
    const long long ordem = order();
    const long long lote = lot(ordem);
    // Keyed by double because the id column is read back as a number. Names stand in for ids in
    // the comparison, so a failure tells which case went wrong; they must stay unique, or the sets
    // would merge two cases.
    std::map<double, std::string> names;
    std::set<std::string> expected;
    int pending = 0, released = 0;
    for (const VisibilityCase& c : cases) {
        const long long id = line(lote, c.line);
        names[static_cast<double>(id)] = c.name;
        if (c.released)
            release(id);
        // Only shown lines count towards the totals. The table gives 6 pending lines and 2
        // released ones; the released live weight line is in neither number because it is not
        // shown.
        if (c.shown) {
            expected.insert(c.name);
            (c.released ? released : pending) += 1;
        }
    }

    const engine::ResultSet result = lines(ordem);
    std::set<std::string> shown;
    // at() throws on an id that no case added, so a row from elsewhere fails the test instead of
    // slipping in under an empty name.
    for (std::size_t row = 0; row < result.rows.size(); ++row)
        shown.insert(names.at(cell(result, row, "ID_LOTE_ABATE_PRECO").number()));
    EXPECT_EQ(shown, expected);
    // The two totals are repeated on every row, so each row must carry the same pair, and no row
    // comes back selected.
    for (std::size_t row = 0; row < result.rows.size(); ++row) {
        EXPECT_EQ(cell(result, row, "TOTAL_A_LIBERAR").number(), pending) << "counted over the shown lines";
        EXPECT_EQ(cell(result, row, "TOTAL_POSSUI_LIBERACAO").number(), released);
        EXPECT_EQ(cell(result, row, "SELECIONADO").number(), 0);
    }
}

// Holds one order with one line and the columns to check. Columns missing from "expected" are not
// compared, so a case lists only what it is about. The last two members have defaults, but the
// initializers are positional: a released case has to write precoVista before it.
struct ColumnCase {
    const char* name;
    Order order;
    PriceLine line;
    std::map<std::string, std::string> expected; // "~" for null
    int precoVista = 1;
    bool released = false;
};

// One order and one shown line per case: the prices, totals, units and looked-up texts the grid shows.
TEST_F(LotPriceStatement, ComputesTheColumnsOfAShownLine) {
    // At 400 the line is above every quota and every calculated price the cases produce, so it is
    // always shown without a release. Its 5400 kg are 360 arrobas of 15 kg, and 360 * 400 gives
    // the TOTAL of 144000; company 2 multiplies the kilograms directly.
    const PriceLine plain{.pesoLiquido = 5400.0, .valorUnitario = 400.0, .valorUnitarioOriginal = 300.0};
    // Percentages are taken from one base amount, not compounded. Contract 7: 280 + 1.5 % (4.2) +
    // 2 % (5.6) = 289.8; then - 3.5 and + 1 % of 289.8 (2.898) give 289.2 in cents. Contract 8:
    // 280 + 5 = 285; then + 2 % (5.7) + 1.5 = 292.2. Under a contract this negotiated price
    // replaces the line's original 100 in UNITARIO_CALCULADO. With no Funrural percentage the base
    // is 0 and only 2 + 1.5 = 3.5 remains. Contract id 0 counts as no contract, although
    // VALOR_BASE is still computed.
    const ColumnCase cases[] = {
        {"plain line",
         {},
         plain,
         {{"TOTAL", "144000"},
          {"VALOR_COTA", "300"},
          {"VALOR_NEGOCIADO", "300"},
          {"UNITARIO_CALCULADO", "300"},
          {"VALOR_BASE", "0"},
          {"ID_CONTRATO_MP", "~"},
          {"UNIDADE_DESCONTO", "%"},
          {"DESCONTO_CLASSIFICACAO", "2"},
          {"UNIDADE_BONUS", "R$"},
          {"UNIDADE_BONUS_DESCONTO", "~"},
          {"UNIDADE_ACRESCIMO_HABILITACAO", "~"},
          {"TIPO_PESO", "Morto"},
          {"TIPIFICACAO", "MAC"},
          {"DESCONTO", "0"},
          {"DESCONTO EFETUADO", "0"},
          {"QUANTIDADE_ACERTO", "10"},
          {"FALTA_LIBERAR", "1"},
          {"POSSUI_LIBERACAO", "0"},
          {"PRECO_LIBERADO", "~"},
          {"USUARIO_LIBERACAO", "~"},
          {"DATA_LIBERACAO", "~"},
          {"ESPECIE_PESAGEM", "BOI"},
          {"CLASSIFICACAO", "BOI PADRAO"},
          {"ESPECIE_NOTA", "BOI"},
          {"DESC_ESPECIE_PAUTA", "BOI"},
          {"DESCRICAO", "PADRAO"},
          {"DESC_IDADE", "ADULTO"},
          {"LINHA_ABATE", "LINHA PADRAO"},
          {"HABILITACAO", "MI"},
          {"NUMERO_LOTE", "1"},
          {"RASTREADO", "N"}}},
        {"term quota", {.formasPagamento = {"PR"}}, plain, {{"VALOR_COTA", "305"}}, 0},
        {"quota of the keying-in date, not of the purchase date",
         {.empresa = 3, .dataEmissao = dataEmissao, .dataCompra = dataCompra},
         plain,
         {{"VALOR_COTA", "250"}}},
        {"quota of the property's state",
         {.propriedade = "FAZENDA GOIANA", .cep = ref::cepGoiania},
         plain,
         {{"VALOR_COTA", "310"}}},
        {"unknown postal code: no quota",
         {.propriedade = "FAZENDA NOVA", .cep = ref::cepDesconhecido},
         plain,
         {{"VALOR_COTA", "0"}}},
        {"postal code without a city: no quota",
         {.propriedade = "FAZENDA RURAL", .cep = ref::cepSemCidade},
         plain,
         {{"VALOR_COTA", "0"}}},
        {"per arroba, rounded to 4 decimals",
         {},
         {.pesoLiquido = 5400.5, .valorUnitario = 320.123},
         {{"TOTAL", "115254.9508"}}},
        {"per kilogram",
         {.empresa = 2},
         {.pesoLiquido = 5400.5, .valorUnitario = 320.123},
         {{"TOTAL", "1728824.2615"}}},
        {"typification discount, percentage bonus, settlement count",
         {},
         {.tipificacao = ref::tipificacaoDesconto,
          .quantidadeAcerto = 9,
          .valorUnitario = 400.0,
          .valorUnitarioOriginal = 310.0,
          .desconto = 1.5,
          .tipoBonus = "P",
          .valorBonus = 2.0},
         {{"UNITARIO_CALCULADO", "306.9"},
          {"DESCONTO", "3"},
          {"DESCONTO EFETUADO", "1.5"},
          {"QUANTIDADE_ACERTO", "9"},
          {"UNIDADE_BONUS", "%"},
          {"TIPIFICACAO", "CAS"}}},
        {"value discount of the classification, value bonus",
         {},
         {.classificacao = ref::classificacaoBoiValor,
          .valorUnitario = 400.0,
          .valorUnitarioOriginal = 300.0,
          .tipoBonus = "V",
          .valorBonus = 4.0},
         {{"UNIDADE_DESCONTO", "R$"},
          {"DESCONTO_CLASSIFICACAO", "5"},
          {"UNIDADE_BONUS", "R$"},
          {"UNITARIO_CALCULADO", "304"}}},
        {"order priced in dollars",
         {.codigoIndice = ref::indiceDolar},
         {.classificacao = ref::classificacaoBoiValor, .valorUnitario = 400.0},
         {{"UNIDADE_DESCONTO", "US$"}, {"DESCONTO_CLASSIFICACAO", "1"}, {"UNIDADE_BONUS", "US$"}}},
        {"no optional references",
         {},
         {.especieNota = ref::especieVaca,
          .especiePauta = std::nullopt,
          .tipificacao = std::nullopt,
          .qualidade = std::nullopt,
          .idade = std::nullopt,
          .linhaAbate = std::nullopt,
          .destinoAbate = std::nullopt,
          .valorUnitario = 400.0,
          .valorUnitarioOriginal = 300.0},
         {{"ESPECIE_NOTA", "VACA"},
          {"VALOR_COTA", "280"},
          {"UNITARIO_CALCULADO", "300"},
          {"TIPIFICACAO", "~"},
          {"DESCONTO", "~"},
          {"DESCRICAO", "~"},
          {"DESC_IDADE", "~"},
          {"LINHA_ABATE", "~"},
          {"HABILITACAO", "~"},
          {"DESC_ESPECIE_PAUTA", "~"}}},
        {"released line",
         {},
         plain,
         {{"FALTA_LIBERAR", "0"},
          {"POSSUI_LIBERACAO", "1"},
          {"PRECO_LIBERADO", "330"},
          {"USUARIO_LIBERACAO", "LIBERADOR"},
          {"DATA_LIBERACAO", "2024-05-10 00:00:00"},
          {"JUSTIFICATIVA", "Preço negociado com o pecuarista"}},
         1,
         true},
        {"contract: percentage adjustment, value bonus, percentage habilitation",
         {.idContratoMp = 7,
          .valorBaseMacho = 280.0,
          .percentualAcrescimoFunrural = 1.5,
          .tipoAjusteMachoPrazo = "P",
          .ajusteMachoPrazo = 2.0},
         {.valorUnitario = 400.0,
          .valorUnitarioOriginal = 100.0,
          .tipoValor = "V",
          .valorBonusDesconto = -3.5,
          .tpAcrescimoHabilitacao = "P",
          .acrescimoHabilitacao = 1.0},
         {{"ID_CONTRATO_MP", "7"},
          {"VALOR_BASE", "289.8"},
          {"VALOR_NEGOCIADO", "289.2"},
          {"UNITARIO_CALCULADO", "289.2"},
          {"UNIDADE_BONUS_DESCONTO", "R$"},
          {"UNIDADE_ACRESCIMO_HABILITACAO", "%"}}},
        {"contract: value adjustment, percentage bonus, value habilitation",
         {.idContratoMp = 8,
          .valorBaseMacho = 280.0,
          .percentualAcrescimoFunrural = 0.0,
          .tipoAjusteMachoPrazo = "V",
          .ajusteMachoPrazo = 5.0},
         {.valorUnitario = 400.0,
          .valorUnitarioOriginal = 100.0,
          .tipoValor = "P",
          .valorBonusDesconto = 2.0,
          .tpAcrescimoHabilitacao = "V",
          .acrescimoHabilitacao = 1.5},
         {{"VALOR_BASE", "285"},
          {"VALOR_NEGOCIADO", "292.2"},
          {"UNIDADE_BONUS_DESCONTO", "%"},
          {"UNIDADE_ACRESCIMO_HABILITACAO", "R$"}}},
        {"contract: zero amounts carry no unit",
         {.idContratoMp = 9,
          .valorBaseMacho = 280.0,
          .percentualAcrescimoFunrural = 0.0,
          .tipoAjusteMachoPrazo = "V",
          .ajusteMachoPrazo = 5.0},
         {.valorUnitario = 400.0,
          .tipoValor = "V",
          .valorBonusDesconto = 0.0,
          .tpAcrescimoHabilitacao = "V",
          .acrescimoHabilitacao = 0.0},
         {{"VALOR_BASE", "285"},
          {"VALOR_NEGOCIADO", "285"},
          {"UNIDADE_BONUS_DESCONTO", "~"},
          {"UNIDADE_ACRESCIMO_HABILITACAO", "~"}}},
        {"contract without a Funrural percentage: no base",
         {.idContratoMp = 10, .valorBaseMacho = 280.0, .tipoAjusteMachoPrazo = "V", .ajusteMachoPrazo = 5.0},
         {.valorUnitario = 400.0,
          .tipoValor = "V",
          .valorBonusDesconto = 2.0,
          .tpAcrescimoHabilitacao = "V",
          .acrescimoHabilitacao = 1.5},
         {{"VALOR_BASE", "0"}, {"VALOR_NEGOCIADO", "3.5"}}},
        {"no contract: the line's original price is the negotiated one",
         {.idContratoMp = 0.0,
          .valorBaseMacho = 280.0,
          .percentualAcrescimoFunrural = 0.0,
          .tipoAjusteMachoPrazo = "V",
          .ajusteMachoPrazo = 5.0},
         plain,
         {{"VALOR_BASE", "285"}, {"VALOR_NEGOCIADO", "300"}}},
    };
    for (const ColumnCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so each gets its own order and lot; selecting by the order
        // id keeps the lines of earlier cases out of the result.
        const long long ordem = order(c.order);
        const long long linha = line(lot(ordem), c.line);
        if (c.released)
            release(linha);
        const engine::ResultSet result = lines(ordem, c.precoVista);
        // Must stop the test here: front() below would be undefined on an empty column. It also
        // ends the loop, so cases after a failing one are not run.
        ASSERT_EQ(result.rows.size(), 1u);
        std::map<std::string, std::string> actual;
        // Collects just the expected columns, so that comparing the two maps reports all differing
        // columns of a case in one message.
        for (const auto& [column, value] : c.expected)
            actual[column] = columnText(result, column).front();
        EXPECT_EQ(actual, c.expected);
    }
}

// The shares are of the shown lines' sum: a hidden line, however large, takes no part.
TEST_F(LotPriceStatement, SharesAreOfTheShownLinesSum) {
    const long long ordem = order();
    const long long lote = lot(ordem);
    // At 15 kg per arroba the three lines are worth 40000, 20000 and 40000, together 100000, which
    // makes the shares easy to read as percentages.
    const long long boi1 = line(lote, {.pesoLiquido = 1500.0, .valorUnitario = 400.0});
    const long long boi2 = line(lote, {.pesoLiquido = 750.0, .valorUnitario = 400.0});
    const long long vaca = line(lote, {.classificacao = ref::classificacaoVaca,
                                       .especieNota = ref::especieVaca,
                                       .pesoLiquido = 1500.0,
                                       .valorUnitario = 400.0});
    // Worth 3,000,000, thirty times the shown lines together. If it entered the sum, the share of
    // boi1 would drop from 40 to about 1.3.
    line(lote, {.pesoLiquido = 150000.0, .valorUnitario = 300.0}); // at the quota: hidden

    const engine::ResultSet result = lines(ordem);
    ASSERT_EQ(result.rows.size(), 3u);
    // Each pair is the line's own share and its species' share. The second is the same on both BOI
    // rows, 40 + 20 = 60, while the only VACA line has 40 in both.
    const std::map<long long, std::pair<double, double>> expected = {
        {boi1, {40, 60}}, {boi2, {20, 60}}, {vaca, {40, 40}}};
    for (const auto& [linha, shares] : expected) {
        const std::size_t row = rowOf(result, linha);
        EXPECT_EQ(cell(result, row, "PERCENTUAL_TOTAL").number(), shares.first) << "line " << linha;
        EXPECT_EQ(cell(result, row, "PERCENTUAL_ESPECIE").number(), shares.second) << "line " << linha;
    }
}

TEST_F(LotPriceStatement, SharesRoundToCentsAndAddUpToAHundred) {
    const long long ordem = order();
    const long long lote = lot(ordem);
    // Three BOI lines and one NOVILHA line of equal value: 25 each, and 75 for BOI as a species.
    // The species share is repeated on its rows, so only PERCENTUAL_TOTAL may be summed.
    for (int i = 0; i < 3; ++i)
        line(lote, {.pesoLiquido = 1000.0, .valorUnitario = 400.0});
    line(lote, {.classificacao = ref::classificacaoNovilha,
                .especieNota = ref::especieNovilha,
                .pesoLiquido = 1000.0,
                .valorUnitario = 400.0});

    const engine::ResultSet result = lines(ordem);
    ASSERT_EQ(result.rows.size(), 4u);
    double sum = 0;
    for (std::size_t row = 0; row < result.rows.size(); ++row) {
        EXPECT_EQ(cell(result, row, "PERCENTUAL_TOTAL").number(), 25);
        EXPECT_EQ(cell(result, row, "PERCENTUAL_ESPECIE").number(),
                  cell(result, row, "ESPECIE_PESAGEM").text() == "BOI" ? 75 : 25);
        sum += cell(result, row, "PERCENTUAL_TOTAL").number();
    }
    // Exact comparison works because 25 has no rounding error in a double. The sum reaches 100
    // only since the quarters come out even; the thirds below add up to 99.99.
    EXPECT_EQ(sum, 100);

    // A second order in the same database. Its lines get a third each, which also shows that the
    // four lines of the first order stay out of its sum.
    const long long terco = order();
    const long long outroLote = lot(terco);
    for (int i = 0; i < 3; ++i)
        line(outroLote, {.pesoLiquido = 1000.0, .valorUnitario = 400.0});
    EXPECT_EQ(columnText(lines(terco), "PERCENTUAL_TOTAL"),
              (std::vector<std::string>{"33.33", "33.33", "33.33"}));
}

TEST_F(LotPriceStatement, NoShareWhenTheShownLinesSumToZero) {
    const long long ordem = order();
    const long long lote = lot(ordem);
    // Shown because its price is above the limits, although a weight of 0 makes its total 0.
    line(lote, {.pesoLiquido = 0.0, .valorUnitario = 400.0});
    // Without animals this line would be hidden, so it needs the release to appear. The sum is
    // then zero over a pending and a released line together.
    const long long liberada = line(lote, {.quantidade = 0, .pesoLiquido = 0.0, .valorUnitario = 400.0});
    release(liberada);

    const engine::ResultSet result = lines(ordem);
    ASSERT_EQ(result.rows.size(), 2u);
    // With a sum of zero there is nothing to divide by; the statement must return 0 for both
    // shares, not null and not an error.
    EXPECT_EQ(columnText(result, "PERCENTUAL_TOTAL"), (std::vector<std::string>{"0", "0"}));
    EXPECT_EQ(columnText(result, "PERCENTUAL_ESPECIE"), (std::vector<std::string>{"0", "0"}));
}

// Weight type first ("Morto" before "Vivo"), then the weighing species, then the line.
TEST_F(LotPriceStatement, WeightTypeOfTheOrderDecidesWhichLinesAndTheirOrder) {
    struct WeightCase {
        const char* name;
        // An unset value behaves like 1: only the dead weight lines are shown. With 0 both kinds
        // appear.
        std::optional<int> pesoMorto;
        bool liveWeightShown;
    };
    for (const WeightCase& c :
         {WeightCase{"bought by live weight", 0, true}, WeightCase{"by dead weight", 1, false},
          WeightCase{"weight type unset", std::nullopt, false}}) {
        SCOPED_TRACE(c.name);
        const long long ordem = order({.pesoMorto = c.pesoMorto});
        const long long lote = lot(ordem);
        // Both members are set because they do different jobs: the classification leads to the
        // weighing species, which sorts the rows, and the invoice species picks the quota.
        const PriceLine vaca{.classificacao = ref::classificacaoVaca, .especieNota = ref::especieVaca};
        PriceLine vacaViva = vaca;
        vacaViva.tipoPeso = "V";
        // The lines are added in a mixed sequence, live VACA first, so the expected sorting can't
        // come about just from the ids. The two dead weight BOI lines are the tie that the line id
        // has to settle.
        const long long vacaVivo = line(lote, vacaViva);
        const long long boiMorto = line(lote, {});
        const long long vacaMorto = line(lote, vaca);
        const long long boiVivo = line(lote, {.tipoPeso = "V"});
        const long long outroBoiMorto = line(lote, {});

        std::vector<std::string> expected = {std::to_string(boiMorto), std::to_string(outroBoiMorto),
                                             std::to_string(vacaMorto)};
        // Live weight lines follow all dead weight ones, with BOI before VACA again inside the
        // group.
        if (c.liveWeightShown) {
            expected.push_back(std::to_string(boiVivo));
            expected.push_back(std::to_string(vacaVivo));
        }
        EXPECT_EQ(columnText(lines(ordem), "ID_LOTE_ABATE_PRECO"), expected);
    }
}

// The company's parameter rows are inner joins: without them no line can be priced.
TEST_F(LotPriceStatement, CompanyWithoutParameterRowsShowsNoLines) {
    // Each company lacks a different one of the two parameter rows, so each join is tested on its
    // own.
    m_fixture->addCompany({.codigo = 4, .razaoSocial = "SEM PARAMETROS", .parametros = false});
    m_fixture->addCompany({.codigo = 5, .razaoSocial = "SEM PARAMETRO DA OC", .parametroOrdemCompra = false});
    for (int empresa : {4, 5}) {
        SCOPED_TRACE(empresa);
        const long long ordem = order({.empresa = empresa});
        // Neither company has quotas, but that alone would not hide a line: a species without
        // quota is still shown when its price is above the calculated one. An empty result
        // therefore points to the parameter rows.
        line(lot(ordem), {.valorUnitario = 400.0});
        EXPECT_TRUE(lines(ordem).rows.empty());
    }
}

// Prices are decimals on the server: a line priced exactly at a calculated price with cents is not
// above it. In binary floating point 300.2 + 0.15 falls just below 300.35 and 301.2 - 9.04 just below
// 292.16, which would show both lines.
TEST_F(LotPriceStatement, ALinePricedExactlyAtACalculatedPriceWithCentsIsNotShown) {
    const long long ordem = order();
    const long long lote = lot(ordem);
    // At 300.35 the line is above the BOI quota of 300, so only the comparison with the calculated
    // price can keep it out.
    line(lote,
         {.valorUnitario = 300.35, .valorUnitarioOriginal = 300.2, .tipoBonus = "V", .valorBonus = 0.15});
    // 301.2 less its 3 % typification discount (9.04) is 292.16; no quota for the species.
    line(lote, {.classificacao = ref::classificacaoNovilha,
                .especieNota = ref::especieNovilha,
                .tipificacao = ref::tipificacaoDesconto,
                .valorUnitario = 292.16,
                .valorUnitarioOriginal = 301.2});

    const engine::ResultSet result = lines(ordem);
    EXPECT_TRUE(result.rows.empty()) << "shown: " << result.rows.size() << " line(s), UNITARIO_CALCULADO "
                                     << (result.rows.empty() ? ""
                                                             : cell(result, 0, "UNITARIO_CALCULADO").text());
}

} // namespace
} // namespace statements
