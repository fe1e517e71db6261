// One operation of each interface of the cargo, route-and-delivery and risk services, through a
// loopback server: the request written for a filled argument against the document the registered
// conventions imply, and a typed answer read back.
#include "ApisulLog.h"
#include "FakeSoapServer.h"
#include "WSCTe.h"
#include "WSCargas.h"
#include "WSIntegracaoRavex.h"
#include "WSMDFe.h"
#include "WSNFe.h"

#include "platform/soap/Remotable.h"

#include <gtest/gtest.h>

#include <QXmlStreamReader>

using namespace platform::soap;
namespace cargas = integration::soap::WSCargas;
namespace nfe = integration::soap::WSNFe;
namespace cte = integration::soap::WSCTe;
namespace mdfe = integration::soap::WSMDFe;
namespace ravex = integration::soap::WSIntegracaoRavex;
namespace apisul = integration::soap::ApisulLog;

namespace {

// Every element of the request body as "prefix-free namespace|name", with its nil mark, in order.
QStringList elements(const QByteArray& xml) {
    // Walks the document token by token and keeps only start elements, so nested elements come out
    // flat, each parent before its children. Prefixes are resolved to namespaces, which lets the
    // tests ignore the prefixes the writer chose.
    QXmlStreamReader reader(xml);
    QStringList out;
    bool inBody = false;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Body is recognised by its local name and is not listed itself; the Envelope and any
        // header before it are passed over because inBody is still false.
        if (reader.name() == QLatin1String("Body")) {
            inBody = true;
            continue;
        }
        if (!inBody)
            continue;
        QString entry = reader.namespaceUri().toString() + QLatin1Char('|') + reader.name().toString();
        // Only the literal mark "true" adds the suffix, so an element written as nil with "1"
        // would be listed without it and fail the comparison.
        if (reader.attributes().value(QLatin1String("http://www.w3.org/2001/XMLSchema-instance"),
                                      QLatin1String("nil")) == QLatin1String("true"))
            entry += QLatin1String(" nil");
        out << entry;
    }
    // Malformed XML also ends the loop, so the error is reported here; otherwise it would show
    // only as a list that is too short.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return out;
}

// The prefix i is bound on the envelope, so the bodies in the tests can write i:nil without
// declaring it. Other prefixes have to be declared in the body itself.
QByteArray envelope(const QByteArray& body) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"><s:Body>" +
           body + "</s:Body></s:Envelope>";
}

const QString tempuri = QStringLiteral("http://tempuri.org/|");
const QString sgt = QStringLiteral("http://schemas.datacontract.org/2004/07/SGT.WebService|");
const QString wsCarga =
    QStringLiteral("http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.WebService.Carga|");
const QString nfeNs =
    QStringLiteral("http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.Embarcador.NFe|");
const QString enumNs =
    QStringLiteral("http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.Embarcador.Enumeradores|");
const QString dominioEnum = QStringLiteral("http://schemas.datacontract.org/2004/07/Dominio.Enumeradores|");
const QString ravexNs = QStringLiteral("http://ravex.test/ws|");
const QString chamada =
    QStringLiteral("http://schemas.datacontract.org/2004/07/ApisulLog.Integracao.Modelo.Chamada|");

// The answer namespaces of the cargo platform, as its services declare them.
const QByteArray cargoAnswerNamespaces = "xmlns:a=\"http://schemas.datacontract.org/2004/07/SGT.WebService\" "
                                         "xmlns:b=\"http://schemas.datacontract.org/2004/07/"
                                         "Dominio.ObjetosDeValor.WebService.Carga\"";

// GoogleTest builds a new fixture for each test, so each one starts with its own server, and a
// request count or recorded header cannot come from another test.
class PlatformServices : public testing::Test {
protected:
    // Has to run before the first operation of a proxy, since the fake server sees only calls sent
    // to its own address. It works for any proxy whose client() offers setEndpoint.
    template <class Proxy> void point(Proxy& proxy) { proxy.client().setEndpoint(server.url()); }
    FakeSoapServer server;
};

