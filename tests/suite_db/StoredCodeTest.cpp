#include "TestDatabase.h"

#include "engine/Error.h"

#include <gtest/gtest.h>

using suite_db::Item;
using suite_db::Order;
namespace ref = suite_db::ref;

namespace {

class StoredCodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        suite_db::Company arroba;
        arroba.codigo = 1;
        // The login is created here with company 1 alone. Companies 2 and 3 are added afterwards
        // without a grant, which the permission test relies on.
        fx = &db.standard(arroba);
        suite_db::Company quilo;
        quilo.codigo = 2;
        quilo.unidadeCompra = "KG";
        fx->addCompany(quilo);
        suite_db::Company semParametro;
        semParametro.codigo = 3;
        semParametro.parametroOrdemCompra = false;
        fx->addCompany(semParametro);
        connection = db.connect();
    }

    std::string call(const std::string& sql, const engine::Params& params = {}) {
        return scalar(connection, sql, params);
    }

    TestDatabase db;
    // Points into db, which owns the fixture. Another call of standard() would replace that object
    // and leave this pointer dangling.
    suite_db::Fixture* fx = nullptr;
    engine::Connection connection;
};

TEST_F(StoredCodeTest, PriceSituationFollowsTheItemsOfTheOrder) {
    struct Case {
        const char* name;
        std::vector<std::string> situacoes;
        const char* expected;
    };
    // The cases fix an order of precedence: one "A" outweighs released items, one "L" outweighs
    // items with a blank situation, and only blanks give "Dentro da Cota".
    const Case cases[] = {
        {"one item still awaiting", {"L", "A"}, "Aguardando Liberação Preço"},
        {"every item released", {"L", "L"}, "Liberado"},
        {"released and within the quota", {"L", ""}, "Liberado"},
        {"all within the quota", {"", ""}, "Dentro da Cota"},
        {"no items", {}, "Sem Itens"},
    };
    for (const Case& c : cases) {
        // A new order for each case keeps the items of earlier cases out of the result. For the
        // empty list the loop below adds nothing.
        const long long ordem = fx->addOrder({});
        for (const std::string& situacao : c.situacoes)
            fx->addItem({0, ordem, ref::especieBoi, "VI", 10, 300.0, situacao});
        EXPECT_EQ(call("select ORVAN_PEC.PKG_LIBERACAO_COTA.SITUACAO_LIBERACAO_OC(:id) s from dual",
                       engine::Params().set("id", static_cast<double>(ordem))),
                  c.expected)
            << c.name;
    }
    EXPECT_EQ(call("select ORVAN_PEC.PKG_LIBERACAO_COTA.SITUACAO_LIBERACAO_OC(999) s from dual"), "")
        << "an order that does not exist has no situation";
}

TEST_F(StoredCodeTest, OrderStatusTextsFitTheListColumn) {
    const std::pair<const char*, const char*> cases[] = {
        {"CA", "Cancelada"},  {"AB", "Aberta"},  {"AP", "Aprovada"},
        {"PR", "Programada"}, {"AT", "Abatida"}, {"FE", "Fechada"},
    };
    for (const auto& [codigo, texto] : cases) {
        // Makes the same cut as the list. "Programada" has exactly 10 characters and just fits; a
        // longer text would come back shortened and fail the comparison.
        const std::string shown =
            call("select SUBSTR(ORVAN_PEC.PKG_ORDEM_COMPRA_GADO.DESCRICAO_SITUACAO(:c), 1, 10) d from dual",
                 engine::Params().set("c", codigo));
        EXPECT_EQ(shown, texto) << codigo << ": the list cuts the text at 10 characters";
    }
    EXPECT_EQ(call("select ORVAN_PEC.PKG_ORDEM_COMPRA_GADO.DESCRICAO_SITUACAO(null) d from dual"), "");
}

TEST_F(StoredCodeTest, CompanyPermissionIsTheSessionUsersOwn) {
    suite_db::Company outra;
    outra.codigo = 9;
    fx->addCompany(outra);
    // Company 9 is granted to this login only, while the session under test remains that of
    // OPERADOR.
    fx->createLogin("OUTRO", "outra-senha", {9});
    const std::string sql = "select ORVAN.PERMISSAO_EMPRESA(:e) p from dual";
    EXPECT_EQ(call(sql, engine::Params().set("e", 1)), "1");
    EXPECT_EQ(call(sql, engine::Params().set("e", 9)), "0") << "granted to another user only";
    EXPECT_EQ(call(sql, engine::Params().set("e", 2)), "0");
    // A NULL company is answered with "0" and not with NULL, so callers can rely on getting a
    // number.
    EXPECT_EQ(call(sql, engine::Params().set("e", engine::Value())), "0");

    // The session was opened before the login was disabled, so the answer can change only if the
    // function reads ATIVO at each call.
    fx->execute("UPDATE ORVAN__USUARIO SET ATIVO = 0 WHERE USUARIO = 'OPERADOR'");
    EXPECT_EQ(call(sql, engine::Params().set("e", 1)), "0") << "a disabled login works for no company";
}

