/*
 * Fills a new database with a repeatable set of business rows for the release screens: companies
 * with different parameters, daily quotas, and orders for yesterday, today and tomorrow whose
 * prices fall on chosen sides of the release thresholds. createDemo() lays the schema and runs one
 * builder inside a single transaction; the builder goes from reference rows to companies, quotas,
 * orders and finally the login. Ids flow downward: an order's id goes to its items and lots, a
 * lot's to its price lines, a line's to its release. Random numbers serve the generated orders
 * alone, so the seed leaves the hand-made cases unchanged.
 */
#include "suite_db/Fixture.h"
#include "suite_db/SuiteDb.h"

#include "Sql.h"

#include "engine/Error.h"

#include <random>

namespace suite_db {

namespace {

// The demo's companies: each one shows a way the release screens behave.
enum Empresa {
    // The values are the company codes stored in the database. The enum is unscoped so that they
    // convert to the plain int the row structs take.
    liberaPorLote = 1, // releases per slaughter-lot price line, buys by the arroba
    negociacao = 2,    // negotiation mode, buys by the kilogram
    validaCotaF = 3,   // quota validation with method 'F': lot-price mode by another road
    semPermissao = 4,  // the demo user may not work for it
    semParametro = 5,  // no purchase-order parameters: negotiation mode
};

// A cash and a term price for one species. Heifers have no entry in the table below, and
// thresholdLines() relies on that gap for its second lot.
struct QuotaPrices {
    int especie;
    double avista;
    double aprazo;
};

// Quota of every demo day, per species, for the state of the company's properties.
const QuotaPrices quotaPrices[] = {
    {ref::especieBoi, 300.0, 305.0},
    {ref::especieVaca, 280.0, 285.0},
};

// Keeps references to the fixture and the options, so both must outlive it; createDemo() creates
// and uses it within one expression. Order and quota dates are offsets from m_today, which lets
// the same data be laid around any server date.
class DemoBuilder {
public:
    DemoBuilder(Fixture& fixture, const DemoOptions& options, const std::string& today)
        : m_fx(fixture)
        , m_options(options)
        , m_today(today)
        , m_random(options.seed) {}

    void build() {
        // Reference rows come first because the later rows use their fixed keys for species,
        // classifications, postal codes and currencies.
        m_fx.addReferenceData();
        addCompanies();
        addQuotas();
        // Day 0 receives the full set of cases; the days on either side get a few orders each.
        for (int day = -1; day <= 1; ++day) {
            lotPriceOrders(day);
            negotiationOrders(day);
        }
        generatedOrders();
        m_fx.setRolePassword(m_options.rolePassword);
        // The list must leave out semPermissao: company 4 has the same parameters as company 1, so
        // this gap is what sets it apart for the demo user.
        m_fx.createLogin(m_options.userName, m_options.password,
                         {liberaPorLote, negociacao, validaCotaF, semParametro});
    }

private:
    std::string day(int offset) const { return addDays(m_today, offset); }

    void addCompanies() {
        Company lote;
        lote.codigo = liberaPorLote;
        lote.razaoSocial = "FRIGORIFICO ORVAN LTDA";
        // This flag alone puts company 1 in lot-price mode. Company 2 keeps the struct's defaults
        // of 0 for it and for the quota validation, and so stays in negotiation mode.
        lote.utilizaLiberacaoPreco = 1;
        m_fx.addCompany(lote);

        Company negocia;
        negocia.codigo = negociacao;
        negocia.razaoSocial = "FRIGORÍFICO PANTANAL S/A";
        negocia.unidadeCompra = "KG";
        m_fx.addCompany(negocia);

        Company metodoF;
        metodoF.codigo = validaCotaF;
        metodoF.razaoSocial = "FRIGORIFICO CERRADO LTDA";
        // Both values are needed for this case: utilizaLiberacaoPreco stays at its default 0, so
        // the mode comes from the validation flag together with method "F".
        metodoF.validarCotaOc = 1;
        metodoF.validarCotaMetodo = "F";
        metodoF.cotaAbateDataDigitacaoOc = 1;
        m_fx.addCompany(metodoF);

        Company proibida;
        proibida.codigo = semPermissao;
        proibida.razaoSocial = "FRIGORIFICO ARAGUAIA LTDA";
        proibida.utilizaLiberacaoPreco = 1;
        m_fx.addCompany(proibida);

        Company semLinha;
        semLinha.codigo = semParametro;
        semLinha.razaoSocial = "FRIGORIFICO XINGU LTDA";
        semLinha.parametroOrdemCompra = false;
        m_fx.addCompany(semLinha);
    }