TEST_F(PlatformServices, CargoAddsALoadAndReadsItsProtocols) {
    cargas::ICargas service;
    point(service);
    auto* carga = new cargas::CargaIntegracao2;
    // Set out of order on purpose: the members go in the ordinal order of their names.
    carga->SetNumeroCarga(QStringLiteral("C-1001"));
    // The value is set by its enumerator and expected in the request as the text AgNFe, which is
    // checked separately because elements() lists names and not contents.
    carga->SetSituacaoCarga(cargas::SituacaoCarga::AgNFe);
    carga->SetDataColeta(QString()); // specified, though empty: sent as nil
    // An object with no member set is still an object: it is expected as a Destinatario element
    // without children and without a nil mark, unlike the null text of DataColeta.
    auto* destinatario = new cargas::Pessoa2;
    carga->SetDestinatario(destinatario);
    // The value false must still be sent. Whether a member is written depends on its having been
    // set, not on whether it differs from the default.
    carga->SetCargaPaletizada(false);
    // The answer is put in place before the call, because the operation returns only after the
    // reply has been read. It mixes two namespaces: a for the common envelope members, b for the
    // protocols inside Objeto.
    server.answer(
        200, envelope("<AdicionarCargaResponse xmlns=\"http://tempuri.org/\"><AdicionarCargaResult " +
                      cargoAnswerNamespaces +
                      "><a:CodigoMensagem>200</a:CodigoMensagem><a:DataRetorno>15/12/2026 10:00:00"
                      "</a:DataRetorno><a:Mensagem i:nil=\"true\"/><a:Objeto><b:Destinatario i:nil=\"true\"/>"
                      "<b:protocoloIntegracaoCarga>52</b:protocoloIntegracaoCarga>"
                      "<b:protocoloIntegracaoPedido>77</b:protocoloIntegracaoPedido></a:Objeto>"
                      "<a:Status>true</a:Status></AdicionarCargaResult></AdicionarCargaResponse>"));
    cargas::RetornoOfProtocolosVQbIXuKl2* answer = service.AdicionarCarga(carga);
    // The argument stays the caller's after the call and is deleted here. destinatario gets no
    // delete of its own, since it was handed to carga above. The request is checked afterwards
    // from the server's copy.
    delete carga;

    EXPECT_EQ(server.header("SOAPAction"), "\"http://tempuri.org/ICargas/AdicionarCarga\"");
    // NumeroCarga was set first but is expected fourth of the five members. DataColeta comes
    // before Destinatario because "a" sorts before "e" in the second letter.
    EXPECT_EQ(elements(server.requestBody()),
              (QStringList{tempuri + "AdicionarCarga", wsCarga + "cargaIntegracao",
                           wsCarga + "CargaPaletizada", wsCarga + "DataColeta nil", wsCarga + "Destinatario",
                           wsCarga + "NumeroCarga", wsCarga + "SituacaoCarga"}));
    EXPECT_TRUE(server.requestBody().contains(">AgNFe<"));
    // The assertion stops the test here if no answer came back, as the lines below dereference the
    // pointer. The same guard stands before Objeto.
    ASSERT_NE(answer, nullptr);
    EXPECT_TRUE(answer->Status());
    EXPECT_EQ(answer->CodigoMensagem(), 200);
    // A member that arrives as nil counts as sent, so it is specified even though it carries no
    // text.
    EXPECT_TRUE(answer->Mensagem_Specified());
    ASSERT_NE(answer->Objeto(), nullptr);
    EXPECT_EQ(answer->Objeto()->protocoloIntegracaoCarga(), 52);
    EXPECT_EQ(answer->Objeto()->protocoloIntegracaoPedido(), 77);
    // For an object member, nil reads as a null pointer and not as an empty Pessoa2, so callers
    // have to check before using it.
    EXPECT_EQ(answer->Objeto()->Destinatario(), nullptr);
    delete answer;
}

