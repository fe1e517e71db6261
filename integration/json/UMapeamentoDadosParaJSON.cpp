/*
 * Defines eight global tables that pair data set columns with JSON keys and value kinds, and
 * builds and frees them as a group. Initialization fills the globals through buildMappingTable,
 * and renderCurrentRow can then walk one table against the current row of a query. The order of
 * the rows is the order of the JSON members, so moving a row changes the text sent. Column names
 * must match the query that feeds the table, because a named column missing from the row makes
 * rendering throw.
 */
#include "integration/json/UMapeamentoDadosParaJSON.h"

#include "integration/json/MappingTableBuilder.h"

namespace integration::json {

// These are null until Initialization has run and again after Finalization, so a table may be read
// only between the two.
StringList* MapeamentoEscalaAbate = nullptr;
StringList* MapeamentoNotaFiscalProdutor = nullptr;
StringList* MapeamentoClassificacaoCarcaca = nullptr;
StringList* MapeamentoAtualizaPeso = nullptr;
StringList* MapeamentoPesoSemLote = nullptr;
StringList* MapeamentoCancelaPeso = nullptr;
StringList* MapeamentoLoteFornecedor = nullptr;
StringList* MapeamentoSolicitaCodigoBarras = nullptr;

// Run this once before each Finalization: the globals are overwritten without releasing what they
// held. If one build throws, the tables after it stay null, which Finalization skips.
void UMapeamentoDadosParaJSON_Initialization() {
    // A single blank as the column marks a key that has no source but must still be sent. The text
    // keys, such as faz_num_sisbov, then go out as "", while dt_alteracao_escala is a date and
    // goes out as null. The blank entries share one name, so indexOf(" ") finds only the first,
    // faz_num_lar_lau at index 6; reach the others by index. SEQUENCIA is text here, though the
    // weight tables below send it as an integer.
    MapeamentoEscalaAbate = buildMappingTable(
        {
            {"NUMERO_ORDEM_PRODUCAO", tpString, "nr_op"},
            {"DATA_ABATE", tpDate, "dt_abate"},
            {"CNPJ_FRIGORIFICO", tpString, "cnpj_emp_destino"},
            {"PROPRIEDADE_RURAL", tpString, "faz_nome"},
            {"NUMERO_CAR", tpString, "faz_num_car"},
            {"INCRA", tpString, "faz_num_incra"},
            {" ", tpString, "faz_num_lar_lau"},
            {" ", tpString, "faz_num_licenca_ambiental"},
            {" ", tpString, "faz_num_licenca_operacao"},
            {"NIRF", tpString, "faz_num_nirf"},
            {" ", tpString, "faz_num_sisbov"},
            {"PROPRIEDADE_ENDERECO", tpString, "faz_endereco"},
            {"PROPRIEDADE_CIDADE", tpString, "faz_cidade"},
            {"PROPRIEDADE_ESTADO", tpString, "faz_estado"},
            {"PROPRIEDADE_CEP", tpString, "faz_cep"},
            {"ID_LOTE_ECOTRACE", tpString, "nr_lote_abate"},
            {"SEQUENCIA", tpString, "nr_escala_abate"},
            {"SEQUENCIA_INICIAL_LOTE", tpString, "nr_seq_abate"},
            {"CURRAIS", tpString, "nr_currais"},
            {"SIGLA", tpString, "mercado"},
            {"QUANTIDADE", tpInteger, "qtde"},
            {"ESPECIE", tpString, "tipo_animal"},
            {"GTAS", tpString, "gtas"},
            {"NOME_PRODUTOR", tpString, "prod_nome_razaosocial"},
            {"CNPJ_PROPRIEDADE", tpString, "prod_cpf_cnpj"},
            {"INSCRICAO_PRODUTOR", tpString, "prod_num_ie"},
            {"NUMERO_RG", tpString, "prod_rg"},
            {"RG_ORGAO_EMISSOR", tpString, "prod_rg_orgaoemissor"},
            {"DATA_NASCIMENTO_FORNECEDOR", tpDate, "prod_dt_nascimento"},
            {"ENDERECO", tpString, "prod_endereco"},
            {"CIDADE", tpString, "prod_cidade"},
            {"UF", tpString, "prod_estado"},
            {"CEP", tpString, "prod_cep"},
            {"E_MAIL", tpString, "prod_email"},
            {" ", tpDate, "dt_alteracao_escala"},
            {"NUMERO_MONITORAMENTO_TAC", tpString, "id_monitoramento"},
        },
        EntryName::Column);
    // All three values are text, so a number or series whose column text is "001" keeps its
    // leading zeros; an integer kind would send 1.
    MapeamentoNotaFiscalProdutor = buildMappingTable(
        {
            {"CHAVE_ACESSO", tpString, "chave"},
            {"NUMERO_NOTA_FISCAL_PRODUTOR", tpString, "numero"},
            {"SERIE", tpString, "serie"},
        },
        EntryName::Column);
    // Keys are not always the column name with a prefix: id_contusao feeds in_flag_contusao,
    // id_escala_abate feeds in_nr_escala_abate, and in_dif keeps its name. The kind decides the
    // JSON form, so in_flag_contusao goes out as a number such as 1, not as true. A peso of 132.45
    // stays 132.45 because it is tpNumeric; tpInteger would send 132.
    MapeamentoClassificacaoCarcaca = buildMappingTable(
        {
            {"id_acabamento", tpInteger, "in_id_acabamento"},
            {"id_conformacao", tpInteger, "in_id_conformacao"},
            {"id_contusao", tpInteger, "in_flag_contusao"},
            {"data_abate", tpDate, "in_dt_abate"},
            {"id_destino_abate", tpInteger, "in_id_destino_abate"},
            {"id_destino_mercado", tpNumeric, "in_id_destino_mercado"},
            {"st_genero_animal", tpString, "in_st_genero_animal"},
            {"st_forn_cpf_cnpj", tpString, "in_st_forn_cpf_cnpj"},
            {"id_escala_abate", tpInteger, "in_nr_escala_abate"},
            {"id_empresa_abate", tpString, "in_id_empresa_abate"},
            {"st_forn_ie", tpString, "in_st_forn_ie"},
            {"id_status_integracao", tpInteger, "in_id_status_integracao"},
            {"nr_banda", tpInteger, "in_nr_banda"},
            {"id_maturidade", tpInteger, "in_id_maturidade"},
            {"nr_lote_abate", tpString, "in_nr_lote_abate"},
            {"id_raca", tpInteger, "in_id_raca"},
            {"nr_sequencial", tpInteger, "in_nr_sequencial"},
            {"nr_sequencial_final", tpInteger, "in_nr_sequencial_final"},
            {"st_sisbov", tpString, "in_st_sisbov"},
            {"st_chip", tpString, "in_st_chip"},
            {"peso", tpNumeric, "in_peso"},
            {"in_dif", tpString, "in_dif"},
            {"cod_barra_ind", tpString, "in_cod_barra_ind"},
        },
        EntryName::Column);
    // Here the lot is sent along with the weight, so the query must supply ID_LOTE_ECOTRACE even
    // when its value is null, which goes out as "".
    MapeamentoAtualizaPeso = buildMappingTable(
        {
            {"DATA_ABATE", tpDate, "in_dt_abate"},
            {"SEQUENCIA", tpInteger, "in_nr_sequencial"},
            {"CARCACA", tpInteger, "in_nr_banda"},
            {"PESO", tpNumeric, "in_peso"},
            {"ID_LOTE_ECOTRACE", tpString, "in_nr_lote_abate"},
        },
        EntryName::Column);
    // Same as MapeamentoAtualizaPeso without the lot: the key in_nr_lote_abate is absent from the
    // JSON, not sent empty.
    MapeamentoPesoSemLote = buildMappingTable(
        {
            {"DATA_ABATE", tpDate, "in_dt_abate"},
            {"SEQUENCIA", tpInteger, "in_nr_sequencial"},
            {"CARCACA", tpInteger, "in_nr_banda"},
            {"PESO", tpNumeric, "in_peso"},
        },
        EntryName::Column);
    // Identifies the carcass side by date, sequence, side and lot; no weight is sent, so the query
    // needs no PESO column.
    MapeamentoCancelaPeso = buildMappingTable(
        {
            {"DATA_ABATE", tpDate, "in_dt_abate"},
            {"SEQUENCIA", tpInteger, "in_nr_sequencial"},
            {"CARCACA", tpInteger, "in_nr_banda"},
            {"ID_LOTE_ECOTRACE", tpString, "in_nr_lote_abate"},
        },
        EntryName::Column);
    // Apart from forn_nfs, the columns and kinds match those in MapeamentoClassificacaoCarcaca,
    // but the keys start with v_ and lose the st_ part: st_forn_ie becomes v_forn_ie here and
    // in_st_forn_ie there.
    MapeamentoLoteFornecedor = buildMappingTable(
        {
            {"data_abate", tpDate, "v_dt_abate"},
            {"st_forn_cpf_cnpj", tpString, "v_forn_cpf_cnpj"},
            {"st_forn_ie", tpString, "v_forn_ie"},
            {"forn_nfs", tpString, "v_forn_nfes"},
            {"nr_lote_abate", tpString, "v_nr_lote_abate"},
            {"nr_sequencial", tpInteger, "v_nr_sequencial"},
            {"nr_sequencial_final", tpInteger, "v_nr_sequencial_final"},
            {"id_escala_abate", tpInteger, "v_nr_escala_abate"},
        },
        EntryName::Column);
    // The date column is dt_abate here, not data_abate as in the two tables that also use
    // lower-case names, so their queries cannot feed this table unchanged.
    MapeamentoSolicitaCodigoBarras = buildMappingTable(
        {
            {"dt_abate", tpDate, "in_dt_abate"},
            {"nr_sequencial", tpInteger, "in_nr_sequencial"},
            {"nr_lote_abate", tpString, "in_nr_lote_abate"},
            {"nr_lado", tpInteger, "in_nr_lado"},
        },
        EntryName::Column);
}

// Each release also sets its global back to null, so a second call, or a call when nothing was
// built, does nothing.
void UMapeamentoDadosParaJSON_Finalization() noexcept {
    releaseMappingTable(MapeamentoEscalaAbate);
    releaseMappingTable(MapeamentoNotaFiscalProdutor);
    releaseMappingTable(MapeamentoClassificacaoCarcaca);
    releaseMappingTable(MapeamentoAtualizaPeso);
    releaseMappingTable(MapeamentoPesoSemLote);
    releaseMappingTable(MapeamentoCancelaPeso);
    releaseMappingTable(MapeamentoLoteFornecedor);
    releaseMappingTable(MapeamentoSolicitaCodigoBarras);
}

} // namespace integration::json
