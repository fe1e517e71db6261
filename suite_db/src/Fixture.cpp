/*
 * Writes linked rows of a cattle-purchasing database into SQLite: companies, orders, their items,
 * slaughter lots, price lines, quotas and releases, plus logins. Data flows from parent to child.
 * Most add methods return the new row's id, which the caller puts in the next structure, so an
 * order comes before its lots and a lot before its price lines. Owners, properties and quota
 * headers are looked up first and created only when absent. All methods work through the one
 * connection held in State, and dates given by the caller pass through storedDate so that they
 * share one text form.
 */
#include "suite_db/Fixture.h"

#include "Database.h"
#include "Logins.h"
#include "Sql.h"

#include <sqlite3.h>

namespace suite_db {

namespace {

// Turns an empty string into SQL NULL when bound, so callers can leave a text field blank to mean
// "no value". A column that must hold an empty string can't be filled through this helper.
std::optional<std::string> optionalText(const std::string& text) {
    return text.empty() ? std::nullopt : std::optional(text);
}

// Zero means "no id chosen" and draws from the named sequence. A nonzero id is used as given and
// doesn't touch the sequence here, so a caller who mixes both ways must choose ids that the
// sequence won't hand out.
long long idOrNext(sqlite3* db, long long id, const char* sequence) {
    return id != 0 ? id : nextSequenceValue(db, sequence);
}

} // namespace

// Picks the form by length alone and doesn't check the content. "2024-03-10" has 10 characters and
// becomes "2024-03-10 00:00:00"; "2024-03-10 14:30" has 16 and becomes "2024-03-10 14:30:00". Text
// of another length is returned unchanged. Empty input means the current server date, so callers
// that want a different default must test for empty before calling.
std::string storedDate(const std::string& date) {
    if (date.empty())
        return serverTodayIso();
    if (date.size() == 10)
        return date + " 00:00:00";
    if (date.size() == 16)
        return date + ":00";
    return date;
}

// Keeps the Database type out of the class's public interface. The connection is opened with the
// fixture and lives as long as it does.
struct Fixture::State {
    explicit State(const std::string& path)
        : db(path) {}
    Database db;
};

Fixture::Fixture(const std::string& path)
    : m_state(std::make_unique<State>(path)) {}

// Defaulted here rather than in the header because State must be a complete type where it is
// destroyed.
Fixture::~Fixture() = default;

// The pointer belongs to the Database inside State, so callers must not close it or keep it beyond
// the fixture's life. Although the method is const, the handle allows writes.
sqlite3* Fixture::handle() const {
    return m_state->db.handle();
}

// No add method calls this itself. A caller who wants the several rows of addOrder, or a whole
// scenario, stored as one unit puts the calls between begin and commit.
void Fixture::begin() {
    m_state->db.begin();
}

void Fixture::commit() {
    m_state->db.commit();
}

// Runs the text as it stands, with no bound parameters, so values containing quotes must already
// be escaped in it.
void Fixture::execute(const std::string& sql) {
    execScript(handle(), sql);
}

// Uses fixed ids so that orders, items and price lines can refer to them directly, for example
// species 1 or classification 5. After the classifications and the cities, their sequences are set
// to the highest id inserted, 5 and 3, so that ids generated later don't start again inside the
// seeded range; keep those numbers in step when adding rows. Index 2 has a quotation dated
// 2000-01-01, and postal code 79999999 deliberately has no city, which gives lookups a case with
// NULL.
void Fixture::addReferenceData() {
    execute(R"SQL(
INSERT INTO ORVAN_FIN__INDICE (CODIGO_INDICE, DESCRICAO, CIFRA, MOEDA_NACIONAL) VALUES
    (1, 'REAL', 'R$', 1),
    (2, 'DOLAR AMERICANO', 'US$', 0);
INSERT INTO ORVAN_FIN__COTACAO_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (2, '2000-01-01 00:00:00', 5);
INSERT INTO ORVAN_PEC__ESPECIE_GADO (ID_ESPECIE_GADO, DESCRICAO_ESPECIE, SEXO) VALUES
    (1, 'BOI', 'M'), (2, 'VACA', 'F'), (3, 'NOVILHA', 'F');
INSERT INTO ORVAN_PEC__CLASSIFICACAO_PESAGEM
    (ID_CLASSIFICACAO_PESAGEM, DESCRICAO, ID_ESPECIE_GADO, TIPO_DESCONTO, PERCENTUAL_DESCONTO, VALOR_DESCONTO, CODIGO_INDICE)
VALUES
    (1, 'BOI PADRAO', 1, 'P', 2, NULL, NULL),
    (2, 'VACA PADRAO', 2, 'P', 0, NULL, NULL),
    (3, 'NOVILHA PRECOCE', 3, 'P', 1, NULL, NULL),
    (4, 'BOI FORA PADRAO', 1, 'V', NULL, 5, 1),
    (5, 'VACA EXPORTACAO', 2, 'V', NULL, 1, 2);
UPDATE ORACLE_SEQUENCES SET LAST_NUMBER = 5 WHERE SEQUENCE_NAME = 'ORVAN_PEC.SQ_CLASSIFICACAO_PESAGEM';
INSERT INTO ORVAN_PEC__TIPIFICACAO_GADO (ID_TIPIFICACAO_GADO, DESCRICAO, DESCONTO) VALUES
    (1, 'MACHO INTEIRO', 0), (2, 'CASTRADO TARDIO', 3);
INSERT INTO ORVAN_PEC__QUALIDADE_CARCACA (ID_QUALIDADE_CARCACA, DESCRICAO) VALUES (1, 'PADRAO'), (2, 'SUPERIOR');
INSERT INTO ORVAN_PEC__IDADE (ID_IDADE, DESCRICAO) VALUES (1, 'ADULTO'), (2, 'ATE 24 MESES');
INSERT INTO ORVAN_PEC__LINHA_ABATE (ID_LINHA_ABATE, DESCRICAO) VALUES (1, 'LINHA PADRAO'), (2, 'LINHA PREMIUM');
INSERT INTO ORVAN_PEC__DESTINO_ABATE (ID_DESTINO_ABATE, SIGLA, DESCRICAO) VALUES
    (1, 'MI', 'MERCADO INTERNO'), (2, 'UE', 'UNIAO EUROPEIA');
INSERT INTO ORVAN_FIN__CIDADE (ID_CIDADE, DESCRICAO, UF) VALUES
    (1, 'CAMPO GRANDE', 'MS'), (2, 'GOIÂNIA', 'GO'), (3, 'CUIABÁ', 'MT');
UPDATE ORACLE_SEQUENCES SET LAST_NUMBER = 3 WHERE SEQUENCE_NAME = 'ORVAN_FIN.SQ_CIDADE';
INSERT INTO ORVAN_FIN__CEP (CEP, CODIGO_CIDADE, LOGRADOURO) VALUES
    ('79002000', 1, 'RUA 14 DE JULHO'),
    ('74003010', 2, 'AVENIDA GOIAS'),
    ('78005000', 3, 'AVENIDA GETULIO VARGAS'),
    ('79999999', NULL, 'ZONA RURAL');
)SQL");
}

// The company row is always written, while each of the two parameter rows depends on its own flag.
// This allows a company with no parameters at all, which differs from one whose parameters are
// switched off.
void Fixture::addCompany(const Company& company) {
    Statement empresa(handle(),
                      "INSERT INTO ORVAN_FIS__EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (?1, ?2)");
    empresa.bind(1, company.codigo).bind(2, company.razaoSocial).run();
    if (company.parametros) {
        Statement parametros(handle(),
                             "INSERT INTO ORVAN_PEC__PARAMETROS (CODIGO_EMPRESA, COTA_ABATE_DATA_DIGITACAO) "
                             "VALUES (?1, ?2)");
        parametros.bind(1, company.codigo).bind(2, company.cotaAbateDataDigitacao).run();
    }
    if (company.parametroOrdemCompra) {
        Statement parametro(handle(),
                            "INSERT INTO ORVAN_PEC__PARAMETRO_ORDEM_COMPRA_GADO (CODIGO_EMPRESA, "
                            "UTILIZA_LIBERACAO_PRECO, VALIDAR_COTA_OC, VALIDAR_COTA_METODO, "
                            "COTA_ABATE_DATA_DIGITACAO, UNIDADE_COMPRA) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        // Both parameter tables have a COTA_ABATE_DATA_DIGITACAO column, but they are filled from
        // separate fields, so the two settings can disagree. An empty validarCotaMetodo is stored
        // as NULL.
        parametro.bind(1, company.codigo)
            .bind(2, company.utilizaLiberacaoPreco)
            .bind(3, company.validarCotaOc);
        parametro.bind(4, optionalText(company.validarCotaMetodo)).bind(5, company.cotaAbateDataDigitacaoOc);
        parametro.bind(6, company.unidadeCompra).run();
    }
}

// The exact name is the key: two orders naming the same owner share one entity, while a difference
// in case or spacing creates another.
long long Fixture::entity(const std::string& nome) {
    Statement find(handle(), "SELECT ID_ENTIDADE FROM ORVAN_VEN__ENTIDADE WHERE NOME = ?1");
    find.bind(1, nome);
    if (find.step())
        return find.integer(0);
    const long long id = nextSequenceValue(handle(), "ORVAN_VEN.SQ_ENTIDADE");
    Statement insert(handle(), "INSERT INTO ORVAN_VEN__ENTIDADE (ID_ENTIDADE, NOME) VALUES (?1, ?2)");
    insert.bind(1, id).bind(2, nome).run();
    return id;
}

// A property is identified by description, postal code and owner together, so the same farm name
// under another owner gets its own row.
long long Fixture::property(const std::string& descricao, const std::string& cep, long long entidade) {
    // The postal code is compared with IS because it may be NULL. With "=", a property without one
    // would never match, and each call would insert it again.
    Statement find(handle(), "SELECT ID_PROPRIEDADE_RURAL FROM ORVAN_PEC__PROPRIEDADE_RURAL "
                             "WHERE DESCRICAO = ?1 AND CEP IS ?2 AND ID_ENTIDADE = ?3");
    find.bind(1, descricao).bind(2, optionalText(cep)).bind(3, entidade);
    if (find.step())
        return find.integer(0);
    const long long id = nextSequenceValue(handle(), "ORVAN_PEC.SQ_PROPRIEDADE_RURAL");
    Statement insert(handle(), "INSERT INTO ORVAN_PEC__PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, DESCRICAO, "
                               "ID_ENTIDADE, CEP) VALUES (?1, ?2, ?3, ?4)");
    insert.bind(1, id).bind(2, descricao).bind(3, entidade).bind(4, optionalText(cep)).run();
    return id;
}

// The owner must be resolved first, since its id is part of the property's key and is also stored
// on the order itself.
long long Fixture::addOrder(const Order& order) {
    const long long id = idOrNext(handle(), order.id, "ORVAN_PEC.SQ_ORDEM_COMPRA_GADO");
    const long long proprietario = entity(order.pecuarista);
    const long long propriedade = property(order.propriedade, order.cep, proprietario);
    // The dates depend on each other in this order. With only dataAbate "2024-03-10" given, issue
    // falls two days earlier, on 8 March, and purchase takes the same value as issue. If dataAbate
    // is empty too, the chain starts from the server date.
    const std::string abate = storedDate(order.dataAbate);
    const std::string emissao =
        order.dataEmissao.empty() ? addDays(abate, -2) : storedDate(order.dataEmissao);
    const std::string compra = order.dataCompra.empty() ? emissao : storedDate(order.dataCompra);
    Statement insert(handle(), R"SQL(
INSERT INTO ORVAN_PEC__ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, SITUACAO, ID_PROPRIEDADE_RURAL,
    ID_ENTIDADE_PROPRIETARIO, DATA_COMPRA, DATA_EMISSAO, DATA_ABATE, USUARIO, ID_CONTRATO_MP, PESO_MORTO,
    CODIGO_INDICE, VALOR_BASE_MACHO, PERCENTUAL_ACRESCIMO_FUNRURAL, TIPO_AJUSTE_MACHO_PRAZO, AJUSTE_MACHO_PRAZO)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16))SQL");
    insert.bind(1, id)
        .bind(2, order.empresa)
        .bind(3, order.situacao)
        .bind(4, propriedade)
        .bind(5, proprietario);
    insert.bind(6, compra)
        .bind(7, emissao)
        .bind(8, abate)
        .bind(9, order.usuario)
        .bind(10, order.idContratoMp);
    insert.bind(11, order.pesoMorto).bind(12, order.codigoIndice).bind(13, order.valorBaseMacho);
    insert.bind(14, order.percentualAcrescimoFunrural).bind(15, optionalText(order.tipoAjusteMachoPrazo));
    insert.bind(16, order.ajusteMachoPrazo).run();
    // Writes one row per payment form, with its own generated id; an empty list leaves the order
    // without any. The code "VI" gets a term of 0 days and every other code gets 30.
    for (const std::string& forma : order.formasPagamento) {
        Statement pagamento(handle(),
                            "INSERT INTO ORVAN_PEC__FORMA_PAGAMENTO_ORDEM_COMPRA "
                            "(ID_FORMA_PAGAMENTO_ORDEM_COMPRA, ID_ORDEM_COMPRA_GADO, FORMA_PAGAMENTO, "
                            "PRAZO_DIAS) VALUES (?1, ?2, ?3, ?4)");
        pagamento.bind(1, nextSequenceValue(handle(), "ORVAN_PEC.SQ_FORMA_PAGAMENTO_ORDEM_COMPRA"))
            .bind(2, id);
        pagamento.bind(3, forma).bind(4, forma == "VI" ? 0 : 30).run();
    }
    return id;
}