TEST_F(PlatformServices, InvoicesGoAsTokensAndAnEnvelopeWithoutObjetoLeavesItEmpty) {
    nfe::INFe service;
    point(service);
    // The protocol type comes from the cargo namespace although the service is the invoice one.
    // The same C++ type serves both, and its members keep the cargo namespace in the request.
    auto* protocolo = new cargas::Protocolos4;
    protocolo->SetprotocoloIntegracaoCarga(52);
    auto* token = new nfe::TokenNF2;
    token->SetToken(QStringLiteral("tk-1"));
    token->SetTipoNotaFiscalIntegrada(nfe::TipoNotaFiscalIntegrada::RemessaPallet);
    // The array holds pointers, so resize makes one slot and the token is then stored in it. The
    // token is later released through the array by freeObjects, which is why no delete of token
    // follows.
    nfe::ArrayOfTokenNF tokens;
    tokens.resize(1);
    tokens[0] = token;
    // Objeto and DataRetorno are left out altogether, not sent as nil. That difference is what the
    // Specified checks at the end rely on.
    server.answer(
        200, envelope("<IntegrarNotasFiscaisResponse xmlns=\"http://tempuri.org/\">"
                      "<IntegrarNotasFiscaisResult " +
                      cargoAnswerNamespaces +
                      "><a:CodigoMensagem>300</a:CodigoMensagem><a:Mensagem>Carga não encontrada</a:Mensagem>"
                      "<a:Status>false</a:Status></IntegrarNotasFiscaisResult>"
                      "</IntegrarNotasFiscaisResponse>"));
    cargas::RetornoOfboolean2* answer = service.IntegrarNotasFiscais(protocolo, tokens);
    delete protocolo;
    freeObjects(tokens);

    EXPECT_EQ(server.header("SOAPAction"), "\"http://tempuri.org/INFe/IntegrarNotasFiscais\"");
    // The two arguments sit in different namespaces, the protocol in the cargo one and the token
    // list in the invoice one. Inside TokenNF, TipoNotaFiscalIntegrada precedes Token, since "i"
    // sorts before "o", although Token was set first.
    EXPECT_EQ(elements(server.requestBody()),
              (QStringList{tempuri + "IntegrarNotasFiscais", wsCarga + "protocolo",
                           wsCarga + "protocoloIntegracaoCarga", nfeNs + "TokensXMLNotasFiscais",
                           nfeNs + "TokenNF", nfeNs + "TipoNotaFiscalIntegrada", nfeNs + "Token"}));
    // A refusal by the service, with Status false and code 300, is an ordinary answer object and
    // not an exception. Callers learn of it from the members.
    ASSERT_NE(answer, nullptr);
    EXPECT_FALSE(answer->Status());
    EXPECT_EQ(answer->CodigoMensagem(), 300);
    // The accented text has to come back unchanged, which checks that the answer's UTF-8 bytes are
    // decoded as such.
    EXPECT_EQ(answer->Mensagem(), QStringLiteral("Carga não encontrada"));
    // An absent boolean reads as false, the same as one sent as false; only Objeto_Specified tells
    // the two apart.
    EXPECT_FALSE(answer->Objeto_Specified());
    EXPECT_FALSE(answer->Objeto());
    EXPECT_FALSE(answer->DataRetorno_Specified());
    delete answer;
}

TEST_F(PlatformServices, TransportDocumentsComeInPages) {
    cte::ICTe service;
    point(service);
    auto* protocolo = new cargas::Protocolos4; // the type the transport-document service calls Protocolos2
    protocolo->SetprotocoloIntegracaoCarga(52);
    // The page holds two empty CTe elements while the total says 42, so the item count and the
    // record total cannot be mistaken for each other.
    server.answer(
        200,
        envelope("<BuscarCTesResponse xmlns=\"http://tempuri.org/\"><BuscarCTesResult "
                 "xmlns:a=\"http://schemas.datacontract.org/2004/07/SGT.WebService\" "
                 "xmlns:c=\"http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.WebService.CTe\">"
                 "<a:Objeto><a:Itens><c:CTe/><c:CTe/></a:Itens>"
                 "<a:NumeroTotalDeRegistro>42</a:NumeroTotalDeRegistro></a:Objeto>"
                 "<a:Status>true</a:Status></BuscarCTesResult></BuscarCTesResponse>"));
    // The last two arguments are sent as inicio 0 and limite 50. Zero must still appear in the
    // request, as the expected list below shows.
    auto* answer = service.BuscarCTes(protocolo, cte::TipoDocumentoRetorno::XML, 0, 50);
    delete protocolo;

    EXPECT_EQ(server.header("SOAPAction"), "\"http://tempuri.org/ICTe/BuscarCTes\"");
    // The enumeration goes in its own namespace; the page's scalars in the service's.
    EXPECT_EQ(
        elements(server.requestBody()),
        (QStringList{tempuri + "BuscarCTes", wsCarga + "protocolo", wsCarga + "protocoloIntegracaoCarga",
                     enumNs + "tipoDocumentoRetorno", tempuri + "inicio", tempuri + "limite"}));
    EXPECT_TRUE(server.requestBody().contains(">XML<"));
    ASSERT_NE(answer, nullptr);
    ASSERT_NE(answer->Objeto(), nullptr);
    EXPECT_EQ(answer->Objeto()->NumeroTotalDeRegistro(), 42);
    // An empty CTe element still produces an array item, so the size counts the elements received
    // and not the filled ones.
    EXPECT_EQ(answer->Objeto()->Itens().size(), 2u);
    delete answer;
}