TEST_F(StoredCodeTest, CurrentCompanyAndLanguageSettingsBelongToTheSession) {
    const std::string get = "select ORVAN.PKG_ORVAN.Get_Empresa EMPRESA from dual";
    EXPECT_EQ(call(get), "") << "no company until one is set";
    EXPECT_EQ(call("select ORVAN.PKG_ORVAN.NLS_DEFINIDO() n from dual"), "0");

    connection.execute("BEGIN ORVAN.SET_NLS_PARAMETERS; END;");
    connection.execute("BEGIN ORVAN.PKG_ORVAN.SET_EMPRESA(:empresa); END;",
                       engine::Params().set("empresa", 3.0));
    // Bound as the floating-point number 3.0 but read back as "3", without decimals.
    EXPECT_EQ(call(get), "3");
    EXPECT_EQ(call("select ORVAN.PKG_ORVAN.NLS_DEFINIDO() n from dual"), "1");

    // Opened after the values were set, so this also shows that a new session does not pick them
    // up at login.
    const engine::Connection other = db.connect();
    EXPECT_EQ(scalar(other, get), "") << "another session keeps its own company";
    EXPECT_EQ(scalar(other, "select ORVAN.PKG_ORVAN.NLS_DEFINIDO() n from dual"), "0");
}

TEST_F(StoredCodeTest, PurchaseUnitAndCurrencySymbol) {
    const std::string unidade = "select ORVAN_PEC.PKG_PARAM_ORDEM_COMPRA_GADO.UNIDADE_COMPRA(:e) u from dual";
    EXPECT_EQ(call(unidade, engine::Params().set("e", 1)), "@");
    // Company 2 has a parameter row that says KG, while company 3 gets the same answer from the
    // fallback.
    EXPECT_EQ(call(unidade, engine::Params().set("e", 2)), "KG");
    EXPECT_EQ(call(unidade, engine::Params().set("e", 3)), "KG") << "no parameter row: by the kilogram";

    const std::string cifra = "select ORVAN_FIN.PKG_INDICE.CIFRA_MOEDA(:i) c from dual";
    EXPECT_EQ(call(cifra, engine::Params().set("i", ref::indiceReal)), "R$");
    EXPECT_EQ(call(cifra, engine::Params().set("i", ref::indiceDolar)), "US$");
    // An unknown index gives NULL; there is no fallback symbol as there is for the purchase unit.
    EXPECT_EQ(call(cifra, engine::Params().set("i", 77)), "");
}

TEST_F(StoredCodeTest, ClassificationDiscountIsConvertedToTheAskedIndex) {
    const std::string sql =
        "select ORVAN_PEC.PKG_CLASSIFICACAO_PESAGEM.valor_desconto_por_indice(:c, :i) v from dual";
    struct Case {
        const char* name;
        int classificacao;
        int indice;
        const char* expected;
    };
    // One dollar is worth 5 reais in the reference quotation.
    const Case cases[] = {
        {"reais into dollars", ref::classificacaoBoiValor, ref::indiceDolar, "1"},
        {"dollars into reais", ref::classificacaoVacaDolar, ref::indiceReal, "5"},
        {"same index", ref::classificacaoBoiValor, ref::indiceReal, "5"},
        {"percentage classification has no value", ref::classificacaoBoi, ref::indiceDolar, ""},
    };
    // The value in reais is 5, so into dollars it is 5 / 5 = 1. The value in dollars is 1, so into
    // reais it is 1 * 5 = 5. With the same index the value is returned unchanged.
    for (const Case& c : cases)
        EXPECT_EQ(call(sql, engine::Params().set("c", c.classificacao).set("i", c.indice)), c.expected)
            << c.name;

    // If this rate were used, the result would be 5 / 6, about 0.83, instead of 1.
    fx->addIndexQuotation(ref::indiceDolar, "2999-01-01", 6.0);
    EXPECT_EQ(call(sql, engine::Params().set("c", ref::classificacaoBoiValor).set("i", ref::indiceDolar)),
              "1")
        << "a quotation dated after today does not count yet";

    // Index 3 exists but has no quotation, so the error raised is about the missing rate and not
    // about an unknown index.
    fx->execute("INSERT INTO ORVAN_FIN__INDICE (CODIGO_INDICE, DESCRICAO, CIFRA) VALUES (3, 'EURO', '€')");
    try {
        call(sql, engine::Params().set("c", ref::classificacaoBoiValor).set("i", 3));
        FAIL() << "an index without quotation cannot convert";
    } catch (const engine::Error& error) {
        // Oracle reserves 20000 to 20999 for errors raised by stored code. The engine reports the
        // code without the minus sign.
        EXPECT_EQ(error.code(), 20001);
        EXPECT_NE(error.text().find("Cotação do índice 3"), std::string::npos) << error.what();
    }
}

