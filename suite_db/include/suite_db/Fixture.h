#pragma once

#include "suite_db/Export.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

// Small builders of the suite's rows for tests and for the demo database. Every struct carries
// sensible defaults, so a test states only what its case is about. Dates are "YYYY-MM-DD" or
// "YYYY-MM-DD HH:MM:SS"; an empty date means the server's today unless said otherwise. Ids left at 0
// are drawn from the table's sequence.
namespace suite_db {

// Reference rows that addReferenceData() lays down, with fixed keys.
namespace ref {
inline constexpr int indiceReal = 1;  // "R$", the national currency
inline constexpr int indiceDolar = 2; // "US$", quoted in reais
inline constexpr int especieBoi = 1;
inline constexpr int especieVaca = 2;
inline constexpr int especieNovilha = 3;
inline constexpr int classificacaoBoi = 1;       // percentage discount (2 %)
inline constexpr int classificacaoVaca = 2;      // percentage discount (0 %)
inline constexpr int classificacaoNovilha = 3;   // percentage discount (1 %)
inline constexpr int classificacaoBoiValor = 4;  // value discount: R$ 5,00
inline constexpr int classificacaoVacaDolar = 5; // value discount: US$ 1,00
inline constexpr int tipificacaoPadrao = 1;      // no discount
inline constexpr int tipificacaoDesconto = 2;    // 3 % discount
inline constexpr int qualidadePadrao = 1;
inline constexpr int idadeAdulto = 1;
inline constexpr int linhaAbatePadrao = 1;
inline constexpr int destinoMercadoInterno = 1;            // "MI"
inline constexpr int destinoExportacao = 2;                // "UE"
inline constexpr const char* cepCampoGrande = "79002000";  // Campo Grande / MS
inline constexpr const char* cepGoiania = "74003010";      // Goiânia / GO
inline constexpr const char* cepCuiaba = "78005000";       // Cuiabá / MT
inline constexpr const char* cepSemCidade = "79999999";    // known postal code without a city
inline constexpr const char* cepDesconhecido = "00000001"; // absent from the address table
} // namespace ref

struct Company {
    int codigo = 1;
    std::string razaoSocial = "FRIGORIFICO ORVAN LTDA";
    bool parametros = true;           // a row in PARAMETROS (the item list needs one)
    int cotaAbateDataDigitacao = 0;   // PARAMETROS: 1 takes the quota of the purchase date
    bool parametroOrdemCompra = true; // a row in PARAMETRO_ORDEM_COMPRA_GADO
    std::optional<int> utilizaLiberacaoPreco = 0;
    std::optional<int> validarCotaOc = 0;
    std::string validarCotaMetodo;
    int cotaAbateDataDigitacaoOc = 0; // PARAMETRO_ORDEM_COMPRA_GADO: 1 takes the keying-in date
    std::string unidadeCompra = "@";  // "@" or "KG"
};

struct Order {
    long long id = 0;
    int empresa = 1;
    std::string situacao = "AB";
    std::string dataAbate;
    std::string dataEmissao; // empty: two days before the slaughter
    std::string dataCompra;  // empty: the keying-in date
    std::string usuario = "COMPRADOR";
    std::string pecuarista = "JOAO DA SILVA";     // found or created by name
    std::string propriedade = "FAZENDA SANTA FE"; // found or created by name and postal code
    std::string cep = ref::cepCampoGrande;
    std::optional<double> idContratoMp;
    std::optional<int> pesoMorto = 1;
    std::optional<int> codigoIndice = ref::indiceReal;
    std::optional<double> valorBaseMacho;
    std::optional<double> percentualAcrescimoFunrural;
    std::string tipoAjusteMachoPrazo; // "V", "P" or empty
    std::optional<double> ajusteMachoPrazo;
    std::vector<std::string> formasPagamento = {"VI"};
};

struct Item {
    long long id = 0;
    long long ordem = 0;
    int especie = ref::especieBoi;
    std::string formaPagamento = "VI";
    int quantidade = 20;
    std::optional<double> valorArroba = 300.0;
    std::string situacao; // "A", "L" or empty for none
};

struct Lot {
    long long id = 0;
    long long ordem = 0;
    int numeroLote = 1;
    std::string dataAbate;
};

struct PriceLine {
    long long id = 0;
    long long lote = 0;
    int classificacao = ref::classificacaoBoi;
    std::optional<int> especieNota = ref::especieBoi;
    std::optional<int> especiePauta = ref::especieBoi;
    std::optional<int> tipificacao = ref::tipificacaoPadrao;
    std::optional<int> qualidade = ref::qualidadePadrao;
    std::optional<int> idade = ref::idadeAdulto;
    std::optional<int> linhaAbate = ref::linhaAbatePadrao;
    std::optional<int> destinoAbate = ref::destinoMercadoInterno;
    std::string tipoPeso = "M";
    int quantidade = 10;
    std::optional<int> quantidadeAcerto;
    std::optional<double> peso = 5600.0;
    std::optional<double> pesoLiquido = 5400.0;
    std::optional<double> valorUnitario = 320.0;
    std::optional<double> valorUnitarioOriginal = 300.0;
    std::optional<double> valorDescontoFunrural = 0.0;
    std::optional<double> desconto;
    std::string rastreado = "N";
    std::string tipoBonus; // "V", "P" or empty
    std::optional<double> valorBonus;
    std::string tipoValor; // contract bonus/discount: "V", "P" or empty
    std::optional<double> valorBonusDesconto;
    std::string tpAcrescimoHabilitacao;
    std::optional<double> acrescimoHabilitacao;
};

// A release of one price line.
struct Release {
    long long id = 0;
    long long linha = 0;
    double precoLiberado = 330.0;
    std::optional<double> precoAnterior = 0.0;
    std::string usuario = "LIBERADOR";
    std::string data;
    std::string justificativa = "Preço negociado com o pecuarista";
};

// One quota price of a company's day, for a species and a state.
struct Quota {
    int empresa = 1;
    std::string data;
    int especie = ref::especieBoi;
    std::string uf = "MS";
    std::optional<double> precoAvista = 300.0;
    std::optional<double> precoAprazo = 305.0;
};

// A release of the quota price of an order's species (negotiation mode).
struct QuotaRelease {
    long long id = 0;
    long long ordem = 0;
    int especie = ref::especieBoi;
    std::string formaPagamento = "VI";
    std::optional<double> valorArrobaAnterior = 300.0;
    double valorArrobaLiberado = 310.0;
    std::string dataVencimento;
    std::string justificativa = "Cota do dia superada";
    std::string usuario = "LIBERADOR";
    std::string data;
};

// Writes rows into a stand-in database file through a connection of its own.
class SUITE_DB_EXPORT Fixture {
public:
    explicit Fixture(const std::string& path); // a file made by createSchema
    ~Fixture();
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    // Groups many rows into one transaction (the demo's thousands of rows); optional.
    void begin();
    void commit();

    void addReferenceData();
    void addCompany(const Company& company);
    long long addOrder(const Order& order);
    long long addItem(const Item& item);
    long long addLot(const Lot& lot);
    long long addPriceLine(const PriceLine& line);
    long long addRelease(const Release& release);
    long long addQuota(const Quota& quota);
    long long addQuotaRelease(const QuotaRelease& release);
    void addIndexQuotation(int codigoIndice, const std::string& data, double valor);

    void createLogin(const std::string& user, const std::string& password,
                     const std::vector<int>& companies = {});
    void grantCompany(const std::string& user, int company);
    void setRolePassword(const std::string& password);

    // Runs the stand-in's own SQL (SQLite, physical table names) for anything the builders lack.
    void execute(const std::string& sql);
    sqlite3* handle() const;

private:
    long long entity(const std::string& nome);
    long long property(const std::string& descricao, const std::string& cep, long long entidade);
    long long quotaHeader(int empresa, const std::string& data);

    struct State;
    std::unique_ptr<State> m_state;
};

// "YYYY-MM-DD" or full text to the stored "YYYY-MM-DD HH:MM:SS"; empty gives the server's today.
SUITE_DB_EXPORT std::string storedDate(const std::string& date);

} // namespace suite_db