    // Slaughter days run from -1 to 1. Two days before the earliest gives -3, hence the range -3
    // to 1: company 3 reads days -3 to -1, and the companies that go by the slaughter date read -1
    // to 1. The state must match that of the postal code on the company's orders, or their quota
    // is not found.
    void addQuotas() {
        // Company 3 takes the quota of the keying-in date, two days before each slaughter.
        for (int offset = -3; offset <= 1; ++offset)
            for (const QuotaPrices& prices : quotaPrices)
                for (auto [empresa, uf] : {std::pair{liberaPorLote, "MS"}, std::pair{negociacao, "GO"},
                                           std::pair{validaCotaF, "MT"}, std::pair{semPermissao, "MS"},
                                           std::pair{semParametro, "MS"}})
                    m_fx.addQuota({empresa, day(offset), prices.especie, uf, prices.avista, prices.aprazo});
    }

    // Takes the order by value and dates only that copy. The caller's struct keeps id 0 and an
    // empty date, so it can serve as the template for the next order, which then draws an id of
    // its own.
    long long order(Order order, int offset) {
        order.dataAbate = day(offset);
        return m_fx.addOrder(order);
    }

    // Id 0 lets the table's sequence choose; the id returned is what the price lines of the lot
    // refer to.
    long long lot(long long ordem, int numero) { return m_fx.addLot({0, ordem, numero, ""}); }

    // Adds a price line whose weights and deduction follow from the number of animals, and returns
    // its id for a possible release. With quantity 0 the weights and the deduction are 0 too. A
    // species other than cow or heifer gets the ox classification.
    long long line(long long lote, int especie, double unitario, double original, int quantidade = 10,
                   const std::string& tipoPeso = "M") {
        PriceLine line;
        line.lote = lote;
        line.especieNota = especie;
        line.especiePauta = especie;
        line.classificacao = especie == ref::especieVaca      ? ref::classificacaoVaca
                             : especie == ref::especieNovilha ? ref::classificacaoNovilha
                                                              : ref::classificacaoBoi;
        line.valorUnitario = unitario;
        line.valorUnitarioOriginal = original;
        line.quantidade = quantidade;
        line.tipoPeso = tipoPeso;
        // A weight carries a fraction of a kilogram (560.05 kg an animal), computed from whole
        // hundredths so that ten animals weigh exactly 5600.5.
        line.peso = 56005.0 * quantidade / 100.0;
        line.pesoLiquido = 540.0 * quantidade;
        // Ten animals at 320 give 0.015 * 5400 * 320 / 15 = 1728.
        line.valorDescontoFunrural = 0.015 * 540.0 * quantidade * unitario / 15.0;
        return m_fx.addPriceLine(line);
    }

    // Records a release by the demo user, dated daysAgo days before the demo's today and not
    // relative to the order's slaughter. The released price may differ from the line's own price.
    void release(long long linha, double preco, int daysAgo = 0) {
        Release release;
        release.linha = linha;
        release.precoLiberado = preco;
        release.usuario = m_options.userName;
        release.data = day(-daysAgo);
        m_fx.addRelease(release);
    }

