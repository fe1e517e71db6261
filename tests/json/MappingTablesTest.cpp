/*
 * Pins the contents of the thirteen mapping tables that tie dataset columns to JSON keys and value
 * kinds. The tables are global pointers: two initialization routines fill them before each test
 * and two finalization routines release them and set them to null. One test compares every row
 * with a literal copy, another checks how look-ups by name behave, and the last checks the unload.
 * Each table is a string list whose object slots hold the entries, so a row has to be checked both
 * by its string and by its entry. A change to a table must be repeated in the copy here.
 */
#include "integration/json/UDeDadosParaJSON.h"
#include "integration/json/UMapeamentoDadosParaJSON.h"
#include "integration/json/U_MapeamentoDadosPlugBoleto.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// Defined only in builds with AddressSanitizer, whose run time brings the leak checker. In other
// builds the unload test still runs, but checks only the null pointers.
#define ORVAN_LEAK_CHECK 1
#endif

using namespace integration::json;

namespace {

// Loads all tables before each test and unloads them afterwards, in the reverse order. Pointers to
// tables or entries must therefore not be kept from one test to the next, because each test gets
// newly built ones.
class MappingTables : public testing::Test {
protected:
    void SetUp() override {
        U_MapeamentoDadosPlugBoleto_Initialization();
        UMapeamentoDadosParaJSON_Initialization();
    }
    void TearDown() override {
        UMapeamentoDadosParaJSON_Finalization();
        U_MapeamentoDadosPlugBoleto_Finalization();
    }
};

// The list stores its objects untyped, so this cast is unchecked: the index must be in range and
// the slot must hold a TDeDadosParaJSON. The reference refers to the table's own entry and is
// valid only until the table is released.
const TDeDadosParaJSON& entry(const StringList* table, int index) {
    return *static_cast<const TDeDadosParaJSON*>(table->objects(index));
}

// Finds an entry by the string it is listed under, which is a column or a key depending on the
// table. With repeated names the first row wins, and an unknown name gives null. An empty name is
// a legitimate one: in MapeamentoTitulo it finds row 25, counted from 0.
const TDeDadosParaJSON* lookUp(const StringList* table, const char* name) {
    const int index = table->indexOf(QString::fromUtf8(name));
    return index < 0 ? nullptr : &entry(table, index);
}

// How a table names its entries: by the dataset column (the entry holds the column and the key), or,
// in the three registration tables, by the JSON key (the entry holds only the kind).
enum Naming { NamedByColumn, NamedByKey };

// One literal row. In tables named by key the column is left empty here, and the key is compared
// with the list's string instead of with the entry.
struct ExpectedRow {
    const char* column;
    const char* key;
    TJSONTipoCampo kind;
};

struct ExpectedTable {
    const char* name;
    // The address of the global pointer, not its value. This array is built at program start,
    // before any SetUp has run, so a copied pointer would not see the tables that are filled
    // later, and each test replaces them anyway.
    StringList** table;
    Naming naming;
    // Order matters as well as content, since rows are compared by position. Repeated names could
    // not be told apart by a look-up.
    std::vector<ExpectedRow> rows;
};

// Every row of the thirteen tables as the senders rely on it: a kind wrong on one row (a weight sent as
// a whole number, a date as text) changes what the service receives without any count changing.
// clang-format off
const ExpectedTable expectedTables[] = {
    {"MapeamentoTitulo", &MapeamentoTitulo, NamedByColumn, {
        {"LOCAL_PAGAMENTO", "TituloLocalPagamento", tpString},
        {"CONTA_CORRENTE_DEFAULT", "CedenteContaNumero", tpString},
        {"DIGITO_CONTA_CORRENTE_DEFAULT", "CedenteContaNumeroDV", tpString},
        {"ID_ESPECIE_COBRANCA", "CedenteConvenioNumero", tpString},
        {"CODIGO_BANCO", "CedenteContaCodigoBanco", tpString},
        {"CNPJ_CLIENTE", "SacadoCPFCNPJ", tpString},
        {"EMAIL_FINANCEIRO", "SacadoEmail", tpString},
        {"ENDERECO_NUMERO_PLUGBOLETO", "SacadoEnderecoNumero", tpString},
        {"BAIRRO", "SacadoEnderecoBairro", tpString},
        {"CEP", "SacadoEnderecoCep", tpString},
        {"CIDADE", "SacadoEnderecoCidade", tpString},
        {"COMPLEMENTO_CEDENTE", "SacadoEnderecoComplemento", tpString},
        {"ENDERECO", "SacadoEnderecoLogradouro", tpString},
        {"SacadoEnderecoPais", "SacadoEnderecoPais", tpString},
        {"UF", "SacadoEnderecoUf", tpString},
        {"NOME_CLIENTE", "SacadoNome", tpString},
        {"SacadoTelefone", "SacadoTelefone", tpString},
        {"SacadoCelular", "SacadoCelular", tpString},
        {"DATA_EMISSAO", "TituloDataEmissao", tpString},
        {"DATA_VENCIMENTO", "TituloDataVencimento", tpString},
        {"NUMERO_TITULO_BANCO", "TituloNossoNumero", tpString},
        {"NUMERO_TITULO", "TituloNumeroDocumento", tpString},
        {"VALOR", "TituloValor", tpMoney},
        {"ACEITE_COBRANCA", "TituloAceite", tpString},
        {"TituloDocEspecie", "TituloDocEspecie", tpString},
        {"", "TituloCodDesconto", tpString},
        {"DATA_DESCONTO", "TituloDataDesconto", tpString},
        {"DESCONTO", "TituloValorDescontoTaxa", tpString},
        {"", "TituloCodDesconto2", tpString},
        {"", "TituloDataDesconto2", tpString},
        {"", "TituloValorDescontoTaxa2", tpString},
        {"", "TituloCodigoJuros", tpString},
        {"", "TituloDataJuros", tpString},
        {"", "TituloValorJuros", tpString},
        {"TituloCodigoMulta", "TituloCodigoMulta", tpString},
        {"TituloDataMulta", "TituloDataMulta", tpString},
        {"MULTA", "TituloValorMultaTaxa", tpString},
        {"TituloCodProtesto", "TituloCodProtesto", tpString},
        {"DIAS_PROTESTO", "TituloPrazoProtesto", tpString},
        {"", "TituloCodBaixaDevolucao", tpString},
        {"", "TituloPrazoBaixa", tpString},
        {"", "TituloSacadorAvalista", tpString},
        {"", "TituloSacadorAvalistaEndereco", tpString},
        {"", "TituloSacadorAvalistaCidade", tpString},
        {"", "TituloSacadorAvalistaCEP", tpString},
        {"", "TituloSacadorAvalistaUF", tpString},
        {"", "TituloInscricaoSacadorAvalista", tpString},
        {"", "TituloEmissaoBoleto", tpString},
        {"", "TituloCategoria", tpString},
        {"", "TituloPostagemBoleto", tpString},
        {"", "TituloCodEmissaoBloqueto", tpString},
        {"", "TituloOutrosAcrescimos", tpString},
        {"", "TituloInformacoesAdicionais", tpString},
        {"", "TituloInstrucoes", tpString},
        {"", "TituloParcela", tpString},
        {"", "TituloVariacaoCarteira", tpString},
        {"", "TituloCodigoReferencia", tpString},
        {"", "TituloTipoCobranca", tpString},
    }},
    {"MapeamentoImpressao", &MapeamentoImpressao, NamedByColumn, {
        {"TIPO_IMPRESSAO_PLUGBOLETO", "TipoImpressao", tpInteger},
    }},
    {"MapeamentoCedente", &MapeamentoCedente, NamedByKey, {
        {"", "CedenteRazaoSocial", tpString},
        {"", "CedenteNomeFantasia", tpString},
        {"", "CedenteCPFCNPJ", tpString},
        {"", "CedenteEnderecoLogradouro", tpString},
        {"", "CedenteEnderecoNumero", tpString},
        {"", "CedenteEnderecoComplemento", tpString},
        {"", "CedenteEnderecoBairro", tpString},
        {"", "CedenteEnderecoCEP", tpString},
        {"", "CedenteEnderecoCidadeIBGE", tpString},
        {"", "CedenteTelefone", tpString},
        {"", "CedenteEmail", tpString},
    }},
    {"MapeamentoConta", &MapeamentoConta, NamedByKey, {
        {"", "ContaCodigoBanco", tpString},
        {"", "ContaAgencia", tpString},
        {"", "ContaAgenciaDV", tpString},
        {"", "ContaNumero", tpString},
        {"", "ContaNumeroDV", tpString},
        {"", "ContaTipo", tpString},
        {"", "ContaCodigoBeneficiario", tpString},
        {"", "ContaCodigoEmpresa", tpString},
        {"", "ContaValidacaoAtiva", tpBoolean},
        {"", "ContaImpressaoAtualizada", tpBoolean},
    }},
    {"MapeamentoConvenio", &MapeamentoConvenio, NamedByKey, {
        {"", "ConvenioNumero", tpString},
        {"", "ConvenioDescricao", tpString},
        {"", "ConvenioCarteira", tpString},
        {"", "ConvenioEspecie", tpString},
        {"", "ConvenioPadraoCNAB", tpString},
        {"", "ConvenioReiniciarDiariamente", tpBoolean},
        {"", "ConvenioNumeroRemessa", tpString},
        {"", "ConvenioUtilizaVan", tpBoolean},
        {"", "Conta", tpInteger},
        {"", "ConvenioDensidaDeRemessa", tpInteger},
        {"", "ConvenioApiId", tpString},
        {"", "ConvenioApiKey", tpString},
        {"", "ConvenioApiSecret", tpString},
        {"", "ConvenioEstacao", tpString},
        {"", "ConvenioNossoNumeroBanco", tpBoolean},
    }},
    {"MapeamentoEscalaAbate", &MapeamentoEscalaAbate, NamedByColumn, {
        {"NUMERO_ORDEM_PRODUCAO", "nr_op", tpString},
        {"DATA_ABATE", "dt_abate", tpDate},
        {"CNPJ_FRIGORIFICO", "cnpj_emp_destino", tpString},
        {"PROPRIEDADE_RURAL", "faz_nome", tpString},
        {"NUMERO_CAR", "faz_num_car", tpString},
        {"INCRA", "faz_num_incra", tpString},
        {" ", "faz_num_lar_lau", tpString},
        {" ", "faz_num_licenca_ambiental", tpString},
        {" ", "faz_num_licenca_operacao", tpString},
        {"NIRF", "faz_num_nirf", tpString},
        {" ", "faz_num_sisbov", tpString},
        {"PROPRIEDADE_ENDERECO", "faz_endereco", tpString},
        {"PROPRIEDADE_CIDADE", "faz_cidade", tpString},
        {"PROPRIEDADE_ESTADO", "faz_estado", tpString},
        {"PROPRIEDADE_CEP", "faz_cep", tpString},
        {"ID_LOTE_ECOTRACE", "nr_lote_abate", tpString},
        {"SEQUENCIA", "nr_escala_abate", tpString},
        {"SEQUENCIA_INICIAL_LOTE", "nr_seq_abate", tpString},
        {"CURRAIS", "nr_currais", tpString},
        {"SIGLA", "mercado", tpString},
        {"QUANTIDADE", "qtde", tpInteger},
        {"ESPECIE", "tipo_animal", tpString},
        {"GTAS", "gtas", tpString},
        {"NOME_PRODUTOR", "prod_nome_razaosocial", tpString},
        {"CNPJ_PROPRIEDADE", "prod_cpf_cnpj", tpString},
        {"INSCRICAO_PRODUTOR", "prod_num_ie", tpString},
        {"NUMERO_RG", "prod_rg", tpString},
        {"RG_ORGAO_EMISSOR", "prod_rg_orgaoemissor", tpString},
        {"DATA_NASCIMENTO_FORNECEDOR", "prod_dt_nascimento", tpDate},
        {"ENDERECO", "prod_endereco", tpString},
        {"CIDADE", "prod_cidade", tpString},
        {"UF", "prod_estado", tpString},
        {"CEP", "prod_cep", tpString},
        {"E_MAIL", "prod_email", tpString},
        {" ", "dt_alteracao_escala", tpDate},
        {"NUMERO_MONITORAMENTO_TAC", "id_monitoramento", tpString},
    }},
    {"MapeamentoNotaFiscalProdutor", &MapeamentoNotaFiscalProdutor, NamedByColumn, {
        {"CHAVE_ACESSO", "chave", tpString},
        {"NUMERO_NOTA_FISCAL_PRODUTOR", "numero", tpString},
        {"SERIE", "serie", tpString},
    }},
    {"MapeamentoClassificacaoCarcaca", &MapeamentoClassificacaoCarcaca, NamedByColumn, {
        {"id_acabamento", "in_id_acabamento", tpInteger},
        {"id_conformacao", "in_id_conformacao", tpInteger},
        {"id_contusao", "in_flag_contusao", tpInteger},
        {"data_abate", "in_dt_abate", tpDate},
        {"id_destino_abate", "in_id_destino_abate", tpInteger},
        {"id_destino_mercado", "in_id_destino_mercado", tpNumeric},
        {"st_genero_animal", "in_st_genero_animal", tpString},
        {"st_forn_cpf_cnpj", "in_st_forn_cpf_cnpj", tpString},
        {"id_escala_abate", "in_nr_escala_abate", tpInteger},
        {"id_empresa_abate", "in_id_empresa_abate", tpString},
        {"st_forn_ie", "in_st_forn_ie", tpString},
        {"id_status_integracao", "in_id_status_integracao", tpInteger},
        {"nr_banda", "in_nr_banda", tpInteger},
        {"id_maturidade", "in_id_maturidade", tpInteger},
        {"nr_lote_abate", "in_nr_lote_abate", tpString},
        {"id_raca", "in_id_raca", tpInteger},
        {"nr_sequencial", "in_nr_sequencial", tpInteger},
        {"nr_sequencial_final", "in_nr_sequencial_final", tpInteger},
        {"st_sisbov", "in_st_sisbov", tpString},
        {"st_chip", "in_st_chip", tpString},
        {"peso", "in_peso", tpNumeric},
        {"in_dif", "in_dif", tpString},
        {"cod_barra_ind", "in_cod_barra_ind", tpString},
    }},
    {"MapeamentoAtualizaPeso", &MapeamentoAtualizaPeso, NamedByColumn, {
        {"DATA_ABATE", "in_dt_abate", tpDate},
        {"SEQUENCIA", "in_nr_sequencial", tpInteger},
        {"CARCACA", "in_nr_banda", tpInteger},
        {"PESO", "in_peso", tpNumeric},
        {"ID_LOTE_ECOTRACE", "in_nr_lote_abate", tpString},
    }},
    {"MapeamentoPesoSemLote", &MapeamentoPesoSemLote, NamedByColumn, {
        {"DATA_ABATE", "in_dt_abate", tpDate},
        {"SEQUENCIA", "in_nr_sequencial", tpInteger},
        {"CARCACA", "in_nr_banda", tpInteger},
        {"PESO", "in_peso", tpNumeric},
    }},
    {"MapeamentoCancelaPeso", &MapeamentoCancelaPeso, NamedByColumn, {
        {"DATA_ABATE", "in_dt_abate", tpDate},
        {"SEQUENCIA", "in_nr_sequencial", tpInteger},
        {"CARCACA", "in_nr_banda", tpInteger},
        {"ID_LOTE_ECOTRACE", "in_nr_lote_abate", tpString},
    }},
    {"MapeamentoLoteFornecedor", &MapeamentoLoteFornecedor, NamedByColumn, {
        {"data_abate", "v_dt_abate", tpDate},
        {"st_forn_cpf_cnpj", "v_forn_cpf_cnpj", tpString},
        {"st_forn_ie", "v_forn_ie", tpString},
        {"forn_nfs", "v_forn_nfes", tpString},
        {"nr_lote_abate", "v_nr_lote_abate", tpString},
        {"nr_sequencial", "v_nr_sequencial", tpInteger},
        {"nr_sequencial_final", "v_nr_sequencial_final", tpInteger},
        {"id_escala_abate", "v_nr_escala_abate", tpInteger},
    }},
    {"MapeamentoSolicitaCodigoBarras", &MapeamentoSolicitaCodigoBarras, NamedByColumn, {
        {"dt_abate", "in_dt_abate", tpDate},
        {"nr_sequencial", "in_nr_sequencial", tpInteger},
        {"nr_lote_abate", "in_nr_lote_abate", tpString},
        {"nr_lado", "in_nr_lado", tpInteger},
    }},
};
// clang-format on

TEST_F(MappingTables, EveryTableHasItsRowsInOrder) {
    for (const ExpectedTable& expected : expectedTables) {
        // Read only now, after SetUp has filled the global; the next line stops the test if it is
        // still null, since everything below dereferences it.
        const StringList* table = *expected.table;
        ASSERT_NE(table, nullptr);
        // A wrong count is reported without stopping, and the loop then runs over the shorter of
        // the two lengths. A missing or extra row therefore still shows where the contents begin
        // to differ, without reading past either end.
        EXPECT_EQ(table->count(), static_cast<int>(expected.rows.size())) << expected.name;
        for (int i = 0; i < std::min(table->count(), static_cast<int>(expected.rows.size())); ++i) {
            const ExpectedRow& row = expected.rows[static_cast<std::size_t>(i)];
            const TDeDadosParaJSON& found = entry(table, i);
            // The same few assertions serve every row of every table, so a failure's source
            // position alone would not tell which row is wrong. The trace adds the table, the key
            // and the row number, counted from 1.
            SCOPED_TRACE(::testing::Message()
                         << expected.name << ", row " << i + 1 << " (" << row.key << ")");
            if (expected.naming == NamedByKey) {
                EXPECT_EQ(table->strings(i), QString::fromUtf8(row.key));
                // Such an entry carries only its kind; the key exists solely as the list's string.
                // An entry that also held a key or a column would fail here, even though a look-up
                // by name would still find it.
                EXPECT_EQ(found.NomeColunaDataSet(), QString());
                EXPECT_EQ(found.NomeColunaAPI(), QString());
            } else {
                // The column is stored twice, as the list's string and inside the entry, and both
                // must agree. This comparison is case-sensitive, unlike the look-up, so the exact
                // spelling is pinned: DATA_ABATE in one table, data_abate in another.
                EXPECT_EQ(table->strings(i), QString::fromUtf8(row.column));
                EXPECT_EQ(found.NomeColunaDataSet(), QString::fromUtf8(row.column));
                EXPECT_EQ(found.NomeColunaAPI(), QString::fromUtf8(row.key));
            }
            EXPECT_EQ(found.TipoDoCampoJSON(), row.kind);
        }
    }
}

// The six situations the tables must get right, one row each.
TEST_F(MappingTables, NamesRepeatCaseIsIgnoredAndTablesAreIndependent) {
    // Walking MapeamentoTitulo yields its 26 unnamed keys in order; a look-up finds only the first.
    QStringList unnamed;
    // Rows without a column can be told apart only by walking the list, because indexOf stops at
    // the first one. The empty string counts here, but a single space does not, as isEmpty is
    // false for it.
    for (int i = 0; i < MapeamentoTitulo->count(); ++i)
        if (MapeamentoTitulo->strings(i).isEmpty())
            unnamed << entry(MapeamentoTitulo, i).NomeColunaAPI();
    EXPECT_EQ(unnamed.size(), 26);
    EXPECT_EQ(unnamed.first(), QStringLiteral("TituloCodDesconto"));
    // The second unnamed row does not directly follow the first: DATA_DESCONTO and DESCONTO lie
    // between rows 25 and 28. This shows that the walk keeps the table's order across named rows.
    EXPECT_EQ(unnamed.at(1), QStringLiteral("TituloCodDesconto2"));
    EXPECT_EQ(unnamed.last(), QStringLiteral("TituloTipoCobranca"));

    // Each case looks up one name and states the whole entry expected. For example, data_abate in
    // MapeamentoAtualizaPeso finds the row stored as DATA_ABATE and returns the stored spelling,
    // and the same column gives in_dt_abate there but dt_abate in MapeamentoEscalaAbate.
    const struct {
        const char* name;
        // A plain pointer is enough here, unlike in the array of expected tables, because these
        // cases are built inside the test, after SetUp.
        StringList* table;
        const char* column; // expected NomeColunaDataSet
        const char* key;    // expected NomeColunaAPI
        TJSONTipoCampo kind;
    } cases[] = {
        {"", MapeamentoTitulo, "", "TituloCodDesconto", tpString},
        {" ", MapeamentoEscalaAbate, " ", "faz_num_lar_lau", tpString},
        {"ContaValidacaoAtiva", MapeamentoConta, "", "", tpBoolean},
        {"cedenteemail", MapeamentoCedente, "", "", tpString},
        {"ConvenioNossoNumeroBanco", MapeamentoConvenio, "", "", tpBoolean},
        {"data_abate", MapeamentoAtualizaPeso, "DATA_ABATE", "in_dt_abate", tpDate},
        {"DATA_ABATE", MapeamentoEscalaAbate, "DATA_ABATE", "dt_abate", tpDate},
        {"VALOR", MapeamentoTitulo, "VALOR", "TituloValor", tpMoney},
        {"peso", MapeamentoClassificacaoCarcaca, "peso", "in_peso", tpNumeric},
    };
    for (const auto& c : cases) {
        const TDeDadosParaJSON* found = lookUp(c.table, c.name);
        // Stops the test on a failed look-up, since the next lines dereference the result. The
        // quotes in the message keep the empty name and the single space visible.
        ASSERT_NE(found, nullptr) << '"' << c.name << '"';
        EXPECT_EQ(found->NomeColunaDataSet(), QString::fromUtf8(c.column)) << c.name;
        EXPECT_EQ(found->NomeColunaAPI(), QString::fromUtf8(c.key)) << c.name;
        EXPECT_EQ(found->TipoDoCampoJSON(), c.kind) << c.name;
    }
    // Five rows of this table are named by a single space, at 6, 7, 8, 10 and 34 counted from 0;
    // the look-up must give the first. An empty name and a space are different names.
    EXPECT_EQ(MapeamentoEscalaAbate->indexOf(QStringLiteral(" ")), 6);
}

// No entry object and no list may survive the unload: with leak detection on (this test's own
// executable), whatever the release steps leave behind is reported here.
TEST_F(MappingTables, UnloadEmptiesEveryTableFreesEveryEntryAndAgainDoesNothing) {
    // Released by the test itself so that the state after the unload can be inspected. The order
    // is the one TearDown uses, the reverse of SetUp.
    UMapeamentoDadosParaJSON_Finalization();
    U_MapeamentoDadosPlugBoleto_Finalization();
    // The braces copy the globals at this point, after both releases, so the loop sees their final
    // values. A pointer that was freed but not reset would fail here.
    for (StringList* table :
         {MapeamentoTitulo, MapeamentoImpressao, MapeamentoCedente, MapeamentoConta, MapeamentoConvenio,
          MapeamentoEscalaAbate, MapeamentoNotaFiscalProdutor, MapeamentoClassificacaoCarcaca,
          MapeamentoAtualizaPeso, MapeamentoPesoSemLote, MapeamentoCancelaPeso, MapeamentoLoteFornecedor,
          MapeamentoSolicitaCodigoBarras})
        EXPECT_EQ(table, nullptr);
#ifdef ORVAN_LEAK_CHECK
    // Has to follow the null checks. The leak checker reports only memory that nothing points to,
    // so a list still held by its global would go unnoticed here, while an entry whose list is
    // gone is found. The recoverable form returns nonzero on a leak instead of ending the process,
    // so the failure is reported like any other.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "an entry or a list survived the unload";
#endif
    // TearDown releases a second time: a released table is skipped.
}

} // namespace