TEST_F(StoredCodeTest, ErrorMessageTranslation) {
    struct Case {
        const char* name;
        const char* raw;
        const char* expected; // the start of the operator's text
    };
    // ORA-00001 appears with two results: the table named in the parentheses selects a text of its
    // own if it has one, and otherwise the general text for the code is used. An unknown code
    // keeps the raw message for support, and a text without a code passes through unchanged.
    const Case cases[] = {
        {"known code", "ORA-02292: integrity constraint violated - child record found",
         "O registro não pode ser excluído"},
        {"known code naming a table with a text of its own",
         "ORA-00001: unique constraint (ORVAN_PEC.LOTE_ABATE_PRECO_LIBERADO) violated",
         "Esta linha de preço do lote já possui liberação"},
        {"known code, other table", "ORA-00001: unique constraint (ORVAN_PEC.LOTE_ABATE) violated",
         "Registro já cadastrado"},
        {"error of stored code keeps its text without the stack",
         "ORA-20005: Preço acima do permitido\nORA-06512: at line 3", "Preço acima do permitido"},
        {"code inside a longer text", "Erro ORA-00054: resource busy", "O registro está em uso"},
        {"unknown code", "ORA-12345: something odd",
         "Ocorreu um erro não previsto no banco de dados. Informe ao suporte a mensagem técnica: "
         "ORA-12345: something odd"},
        {"not a database error", "Informe uma Justificativa", "Informe uma Justificativa"},
    };
    for (const Case& c : cases) {
        const std::string message = call("select orvan.pkg_erro.mensagem_erro(:1) mensagem from dual",
                                         engine::Params().set("1", c.raw));
        // rfind with position 0 can match only at the start, so this is a prefix test that does
        // not scan the rest.
        EXPECT_EQ(message.rfind(c.expected, 0), 0u) << c.name << ": " << message;
    }
    EXPECT_EQ(call("select orvan.pkg_erro.mensagem_erro(:1) mensagem from dual",
                   engine::Params().set("1", engine::Value())),
              "");
}

// Follows an inconsistency through its two stages. REGISTRA_INCONSISTENCIA only notes it for the
// session, and grava_inconsistencia later puts the notes into the table that the application
// reads. The rollback comes between the two, to show that a note does not depend on the
// transaction in which it was made.
TEST_F(StoredCodeTest, AccountingInconsistenciesAreNotedPerSessionAndSurviveRollback) {
    const std::string registra =
        "BEGIN ORVAN_FIS.PKG_INCONSISTENCIA_CONTABIL.REGISTRA_INCONSISTENCIA(1, '2024-03-01', 10, 'NFE', "
        "'123', :d); END;";
    const std::string count = "select count(*) n from orvan_fis.inconsistencia_contabilizacao i";

    connection.startTransaction();
    connection.execute(registra, engine::Params().set("d", "Conta sem centro de custo"));
    connection.rollback();
    try {
        // Besides failing, this call leaves a note of its own, which is the CTE row expected
        // below.
        connection.execute("BEGIN ORVAN_FIS.PKG_CTB_ONLINE.CONTABILIZA(1, 'CTE', '456', 11); END;");
        FAIL() << "the online accounting stand-in always fails";
    } catch (const engine::Error& error) {
        EXPECT_NE(std::string(error.what()).find("CTB_ONLINE"), std::string::npos) << error.what();
    }
    EXPECT_EQ(call(count), "0") << "noted, not yet recorded";

    connection.execute("BEGIN  ORVAN_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
    connection.execute("BEGIN  ORVAN_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
    // "CTE" sorts before "NFE", so the expected order rests on the date: the CTE row has to sort
    // after 2024-03-01.
    const engine::ResultSet rows =
        connection.fetchAll("select i.*, substr(i.descricao_erro, 1, 250) descricao "
                            "from orvan_fis.inconsistencia_contabilizacao i "
                            "order by i.data, i.especie");
    ASSERT_EQ(rows.rows.size(), 2u) << "the rolled-back note is kept, and recording twice lists it once";
    EXPECT_EQ(rows.rows[0][rows.columnIndex("DESCRICAO")].text(), "Conta sem centro de custo");
    EXPECT_EQ(rows.rows[1][rows.columnIndex("ESPECIE")].text(), "CTE");
    // The temporary connection lives until the end of the statement, long enough for the query,
    // and is a session of its own.
    EXPECT_EQ(scalar(db.connect(), count), "0") << "another session sees none of them";

    // Two things are cleared: the notes by zera_inconsistencia and the rows already recorded by
    // the DELETE. Recording once more before the count is what shows that the notes are gone,
    // because after the DELETE the table would be empty either way.
    connection.execute("BEGIN  ORVAN_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  "
                       "DELETE ORVAN_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");
    connection.execute("BEGIN  ORVAN_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
    EXPECT_EQ(call(count), "0") << "cleared notes are not recorded again";
}

TEST_F(StoredCodeTest, SessionTableIsPrivateToTheSession) {
    connection.execute(
        "insert into orvan.orvan_session (name, c_value, n_value) values ('*BDE*PASSWORD', 'x', 1)");
    // In LIKE the asterisks are ordinary characters; only the % is a wildcard.
    EXPECT_EQ(call("select count(*) n from orvan.orvan_session where name like '*BDE*%'"), "1");
    // count(*) returns a row even for an empty table, so the expected text is "0" and not "<no
    // row>".
    EXPECT_EQ(scalar(db.connect(), "select count(*) n from orvan.orvan_session"), "0");
}

} // namespace