    // Adds 20 oxen at 300 and 12 cows at 280, exactly the cash quotas, with one payment form and
    // one situation for both. The situation is stored as given and not derived from price lines,
    // so callers must pass one that agrees with the releases they add.
    void items(long long ordem, const std::string& forma, const std::string& situacao) {
        m_fx.addItem({0, ordem, ref::especieBoi, forma, 20, 300.0, situacao});
        m_fx.addItem({0, ordem, ref::especieVaca, forma, 12, 280.0, situacao});
    }

    // Price lines of company 1's main order: one line on every side of the thresholds.
    void thresholdLines(long long ordem) {
        const long long lote = lot(ordem, 101);
        line(lote, ref::especieBoi, 320.0, 300.0);    // above the quota and the calculated price
        line(lote, ref::especieBoi, 300.0, 290.0);    // equal to the quota (300): hidden
        line(lote, ref::especieBoi, 310.0, 310.0);    // equal to the calculated price: hidden
        line(lote, ref::especieBoi, 295.0, 290.0);    // below the quota: hidden
        line(lote, ref::especieBoi, 330.0, 300.0, 0); // no animals, no release: hidden
        release(line(lote, ref::especieBoi, 330.0, 300.0, 0), 330.0); // no animals but released: shown
        // 300 is above both the cow quota and the original price of 280, so the line would be
        // pending without this release.
        release(line(lote, ref::especieVaca, 300.0, 280.0), 300.0);   // released
        line(lote, ref::especieBoi, 340.0, 300.0, 10, "V"); // live weight in a dead-weight order: hidden

        PriceLine tipificada;
        tipificada.lote = lote;
        tipificada.tipificacao = ref::tipificacaoDesconto; // 3 % off, 2 % bonus: calculated 297
        tipificada.tipoBonus = "P";
        tipificada.valorBonus = 2.0;
        // 300 less 3 % (9) plus 2 % (6) gives the 297. 305 exceeds that and the quota of 300, so
        // the line passes both thresholds.
        tipificada.valorUnitario = 305.0;
        tipificada.valorUnitarioOriginal = 300.0;
        m_fx.addPriceLine(tipificada);

        PriceLine bonusValor;
        bonusValor.lote = lote;
        bonusValor.classificacao = ref::classificacaoBoiValor;
        bonusValor.tipoBonus = "V";
        bonusValor.valorBonus = 10.0; // calculated 310
        // 300 plus the bonus of 10 gives 310, so 312 is above the calculated price by 2 and above
        // the quota by 12. A price of 310 or less would move this line to the hidden side.
        bonusValor.valorUnitario = 312.0;
        bonusValor.valorUnitarioOriginal = 300.0;
        bonusValor.rastreado = "S";
        bonusValor.destinoAbate = ref::destinoExportacao;
        m_fx.addPriceLine(bonusValor);

        // A second lot with a species that has no quota: only the calculated price decides.
        const long long segundo = lot(ordem, 102);
        // 290 exceeds the calculated 280, while the next line only equals it, so one of the two
        // lines is above the threshold.
        line(segundo, ref::especieNovilha, 290.0, 280.0, 8);
        line(segundo, ref::especieNovilha, 280.0, 280.0, 8);
    }

