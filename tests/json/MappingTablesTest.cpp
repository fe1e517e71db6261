#include "integration/json/UDeDadosParaJSON.h"
#include "integration/json/UMapeamentoDadosParaJSON.h"
#include "integration/json/U_MapeamentoDadosPlugBoleto.h"

#include <gtest/gtest.h>

#include <QStringList>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define ORVAN_LEAK_CHECK 1
#endif

using namespace integration::json;

namespace {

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

const TDeDadosParaJSON& entry(const StringList* table, int index) {
    return *static_cast<const TDeDadosParaJSON*>(table->objects(index));
}

const TDeDadosParaJSON* lookUp(const StringList* table, const char* name) {
    const int index = table->indexOf(QString::fromUtf8(name));
    return index < 0 ? nullptr : &entry(table, index);
}

TEST_F(MappingTables, EveryTableHasItsRowsInOrder) {
    const struct {
        StringList** table;
        int count;
        const char* firstKey;
        const char* lastKey;
    } cases[] = {
        {&MapeamentoTitulo, 58, "TituloLocalPagamento", "TituloTipoCobranca"},
        {&MapeamentoImpressao, 1, "TipoImpressao", "TipoImpressao"},
        {&MapeamentoCedente, 11, "CedenteRazaoSocial", "CedenteEmail"},
        {&MapeamentoConta, 10, "ContaCodigoBanco", "ContaImpressaoAtualizada"},
        {&MapeamentoConvenio, 15, "ConvenioNumero", "ConvenioNossoNumeroBanco"},
        {&MapeamentoEscalaAbate, 36, "nr_op", "id_monitoramento"},
        {&MapeamentoNotaFiscalProdutor, 3, "chave", "serie"},
        {&MapeamentoClassificacaoCarcaca, 23, "in_id_acabamento", "in_cod_barra_ind"},
        {&MapeamentoAtualizaPeso, 5, "in_dt_abate", "in_nr_lote_abate"},
        {&MapeamentoPesoSemLote, 4, "in_dt_abate", "in_peso"},
        {&MapeamentoCancelaPeso, 4, "in_dt_abate", "in_nr_lote_abate"},
        {&MapeamentoLoteFornecedor, 8, "v_dt_abate", "v_nr_escala_abate"},
        {&MapeamentoSolicitaCodigoBarras, 4, "in_dt_abate", "in_nr_lado"},
    };
    for (const auto& c : cases) {
        const StringList* table = *c.table;
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->count(), c.count) << c.firstKey;
        // Registration tables carry the key as the entry name, the others in the entry.
        const auto keyAt = [table](int i) {
            return entry(table, i).NomeColunaAPI().isEmpty() ? table->strings(i)
                                                             : entry(table, i).NomeColunaAPI();
        };
        EXPECT_EQ(keyAt(0), QString::fromUtf8(c.firstKey));
        EXPECT_EQ(keyAt(table->count() - 1), QString::fromUtf8(c.lastKey));
    }
}

// The six situations the tables must get right, one row each.
TEST_F(MappingTables, NamesRepeatCaseIsIgnoredAndTablesAreIndependent) {
    // Walking MapeamentoTitulo yields its 26 unnamed keys in order; a look-up finds only the first.
    QStringList unnamed;
    for (int i = 0; i < MapeamentoTitulo->count(); ++i)
        if (MapeamentoTitulo->strings(i).isEmpty())
            unnamed << entry(MapeamentoTitulo, i).NomeColunaAPI();
    EXPECT_EQ(unnamed.size(), 26);
    EXPECT_EQ(unnamed.first(), QStringLiteral("TituloCodDesconto"));
    EXPECT_EQ(unnamed.at(1), QStringLiteral("TituloCodDesconto2"));
    EXPECT_EQ(unnamed.last(), QStringLiteral("TituloTipoCobranca"));

    const struct {
        const char* name;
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
        ASSERT_NE(found, nullptr) << '"' << c.name << '"';
        EXPECT_EQ(found->NomeColunaDataSet(), QString::fromUtf8(c.column)) << c.name;
        EXPECT_EQ(found->NomeColunaAPI(), QString::fromUtf8(c.key)) << c.name;
        EXPECT_EQ(found->TipoDoCampoJSON(), c.kind) << c.name;
    }
    EXPECT_EQ(MapeamentoEscalaAbate->indexOf(QStringLiteral(" ")), 6);
}

// No entry object and no list may survive the unload: with leak detection on (this test's own
// executable), whatever the release steps leave behind is reported here.
TEST_F(MappingTables, UnloadEmptiesEveryTableFreesEveryEntryAndAgainDoesNothing) {
    UMapeamentoDadosParaJSON_Finalization();
    U_MapeamentoDadosPlugBoleto_Finalization();
    for (StringList* table :
         {MapeamentoTitulo, MapeamentoImpressao, MapeamentoCedente, MapeamentoConta, MapeamentoConvenio,
          MapeamentoEscalaAbate, MapeamentoNotaFiscalProdutor, MapeamentoClassificacaoCarcaca,
          MapeamentoAtualizaPeso, MapeamentoPesoSemLote, MapeamentoCancelaPeso, MapeamentoLoteFornecedor,
          MapeamentoSolicitaCodigoBarras})
        EXPECT_EQ(table, nullptr);
#ifdef ORVAN_LEAK_CHECK
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "an entry or a list survived the unload";
#endif
    // TearDown releases a second time: a released table is skipped.
}

} // namespace