TEST_F(PlatformServices, ManifestStatusIsAnEnumerationPayload) {
    mdfe::IMDFe service;
    point(service);
    // Objeto carries plain text here, not a structure. The reader has to match the word Autorizado
    // to an enumerator of StatusMDFe.
    server.answer(200,
                  envelope("<ConsultaStatusMDFePorChaveCTeResponse xmlns=\"http://tempuri.org/\">"
                           "<ConsultaStatusMDFePorChaveCTeResult "
                           "xmlns:a=\"http://schemas.datacontract.org/2004/07/SGT.WebService\">"
                           "<a:Objeto>Autorizado</a:Objeto><a:Status>true</a:Status>"
                           "</ConsultaStatusMDFePorChaveCTeResult></ConsultaStatusMDFePorChaveCTeResponse>"));
    auto* answer = service.ConsultaStatusMDFePorChaveCTe(QStringLiteral("3524"));

    EXPECT_EQ(server.header("SOAPAction"), "\"http://tempuri.org/IMDFe/ConsultaStatusMDFePorChaveCTe\"");
    // A plain string parameter is written in the service's own namespace, directly under the
    // operation element.
    EXPECT_EQ(elements(server.requestBody()),
              (QStringList{tempuri + "ConsultaStatusMDFePorChaveCTe", tempuri + "chaveCTe"}));
    ASSERT_NE(answer, nullptr);
    // The comparison is with the enumerator itself, so a name matched to the wrong value fails
    // here.
    EXPECT_EQ(answer->Objeto(), mdfe::StatusMDFe::Autorizado);
    delete answer;
}