    // Adds an order under a contract, with one line above the contract's adjusted price and one
    // below it. With situation "L" the upper line gets a release as well, which keeps the items
    // and the lines consistent.
    void contractOrder(int empresa, int offset, const std::string& situacao) {
        Order contrato;
        contrato.empresa = empresa;
        contrato.situacao = "AP";
        contrato.pecuarista = "AGROPECUARIA BOA VISTA S/A";
        contrato.propriedade = "FAZENDA BOA VISTA";
        contrato.cep = empresa == validaCotaF ? ref::cepCuiaba : ref::cepCampoGrande;
        // Gives 5001 for company 1 and 5003 for company 3, so the two contract orders carry
        // different contract ids.
        contrato.idContratoMp = 5000 + empresa;
        contrato.valorBaseMacho = 290.0;
        contrato.percentualAcrescimoFunrural = 1.5;
        contrato.tipoAjusteMachoPrazo = "V";
        // 290 * 1.015 = 294,35, and the term adjustment of type "V" adds 2,00, which gives the
        // 296,35.
        contrato.ajusteMachoPrazo = 2.0; // base 296,35
        contrato.formasPagamento = {"VI", "PR"};
        const long long ordem = order(contrato, offset);
        items(ordem, "VI", situacao);

        const long long lote = lot(ordem, 201);
        PriceLine acima; // negotiated 296,35 + 2 % + 3,00 = 305,28
        acima.lote = lote;
        acima.tipoValor = "P";
        acima.valorBonusDesconto = 2.0;
        acima.tpAcrescimoHabilitacao = "V";
        acima.acrescimoHabilitacao = 3.0;
        acima.linhaAbate = 2;
        acima.destinoAbate = ref::destinoExportacao;
        // 296,35 * 1.02 = 302,28 and 3,00 more gives 305,28, so 315 is above it by 9,72. The
        // original price of 290 is not the base of this comparison.
        acima.valorUnitario = 315.0;
        acima.valorUnitarioOriginal = 290.0;
        const long long linha = m_fx.addPriceLine(acima);
        if (situacao == "L")
            release(linha, 315.0);

        PriceLine abaixo = acima; // negotiated above the adjusted price: hidden
        // 304 is still above the original 290 and the ox quota of 300, but under 305,28: the
        // contract's price is what hides this line. The copy still has id 0, because the added
        // line's id was returned and not written into the struct.
        abaixo.valorUnitario = 304.0;
        m_fx.addPriceLine(abaixo);
    }

