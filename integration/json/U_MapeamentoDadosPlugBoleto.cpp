/*
 * Defines the five global tables for the bank slip JSON and builds and frees them as a group.
 * MapeamentoTitulo and MapeamentoImpressao name their entries by data set column and keep the JSON
 * key inside the entry. The other three name their entries by JSON key and keep only the kind, so
 * code that reads an entry's NomeColunaAPI gets an empty text there and must use the list's name
 * instead. In every table the row order is the order in which the members are rendered.
 */
#include "integration/json/U_MapeamentoDadosPlugBoleto.h"

#include "integration/json/MappingTableBuilder.h"

namespace integration::json {

// Null outside the span between Initialization and Finalization; code that reads a table must run
// within it.
StringList* MapeamentoTitulo = nullptr;
StringList* MapeamentoImpressao = nullptr;
StringList* MapeamentoCedente = nullptr;
StringList* MapeamentoConta = nullptr;
StringList* MapeamentoConvenio = nullptr;

// The globals are overwritten without a release, so a second run needs a Finalization before it.
// Should a build throw, the later tables remain null and Finalization passes over them.
void U_MapeamentoDadosPlugBoleto_Initialization() {
    // An empty column means the key is sent with "", since every such row here is text. These rows
    // all share the empty name, so indexOf("") finds only TituloCodDesconto at index 25; walk the
    // table by index to reach the rest. The dates are tpString, so they go out as the column's
    // text and not as yyyy-MM-dd: the query decides their format. VALOR alone is tpMoney, so
    // 10.005 becomes 10.01, while DESCONTO and MULTA are sent as text without rounding. Columns
    // named like their key, such as SacadoTelefone, must still exist in the row.
    MapeamentoTitulo = buildMappingTable(
        {
            {"LOCAL_PAGAMENTO", tpString, "TituloLocalPagamento"},
            {"CONTA_CORRENTE_DEFAULT", tpString, "CedenteContaNumero"},
            {"DIGITO_CONTA_CORRENTE_DEFAULT", tpString, "CedenteContaNumeroDV"},
            {"ID_ESPECIE_COBRANCA", tpString, "CedenteConvenioNumero"},
            {"CODIGO_BANCO", tpString, "CedenteContaCodigoBanco"},
            {"CNPJ_CLIENTE", tpString, "SacadoCPFCNPJ"},
            {"EMAIL_FINANCEIRO", tpString, "SacadoEmail"},
            {"ENDERECO_NUMERO_PLUGBOLETO", tpString, "SacadoEnderecoNumero"},
            {"BAIRRO", tpString, "SacadoEnderecoBairro"},
            {"CEP", tpString, "SacadoEnderecoCep"},
            {"CIDADE", tpString, "SacadoEnderecoCidade"},
            {"COMPLEMENTO_CEDENTE", tpString, "SacadoEnderecoComplemento"},
            {"ENDERECO", tpString, "SacadoEnderecoLogradouro"},
            {"SacadoEnderecoPais", tpString, "SacadoEnderecoPais"},
            {"UF", tpString, "SacadoEnderecoUf"},
            {"NOME_CLIENTE", tpString, "SacadoNome"},
            {"SacadoTelefone", tpString, "SacadoTelefone"},
            {"SacadoCelular", tpString, "SacadoCelular"},
            {"DATA_EMISSAO", tpString, "TituloDataEmissao"},
            {"DATA_VENCIMENTO", tpString, "TituloDataVencimento"},
            {"NUMERO_TITULO_BANCO", tpString, "TituloNossoNumero"},
            {"NUMERO_TITULO", tpString, "TituloNumeroDocumento"},
            {"VALOR", tpMoney, "TituloValor"},
            {"ACEITE_COBRANCA", tpString, "TituloAceite"},
            {"TituloDocEspecie", tpString, "TituloDocEspecie"},
            {"", tpString, "TituloCodDesconto"},
            {"DATA_DESCONTO", tpString, "TituloDataDesconto"},
            {"DESCONTO", tpString, "TituloValorDescontoTaxa"},
            {"", tpString, "TituloCodDesconto2"},
            {"", tpString, "TituloDataDesconto2"},
            {"", tpString, "TituloValorDescontoTaxa2"},
            {"", tpString, "TituloCodigoJuros"},
            {"", tpString, "TituloDataJuros"},
            {"", tpString, "TituloValorJuros"},
            {"TituloCodigoMulta", tpString, "TituloCodigoMulta"},
            {"TituloDataMulta", tpString, "TituloDataMulta"},
            {"MULTA", tpString, "TituloValorMultaTaxa"},
            {"TituloCodProtesto", tpString, "TituloCodProtesto"},
            {"DIAS_PROTESTO", tpString, "TituloPrazoProtesto"},
            {"", tpString, "TituloCodBaixaDevolucao"},
            {"", tpString, "TituloPrazoBaixa"},
            {"", tpString, "TituloSacadorAvalista"},
            {"", tpString, "TituloSacadorAvalistaEndereco"},
            {"", tpString, "TituloSacadorAvalistaCidade"},
            {"", tpString, "TituloSacadorAvalistaCEP"},
            {"", tpString, "TituloSacadorAvalistaUF"},
            {"", tpString, "TituloInscricaoSacadorAvalista"},
            {"", tpString, "TituloEmissaoBoleto"},
            {"", tpString, "TituloCategoria"},
            {"", tpString, "TituloPostagemBoleto"},
            {"", tpString, "TituloCodEmissaoBloqueto"},
            {"", tpString, "TituloOutrosAcrescimos"},
            {"", tpString, "TituloInformacoesAdicionais"},
            {"", tpString, "TituloInstrucoes"},
            {"", tpString, "TituloParcela"},
            {"", tpString, "TituloVariacaoCarteira"},
            {"", tpString, "TituloCodigoReferencia"},
            {"", tpString, "TituloTipoCobranca"},
        },
        EntryName::Column);
    // The entry is found in the list as TIPO_IMPRESSAO_PLUGBOLETO, but its value is sent under
    // TipoImpressao as a rounded integer, or null when the column is null.
    MapeamentoImpressao = buildMappingTable(
        {
            {"TIPO_IMPRESSAO_PLUGBOLETO", tpInteger, "TipoImpressao"},
        },
        EntryName::Column);
    // With EntryName::Key the empty first text of each row is ignored and the key becomes the list
    // name. A row column called CedenteEmail therefore feeds the key CedenteEmail, and a key whose
    // column is absent renders as "" instead of throwing.
    MapeamentoCedente = buildMappingTable(
        {
            {"", tpString, "CedenteRazaoSocial"},
            {"", tpString, "CedenteNomeFantasia"},
            {"", tpString, "CedenteCPFCNPJ"},
            {"", tpString, "CedenteEnderecoLogradouro"},
            {"", tpString, "CedenteEnderecoNumero"},
            {"", tpString, "CedenteEnderecoComplemento"},
            {"", tpString, "CedenteEnderecoBairro"},
            {"", tpString, "CedenteEnderecoCEP"},
            {"", tpString, "CedenteEnderecoCidadeIBGE"},
            {"", tpString, "CedenteTelefone"},
            {"", tpString, "CedenteEmail"},
        },
        EntryName::Key);
    // The two tpBoolean keys accept 'S'/'N', 1/0 or true/false texts and go out as true or false.
    // When their column is absent or null they become null, unlike the text keys, which become "".
    MapeamentoConta = buildMappingTable(
        {
            {"", tpString, "ContaCodigoBanco"},
            {"", tpString, "ContaAgencia"},
            {"", tpString, "ContaAgenciaDV"},
            {"", tpString, "ContaNumero"},
            {"", tpString, "ContaNumeroDV"},
            {"", tpString, "ContaTipo"},
            {"", tpString, "ContaCodigoBeneficiario"},
            {"", tpString, "ContaCodigoEmpresa"},
            {"", tpBoolean, "ContaValidacaoAtiva"},
            {"", tpBoolean, "ContaImpressaoAtualizada"},
        },
        EntryName::Key);
    // ConvenioNumeroRemessa is text while Conta and ConvenioDensidaDeRemessa are integers, so
    // without a source value the first gives "" and the other two give null. A new key needs its
    // kind chosen with that difference in mind.
    MapeamentoConvenio = buildMappingTable(
        {
            {"", tpString, "ConvenioNumero"},
            {"", tpString, "ConvenioDescricao"},
            {"", tpString, "ConvenioCarteira"},
            {"", tpString, "ConvenioEspecie"},
            {"", tpString, "ConvenioPadraoCNAB"},
            {"", tpBoolean, "ConvenioReiniciarDiariamente"},
            {"", tpString, "ConvenioNumeroRemessa"},
            {"", tpBoolean, "ConvenioUtilizaVan"},
            {"", tpInteger, "Conta"},
            {"", tpInteger, "ConvenioDensidaDeRemessa"},
            {"", tpString, "ConvenioApiId"},
            {"", tpString, "ConvenioApiKey"},
            {"", tpString, "ConvenioApiSecret"},
            {"", tpString, "ConvenioEstacao"},
            {"", tpBoolean, "ConvenioNossoNumeroBanco"},
        },
        EntryName::Key);
}

// Releasing resets every global to null, so repeating the call is harmless and Initialization may
// run again afterwards.
void U_MapeamentoDadosPlugBoleto_Finalization() noexcept {
    releaseMappingTable(MapeamentoTitulo);
    releaseMappingTable(MapeamentoImpressao);
    releaseMappingTable(MapeamentoCedente);
    releaseMappingTable(MapeamentoConta);
    releaseMappingTable(MapeamentoConvenio);
}

} // namespace integration::json