// The item's payment form is stored as given and isn't compared with the forms recorded for the
// order, so the caller keeps the two consistent.
long long Fixture::addItem(const Item& item) {
    const long long id = idOrNext(handle(), item.id, "ORVAN_PEC.SQ_ITEM_ORDEM_COMPRA_GADO");
    Statement insert(handle(),
                     "INSERT INTO ORVAN_PEC__ITEM_ORDEM_COMPRA_GADO (ID_ITEM_ORDEM_COMPRA_GADO, "
                     "ID_ORDEM_COMPRA_GADO, ID_ESPECIE_GADO, FORMA_PAGAMENTO, QUANTIDADE, VALOR_ARROBA, "
                     "SITUACAO) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    insert.bind(1, id).bind(2, item.ordem).bind(3, item.especie).bind(4, item.formaPagamento);
    insert.bind(5, item.quantidade).bind(6, item.valorArroba).bind(7, optionalText(item.situacao)).run();
    return id;
}

// Without a date of its own, the lot copies the order's slaughter date at the moment of insertion;
// parameter ?2 serves both as the stored order id and as the key of that subquery. The order must
// therefore already exist for the default to work.
long long Fixture::addLot(const Lot& lot) {
    const long long id = idOrNext(handle(), lot.id, "ORVAN_PEC.SQ_LOTE_ABATE");
    Statement insert(handle(),
                     "INSERT INTO ORVAN_PEC__LOTE_ABATE (ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, NUMERO_LOTE, "
                     "DATA_ABATE) VALUES (?1, ?2, ?3, COALESCE(?4, (SELECT DATA_ABATE FROM "
                     "ORVAN_PEC__ORDEM_COMPRA_GADO WHERE ID_ORDEM_COMPRA_GADO = ?2)))");
    insert.bind(1, id).bind(2, lot.ordem).bind(3, lot.numeroLote);
    // Empty is tested before storedDate because that function would return the server date, and
    // COALESCE would then never reach the order's date.
    insert.bind(4, lot.dataAbate.empty() ? std::nullopt : std::optional(storedDate(lot.dataAbate))).run();
    return id;
}

// Parameter numbers follow the column list, so a new column means extending the list, the
// placeholders and the binds together. The blank text fields for bonus, value type and surcharge
// become NULL; the other fields are bound as they come.
long long Fixture::addPriceLine(const PriceLine& line) {
    const long long id = idOrNext(handle(), line.id, "ORVAN_PEC.SQ_LOTE_ABATE_PRECO");
    Statement insert(handle(), R"SQL(
INSERT INTO ORVAN_PEC__LOTE_ABATE_PRECO (ID_LOTE_ABATE_PRECO, ID_LOTE_ABATE, ID_CLASSIFICACAO_PESAGEM,
    ID_TIPIFICACAO_GADO, ID_QUALIDADE_CARCACA, ID_IDADE, ID_LINHA_ABATE, ID_DESTINO_ABATE, ID_ESPECIE_GADO_NOTA,
    ESPECIE_PAUTA, TIPO_PESO, QUANTIDADE, QUANTIDADE_ACERTO, PESO, PESO_LIQUIDO, VALOR_UNITARIO,
    VALOR_UNITARIO_ORIGINAL, VALOR_DESCONTO_FUNRURAL, DESCONTO, RASTREADO, TIPO_BONUS, VALOR_BONUS, TIPO_VALOR,
    VALOR_BONUS_DESCONTO, TP_ACRESCIMO_HABILITACAO, ACRESCIMO_HABILITACAO)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23,
    ?24, ?25, ?26))SQL");
    insert.bind(1, id).bind(2, line.lote).bind(3, line.classificacao).bind(4, line.tipificacao);
    insert.bind(5, line.qualidade).bind(6, line.idade).bind(7, line.linhaAbate).bind(8, line.destinoAbate);
    insert.bind(9, line.especieNota)
        .bind(10, line.especiePauta)
        .bind(11, line.tipoPeso)
        .bind(12, line.quantidade);
    insert.bind(13, line.quantidadeAcerto).bind(14, line.peso).bind(15, line.pesoLiquido);
    insert.bind(16, line.valorUnitario)
        .bind(17, line.valorUnitarioOriginal)
        .bind(18, line.valorDescontoFunrural);
    insert.bind(19, line.desconto).bind(20, line.rastreado).bind(21, optionalText(line.tipoBonus));
    insert.bind(22, line.valorBonus).bind(23, optionalText(line.tipoValor)).bind(24, line.valorBonusDesconto);
    insert.bind(25, optionalText(line.tpAcrescimoHabilitacao)).bind(26, line.acrescimoHabilitacao).run();
    return id;
}