    // Adds the orders of the lot-price companies, and company 4's, for one day. Day 0 lays one
    // order per special case and returns early; other days continue below with one settled order
    // and two pending ones.
    void lotPriceOrders(int offset) {
        if (offset == 0) {
            // Serves as the template for most of the orders below, which copy it and change what
            // their case needs. A change here therefore reaches those cases too.
            Order principal; // cash, dead weight, every threshold
            principal.empresa = liberaPorLote;
            principal.situacao = "AP";
            const long long ordem = order(principal, offset);
            items(ordem, "VI", "A");
            thresholdLines(ordem);

            Order prazo; // term only, live weight, everything released
            prazo.empresa = liberaPorLote;
            prazo.situacao = "AP";
            prazo.pecuarista = "MARIA APARECIDA SOUZA";
            prazo.propriedade = "ESTANCIA SAO JORGE";
            prazo.pesoMorto = 0;
            prazo.formasPagamento = {"PR"};
            const long long ordemPrazo = order(prazo, offset);
            items(ordemPrazo, "PR", "L");
            const long long lote = lot(ordemPrazo, 111);
            release(line(lote, ref::especieBoi, 320.0, 300.0, 10, "V"), 320.0, 1);
            // A dead-weight line in a live-weight order, released at 325, below its own price of
            // 330. Both releases are dated yesterday.
            release(line(lote, ref::especieBoi, 330.0, 300.0, 6, "M"), 325.0, 1);

            contractOrder(liberaPorLote, offset, "A");

            Order cancelada = principal;
            cancelada.situacao = "CA";
            cancelada.pecuarista = "JOSE CARLOS PEREIRA";
            const long long ordemCancelada = order(cancelada, offset);
            items(ordemCancelada, "VI", "A");

            Order semForma = principal; // no payment form: the detail screen warns
            semForma.pecuarista = "ANTONIO FERREIRA LIMA";
            semForma.formasPagamento = {};
            const long long ordemSemForma = order(semForma, offset);
            items(ordemSemForma, "VI", "A");
            line(lot(ordemSemForma, 121), ref::especieBoi, 320.0, 300.0);

            Order semItens = principal;
            semItens.situacao = "AB";
            semItens.pecuarista = "PEDRO HENRIQUE ALVES";
            // No items and no lot are attached, so the returned id is not needed.
            order(semItens, offset);

            Order dentroDaCota = principal;
            dentroDaCota.situacao = "FE";
            dentroDaCota.pecuarista = "LUCIA HELENA ROCHA";
            const long long ordemDentro = order(dentroDaCota, offset);
            items(ordemDentro, "VI", "");
            // 295 equals the original price and lies under the quota of 300, so nothing needs a
            // release and the items carry no situation.
            line(lot(ordemDentro, 131), ref::especieBoi, 295.0, 295.0);

            Order semCidade = principal; // postal code unknown: no city, no state, no quota
            semCidade.pecuarista = "FRANCISCO DAS CHAGAS";
            semCidade.propriedade = "SITIO TRES IRMAOS";
            semCidade.cep = ref::cepDesconhecido;
            const long long ordemSemCidade = order(semCidade, offset);
            items(ordemSemCidade, "VI", "A");
            // 295 is above the original 290 but below the ox quota of 300. The line passes here
            // because no state means no quota to compare with; in the main order the same prices
            // are hidden.
            line(lot(ordemSemCidade, 141), ref::especieBoi, 295.0, 290.0);

            Order gradeVazia = principal; // pending, but no line above the thresholds
            gradeVazia.situacao = "PR";
            gradeVazia.pecuarista = "RAIMUNDO NONATO COSTA";
            const long long ordemVazia = order(gradeVazia, offset);
            items(ordemVazia, "VI", "A");
            line(lot(ordemVazia, 151), ref::especieBoi, 290.0, 290.0);

            Order dolar = principal; // priced in dollars: value discounts converted
            dolar.situacao = "AT";
            dolar.pecuarista = "EXPORTADORA GADO FORTE LTDA";
            dolar.codigoIndice = ref::indiceDolar;
            const long long ordemDolar = order(dolar, offset);
            items(ordemDolar, "VI", "A");
            const long long loteDolar = lot(ordemDolar, 161);
            PriceLine exportacao;
            exportacao.lote = loteDolar;
            exportacao.classificacao = ref::classificacaoVacaDolar;
            exportacao.especieNota = ref::especieVaca;
            exportacao.especiePauta = ref::especieVaca;
            exportacao.valorUnitario = 300.0;
            exportacao.valorUnitarioOriginal = 285.0;
            exportacao.tipoBonus = "V";
            exportacao.valorBonus = 4.0;
            m_fx.addPriceLine(exportacao);
            // Keeps the original price of 285 and the bonus of 4 from the line above, but takes a
            // classification whose discount is in reais. The order thus holds one discount in
            // dollars and one in reais.
            PriceLine foraPadrao = exportacao;
            foraPadrao.classificacao = ref::classificacaoBoiValor;
            foraPadrao.especieNota = ref::especieBoi;
            foraPadrao.especiePauta = ref::especieBoi;
            foraPadrao.valorUnitario = 320.0;
            m_fx.addPriceLine(foraPadrao);

            Order metodoF = principal; // company 3: quota of the keying-in date
            metodoF.empresa = validaCotaF;
            metodoF.pecuarista = "AGROPECUARIA CUIABANA LTDA";
            metodoF.propriedade = "FAZENDA RIO CUIABA";
            metodoF.cep = ref::cepCuiaba;
            const long long ordemF = order(metodoF, offset);
            items(ordemF, "VI", "A");
            const long long loteF = lot(ordemF, 301);
            line(loteF, ref::especieBoi, 320.0, 300.0);
            // Released at 298, 2 below the line's price of 300 and still above the cow quota of
            // 280.
            release(line(loteF, ref::especieVaca, 300.0, 280.0), 298.0);
            contractOrder(validaCotaF, offset, "L");

            Order proibida = principal;
            proibida.empresa = semPermissao;
            proibida.pecuarista = "CONFIDENCIAL AGROPECUARIA";
            const long long ordemProibida = order(proibida, offset);
            items(ordemProibida, "VI", "A");
            // Pending items and a line above the quota of 300 make this an ordinary pending order;
            // the company is what keeps it from the demo user.
            line(lot(ordemProibida, 401), ref::especieBoi, 320.0, 300.0);
            return;
        }
        // The days around today: one order settled, one still awaiting its release.
        Order fechada;
        fechada.empresa = liberaPorLote;
        fechada.situacao = offset < 0 ? "FE" : "AP";
        fechada.pecuarista = offset < 0 ? "SEBASTIAO MOREIRA" : "CARLOS EDUARDO NUNES";
        const long long ordemFechada = order(fechada, offset);
        items(ordemFechada, "VI", "L");
        // Offsets -1 and 1 give lots 499 and 501, and below 509 and 511. The release matches the
        // line's 322 and agrees with the items' "L".
        release(line(lot(ordemFechada, 500 + offset), ref::especieBoi, 322.0, 300.0), 322.0, 1);

        for (int empresa : {liberaPorLote, validaCotaF}) {
            Order pendente;
            pendente.empresa = empresa;
            pendente.situacao = offset < 0 ? "AT" : "AB";
            pendente.pecuarista = offset < 0 ? "GERALDO MAGALHAES" : "BENEDITO ARAUJO";
            // Properties are looked up by name and postal code, so the default property name
            // yields a separate property in each state.
            pendente.cep = empresa == validaCotaF ? ref::cepCuiaba : ref::cepCampoGrande;
            pendente.formasPagamento = {"VI", "PR"};
            const long long ordemPendente = order(pendente, offset);
            items(ordemPendente, "VI", "A");
            const long long lote = lot(ordemPendente, 510 + offset);
            line(lote, ref::especieBoi, 318.0, 300.0);
            // 296 is above both the cow quota of 280 and the original 281, so this line waits for
            // a release like the ox line before it.
            line(lote, ref::especieVaca, 296.0, 281.0);
        }
    }