TEST_F(PlatformServices, RouteAndDeliveryBindings) {
    // The SOAP binding: document style, the action after a slash, every element in the service's namespace.
    ravex::SiviraFullWebServiceSoap soapBinding;
    // Three proxies take turns on the same server in this test. Each one is pointed at it and
    // given its answer before its call, and the server's request count runs on across all three.
    point(soapBinding);
    server.answer(200,
                  envelope("<sgrCancelaProgramacaoResponse xmlns=\"http://ravex.test/ws\">"
                           "<sgrCancelaProgramacaoResult><Codigo>0</Codigo><Mensagem>Cancelada</Mensagem>"
                           "</sgrCancelaProgramacaoResult></sgrCancelaProgramacaoResponse>"));
    // The arguments are positional. The seventh is a null QString, which must travel as a nil
    // element in its place rather than be left out, while the number 7 fills IdUnidade.
    ravex::sgrCancelaProgramacaoResult2* cancelled = soapBinding.sgrCancelaProgramacao(
        QStringLiteral("login"), QStringLiteral("senha"), QStringLiteral("12345678000190"), 7,
        QStringLiteral("P-1"), QStringLiteral("03"), QString(), QStringLiteral("frota@example.test"));
    EXPECT_EQ(server.header("SOAPAction"), "\"http://ravex.test/ws/sgrCancelaProgramacao\"");
    // The expected list is built up in parameter order. The first six parameters differ only by
    // name, so a loop adds them; the nil one and the last are added after it.
    QStringList expected{ravexNs + "sgrCancelaProgramacao"};
    for (const char* name :
         {"Login", "Senha", "CNPJUnidade", "IdUnidade", "cdProgramacao", "cdMotivoCancelaProg"})
        expected << ravexNs + QLatin1String(name);
    expected << ravexNs + "dsDetalhamentoCancela nil" << ravexNs + "dsEmail";
    EXPECT_EQ(elements(server.requestBody()), expected);
    ASSERT_NE(cancelled, nullptr);
    EXPECT_EQ(cancelled->Mensagem(), QStringLiteral("Cancelada"));
    delete cancelled;

    // The HTTP bindings: no action, default style, every parameter a string, element classes as results.
    ravex::SiviraFullWebServiceHttpPost postBinding;
    point(postBinding);
    // The result element is called return here, not sgrCancelaProgramacaoResult or the like, and
    // its members map straight onto StatusVeiculo.
    server.answer(200,
                  envelope("<RetornarStatusVeiculoResponse xmlns=\"http://ravex.test/ws\"><return>"
                           "<Placa>ABC1D23</Placa><Status>Em viagem</Status><CodigoStatus>2</CodigoStatus>"
                           "</return></RetornarStatusVeiculoResponse>"));
    ravex::StatusVeiculo* status = postBinding.RetornarStatusVeiculo(
        QStringLiteral("login"), QStringLiteral("senha"), QStringLiteral("ABC1D23"));
    // With no action registered the header is still sent, as a pair of quotes with nothing between
    // them.
    EXPECT_EQ(server.header("SOAPAction"), "\"\"");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->CodigoStatus(), 2);
    EXPECT_EQ(status->Status(), QStringLiteral("Em viagem"));
    delete status;

    // GravarLog answers nothing in any binding.
    ravex::SiviraFullWebServiceHttpGet getBinding;
    point(getBinding);
    // The response element is empty and the operation returns no value, so the call only has to
    // accept the reply and come back without throwing.
    server.answer(200, envelope("<GravarLogResponse xmlns=\"http://ravex.test/ws\"/>"));
    getBinding.GravarLog(QStringLiteral("login"), QStringLiteral("senha"), QStringLiteral("texto"),
                         QStringLiteral("log.txt"));
    // The operation element is in the service's namespace but its parameters are in none, so their
    // entries begin with the bare bar: "|Login" has an empty namespace part.
    EXPECT_EQ(elements(server.requestBody()),
              (QStringList{ravexNs + "GravarLog", "|Login", "|Senha", "|Texto", "|Arquivo"}));
    // One request for each of the three calls: nothing was sent twice and nothing was skipped.
    EXPECT_EQ(server.requests(), 3);
}

TEST_F(PlatformServices, RiskManagementRefusalCarriesItsReasons) {
    apisul::ISMP service;
    point(service);
    auto* cancela = new apisul::CancelaSMPModeloIntegracao2;
    // NumeroSMP is set before AnoSMP, while the request is expected with AnoSMP first; the order
    // comes from the registered members and not from the calls.
    cancela->SetNumeroSMP(881);
    cancela->SetAnoSMP(2026);
    // The members of the answer are in the namespace bound to m, not the one bound to a. The
    // reasons form an array, MensagensErro, with one RetornoMensagem element for each reason.
    server.answer(
        200,
        envelope("<CancelaSMPResponse xmlns=\"http://tempuri.org/\"><CancelaSMPResult "
                 "xmlns:a=\"http://schemas.datacontract.org/2004/07/ApisulLog.Integracao.Modelo.Retorno\" "
                 "xmlns:m=\"http://schemas.datacontract.org/2004/07/ApisulLog.Modelo.Retorno\">"
                 "<m:MensagensErro><m:RetornoMensagem><m:Codigo>17</m:Codigo>"
                 "<m:Mensagem>SMP já finalizada</m:Mensagem></m:RetornoMensagem></m:MensagensErro>"
                 "<m:TransacaoOk>false</m:TransacaoOk></CancelaSMPResult></CancelaSMPResponse>"));
    apisul::RetornoCancelaSMP2* answer = service.CancelaSMP(1234, cancela);
    delete cancela;

    EXPECT_EQ(server.header("SOAPAction"), "\"http://tempuri.org/ISMP/CancelaSMP\"");
    // The token goes in the service's namespace, while the second argument and its members go in
    // the namespace of the request model.
    EXPECT_EQ(elements(server.requestBody()),
              (QStringList{tempuri + "CancelaSMP", tempuri + "token", chamada + "cancelaSMPModeloIntegracao",
                           chamada + "AnoSMP", chamada + "NumeroSMP"}));
    ASSERT_NE(answer, nullptr);
    EXPECT_FALSE(answer->TransacaoOk());
    // The size is asserted before the first item is used; an empty array would otherwise be
    // indexed out of range.
    ASSERT_EQ(answer->MensagensErro().size(), 1u);
    EXPECT_EQ(answer->MensagensErro()[0]->Codigo(), 17);
    EXPECT_EQ(answer->MensagensErro()[0]->Mensagem(), QStringLiteral("SMP já finalizada"));
    delete answer;
}