// Records the old and the new price as a separate row linked to the price line. The method doesn't
// change the line's own unit price, so a caller who needs both to agree sets that in addPriceLine.
long long Fixture::addRelease(const Release& release) {
    const long long id = idOrNext(handle(), release.id, "ORVAN_PEC.SQ_LOTE_ABATE_PRECO_LIBERADO");
    Statement insert(handle(),
                     "INSERT INTO ORVAN_PEC__LOTE_ABATE_PRECO_LIBERADO (ID_LOTE_ABATE_PRECO_LIBERADO, "
                     "ID_LOTE_ABATE_PRECO, PRECO_ANTERIOR, PRECO_LIBERADO, USUARIO_LIBERACAO, "
                     "DATA_LIBERACAO, JUSTIFICATIVA) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    insert.bind(1, id).bind(2, release.linha).bind(3, release.precoAnterior).bind(4, release.precoLiberado);
    insert.bind(5, release.usuario).bind(6, storedDate(release.data)).bind(7, release.justificativa).run();
    return id;
}

// Keeps one header per company and date. The date is matched as text, so it must already be in
// stored form: "2024-03-10" wouldn't find a header saved as "2024-03-10 00:00:00".
long long Fixture::quotaHeader(int empresa, const std::string& data) {
    Statement find(handle(), "SELECT ID_COTA_COMPRA_GADO FROM ORVAN_PEC__COTA_COMPRA_GADO "
                             "WHERE CODIGO_EMPRESA = ?1 AND DATA = ?2");
    find.bind(1, empresa).bind(2, data);
    if (find.step())
        return find.integer(0);
    const long long id = nextSequenceValue(handle(), "ORVAN_PEC.SQ_COTA_COMPRA_GADO");
    Statement insert(handle(),
                     "INSERT INTO ORVAN_PEC__COTA_COMPRA_GADO (ID_COTA_COMPRA_GADO, CODIGO_EMPRESA, DATA) "
                     "VALUES (?1, ?2, ?3)");
    insert.bind(1, id).bind(2, empresa).bind(3, data).run();
    return id;
}

// Quotas for several species or states on the same day gather under one header. The item itself is
// inserted without a search, so repeating a call adds a second item.
long long Fixture::addQuota(const Quota& quota) {
    const long long cota = quotaHeader(quota.empresa, storedDate(quota.data));
    const long long id = nextSequenceValue(handle(), "ORVAN_PEC.SQ_ITEM_COTA_COMPRA_GADO");
    Statement insert(handle(), "INSERT INTO ORVAN_PEC__ITEM_COTA_COMPRA_GADO (ID_ITEM_COTA_COMPRA_GADO, "
                               "ID_COTA_COMPRA_GADO, ID_ESPECIE_GADO, UF, PRECO_AVISTA, PRECO_APRAZO) "
                               "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    insert.bind(1, id).bind(2, cota).bind(3, quota.especie).bind(4, quota.uf).bind(5, quota.precoAvista);
    insert.bind(6, quota.precoAprazo).run();
    return id;
}

// The company comes from the order row rather than from the caller, so the two can't differ, and
// the expiry falls back to the order's slaughter date. Because the values come from a SELECT on
// the order, an unknown order id inserts no row, although the id is still returned.
long long Fixture::addQuotaRelease(const QuotaRelease& release) {
    const long long id = idOrNext(handle(), release.id, "ORVAN_PEC.SQ_LIBERACAO_COTA");
    Statement insert(handle(), R"SQL(
INSERT INTO ORVAN_PEC__LIBERACAO_COTA (ID_LIBERACAO_COTA, CODIGO_EMPRESA, ID_ORDEM_COMPRA_GADO, ID_ESPECIE_GADO,
    FORMA_PAGAMENTO, VALOR_ARROBA_ANTERIOR, VALOR_ARROBA_LIBERADO, DATA_VENCIMENTO, JUSTIFICATIVA, USUARIO, DATA)
SELECT ?1, CODIGO_EMPRESA, ID_ORDEM_COMPRA_GADO, ?3, ?4, ?5, ?6, COALESCE(?7, DATA_ABATE), ?8, ?9, ?10
FROM ORVAN_PEC__ORDEM_COMPRA_GADO WHERE ID_ORDEM_COMPRA_GADO = ?2)SQL");
    insert.bind(1, id).bind(2, release.ordem).bind(3, release.especie).bind(4, release.formaPagamento);
    insert.bind(5, release.valorArrobaAnterior).bind(6, release.valorArrobaLiberado);
    // NULL is what lets COALESCE choose the order's date; passing the empty text to storedDate
    // would give the server date instead.
    insert.bind(7, release.dataVencimento.empty() ? std::nullopt
                                                  : std::optional(storedDate(release.dataVencimento)));
    insert.bind(8, release.justificativa).bind(9, release.usuario).bind(10, storedDate(release.data)).run();
    return id;
}

// Adds a quotation without looking for one already stored for the same index and date.
void Fixture::addIndexQuotation(int codigoIndice, const std::string& data, double valor) {
    Statement insert(
        handle(), "INSERT INTO ORVAN_FIN__COTACAO_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (?1, ?2, ?3)");
    insert.bind(1, codigoIndice).bind(2, storedDate(data)).bind(3, valor).run();
}

void Fixture::createLogin(const std::string& user, const std::string& password,
                          const std::vector<int>& companies) {
    // The namespace must be spelled out here and in the two methods below. Inside the class, the
    // plain name finds the member function first and hides the free function that takes the
    // handle.
    suite_db::createLogin(handle(), user, password, companies);
}

void Fixture::grantCompany(const std::string& user, int company) {
    suite_db::grantCompany(handle(), user, company);
}

// The role is fixed to applicationRole, so the caller supplies only the password.
void Fixture::setRolePassword(const std::string& password) {
    suite_db::setRolePassword(handle(), applicationRole, password);
}

} // namespace suite_db