    // Adds the orders of negotiation mode, where the price to compare is on the items and no lots
    // are laid. Each day gets a pending order; the released, cancelled and parameterless cases
    // exist on day 0 only.
    void negotiationOrders(int offset) {
        Order base;
        base.empresa = negociacao;
        base.situacao = "AP";
        base.pecuarista = offset == 0 ? "FAZENDAS REUNIDAS GOIAS" : "JOAQUIM BATISTA";
        base.propriedade = "FAZENDA SERRA DOURADA";
        base.cep = ref::cepGoiania;
        base.formasPagamento = {"VI", "PR"};
        const long long pendente = order(base, offset);
        // The ox item at 315 exceeds the cash quota of 300; the cow item, sold on term, exceeds
        // the term quota of 285 with 290.
        m_fx.addItem({0, pendente, ref::especieBoi, "VI", 30, 315.0, "A"});
        m_fx.addItem({0, pendente, ref::especieVaca, "PR", 15, 290.0, "A"});
        if (offset != 0)
            return;

        Order liberada = base; // a released quota price per species
        liberada.pecuarista = "ROBERTO CARLOS MENDES";
        const long long ordemLiberada = order(liberada, offset);
        m_fx.addItem({0, ordemLiberada, ref::especieBoi, "VI", 25, 310.0, "L"});
        // Species, payment form and price come from the struct's defaults: ox, "VI", from 300 to
        // 310. They must keep matching the item above, which was bought at 310.
        QuotaRelease liberacao;
        liberacao.ordem = ordemLiberada;
        liberacao.usuario = m_options.userName;
        liberacao.data = day(-1);
        m_fx.addQuotaRelease(liberacao);

        Order cancelada = base;
        cancelada.situacao = "CA";
        cancelada.pecuarista = "OSVALDO TEIXEIRA";
        const long long ordemCancelada = order(cancelada, offset);
        m_fx.addItem({0, ordemCancelada, ref::especieBoi, "VI", 10, 320.0, "A"});

        Order semParametros = base; // company without purchase-order parameters
        semParametros.empresa = semParametro;
        semParametros.pecuarista = "VALDIR GONCALVES";
        semParametros.cep = ref::cepSemCidade;
        const long long ordemSemParametros = order(semParametros, offset);
        m_fx.addItem({0, ordemSemParametros, ref::especieBoi, "PR", 18, 312.0, "A"});
    }