// The cargo integration record: its 269 members in the ordinal order of their names, each with the
// flags its kind implies.
TEST(CargaIntegracao, MembersInOrderWithTheirFlags) {
    // Needs neither server nor object: it reads the static class description, the table of name,
    // type and flags for each member.
    const ClassInfo& record = cargas::CargaIntegracao2::staticClassInfo();
    // An assertion and not an expectation, because the cases below index up to 268 and would run
    // past a shorter table.
    ASSERT_EQ(record.properties.size(), 269u);
    // Samples across the table, each with its exact position. Flag 1 marks a member as optional
    // and 4 as nillable, so 5 is both. Entries 12 to 14 show the ordinal order: "CN", "CT", "Ca",
    // with capitals ahead of small letters.
    const struct {
        std::size_t index;
        const char* name;
        TypeKind kind;
        unsigned flags;
    } cases[] = {
        {0, "AcondicionamentoCarga", TypeKind::Enumeration, 1},
        {1, "Adicional1", TypeKind::String, 5},
        {7, "Adicional7", TypeKind::String, 5},
        {12, "CNPJsDestinatariosNaoAutorizados", TypeKind::Array, 5},
        {13, "CTes", TypeKind::Array, 5},
        {14, "CanalEntrega", TypeKind::Class, 5},
        {67, "Destinatario", TypeKind::Class, 5},
        {130, "NumeroCarga", TypeKind::String, 5},
        {211, "Remetente", TypeKind::Class, 5},
        {217, "SituacaoCarga", TypeKind::Enumeration, 1},
        {251, "ValorFrete", TypeKind::Class, 5},
        {268, "ZonaTransporte", TypeKind::Class, 5},
    };
    for (const auto& c : cases) {
        const PropertyInfo& property = record.properties[c.index];
        EXPECT_STREQ(property.name, c.name) << c.index;
        EXPECT_EQ(property.type->kind, c.kind) << c.name;
        EXPECT_EQ(property.flags, c.flags) << c.name;
    }
    // Ordinal order (upper case before lower case) and every member optional, the strings,
    // objects and arrays also nillable.
    for (std::size_t i = 0; i < record.properties.size(); ++i) {
        const PropertyInfo& property = record.properties[i];
        if (i > 0) {
            // Strictly less, so two members with the same name would fail as well as two in the
            // wrong order.
            EXPECT_LT(qstrcmp(record.properties[i - 1].name, property.name), 0) << property.name;
        }
        const bool nillable = property.type->kind == TypeKind::String ||
                              property.type->kind == TypeKind::Class ||
                              property.type->kind == TypeKind::Array;
        // The flags are compared whole, so an extra bit on any member fails too. An enumeration
        // such as SituacaoCarga has to give 1, a text such as NumeroCarga 5.
        EXPECT_EQ(property.flags, nillable ? 5u : 1u) << property.name;
    }
    // The kind alone says only that these members are classes; the type names pin down which class
    // each one refers to.
    EXPECT_STREQ(record.properties[67].type->name, "Pessoa2");
    EXPECT_STREQ(record.properties[251].type->name, "FreteValor2");
}

} // namespace