    // Returns a number from low to high, both included; high must not be below low. The plain
    // remainder is deliberate in effect: the standard fixes the output of mt19937 but not that of
    // its distributions, so this gives the same data for a seed with any standard library.
    int draw(int low, int high) {
        return low + static_cast<int>(m_random() % static_cast<unsigned>(high - low + 1));
    }

    // Benchmark volume: company 1 orders whose lines fall at random around the thresholds, with the
    // item situation consistent with the releases.
    void generatedOrders() {
        // Zero lines per lot falls back to 4, while zero orders per day leaves the loop below
        // empty and generates nothing.
        const int lines = m_options.linesPerLot > 0 ? m_options.linesPerLot : 4;
        for (int offset = -1; offset <= 1; ++offset) {
            for (int n = 0; n < m_options.ordersPerDay; ++n) {
                Order generated;
                generated.empresa = liberaPorLote;
                generated.pecuarista = std::string("PECUARISTA ").append(std::to_string(n + 1));
                // Property names repeat after 50 orders: n = 0 and n = 50 both give FAZENDA 1,
                // with different owners.
                generated.propriedade = std::string("FAZENDA ").append(std::to_string(n % 50 + 1));
                const long long ordem = order(generated, offset);
                bool pending = false;
                for (int numero = 1; numero <= 2; ++numero) {
                    // Order n = 0 gets lots 1001 and 1002, the next one 2001 and 2002.
                    const long long lote = lot(ordem, 1000 * (n + 1) + numero);
                    // The |= calls generatedLine() each time. A short-circuiting || would stop
                    // adding lines after the first pending one.
                    for (int i = 0; i < lines; ++i)
                        pending |= generatedLine(lote);
                }
                // Written after the lines because the situation depends on them. "L" also covers
                // an order in which no line needed a release.
                items(ordem, "VI", pending ? "A" : "L");
            }
        }
    }

    // Returns whether the line waits for a release.
    bool generatedLine(long long lote) {
        const int especie = draw(ref::especieBoi, ref::especieVaca);
        const double quota = especie == ref::especieBoi ? 300.0 : 280.0;
        // For an ox the original price falls between 280 and 320, and the unit price between 10
        // below and 20 above it. The order of the draws is part of the result: adding or moving
        // one changes the rows that follow for the same seed.
        const double original = quota - 20.0 + draw(0, 40);
        const double unitario = original - 10.0 + draw(0, 30);
        // About one line in ten has no animals and so never waits for a release.
        const int quantidade = draw(0, 9) == 0 ? 0 : draw(1, 20);
        const long long linha = line(lote, especie, unitario, original, quantidade);
        // Equality does not count as above, as in the hand-made cases: an ox line at 300 is not
        // shown. The comparison with the original price suffices because these lines carry no
        // bonus and the default typification has no discount.
        const bool shown = quantidade > 0 && unitario > original && unitario > quota;
        // About one in four of the shown lines is released at its own price. The draw happens for
        // shown lines only, so hidden ones do not advance the generator here.
        if (shown && draw(0, 3) == 0) {
            release(linha, unitario);
            return false;
        }
        return shown;
    }

    Fixture& m_fx;
    const DemoOptions& m_options;
    // Full stored text of the base date, as storedDate() returns it.
    std::string m_today;
    std::mt19937 m_random;
};

} // namespace

// The passwords are checked before the file is touched, so refused options leave nothing behind.
// The schema goes in first because Fixture expects a file that already holds it; the rows then
// share one transaction, which spares a commit per insert.
void createDemo(const std::string& path, const DemoOptions& options) {
    if (options.password.empty() || options.rolePassword.empty())
        throw engine::Error(engine::Error::InvalidLogin,
                            "the demo needs the user's and the role's passwords");
    createSchema(path);
    Fixture fixture(path);
    fixture.begin();
    DemoBuilder(fixture, options, storedDate(options.serverDate)).build();
    fixture.commit();
}

} // namespace suite_db
