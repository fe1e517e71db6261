/*
 * Drives generated SOAP proxies against a fake server held by the Loopback fixture and checks both
 * directions of an exchange. A test points the proxy at server.url(), stores an answer, makes the
 * blocking call and then compares the typed result and the recorded request. The answer has to be
 * stored before the call, and the recorded headers and body are those of the latest request.
 * elements() reduces a request to its names and their order, envelope() wraps answer bodies, and
 * failureOf() turns a thrown SoapError into a kind and a text.
 */
#include "FakeSoapServer.h"
#include "InvoiceCareServices1.h"
#include "TestTypes.h"
#include "WS_CEP.h"
#include "WS_PamCard.h"

#include "platform/soap/Envelope.h"
#include "platform/soap/SoapError.h"

#include <gtest/gtest.h>

#include <QXmlStreamReader>

using namespace platform::soap;
namespace tt = integration::soap::TestTypes;

namespace {

// Every element of a document as "namespace|name", in document order.
QStringList elements(const QByteArray& xml) {
    // Namespaces are resolved to their URI, so the prefixes a writer picks do not matter; an
    // element without a namespace comes out as "|name". Attributes and text are dropped, and tests
    // that care about them search the raw body.
    QXmlStreamReader reader(xml);
    QStringList out;
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement)
            out << reader.namespaceUri().toString() + QLatin1Char('|') + reader.name().toString();
    // Malformed XML also makes atEnd() true, so without this check a broken request would only
    // look like a short list.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return out;
}

QByteArray envelope(const QByteArray& body) {
    // Declares xsi and xsd here so that bodies can use xsi:nil and the like. The body goes in
    // unescaped and unchecked, which lets a test pass cut-off XML.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body>" +
           body + "</soap:Body></soap:Envelope>";
}

const QString env = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/|");

// A call that returns is recorded as a failure here, which matters where Usage is the expected
// kind: the returned value alone could not tell the two apart.
SoapError::Kind failureOf(const std::function<void()>& call, QString* message = nullptr) {
    try {
        call();
    } catch (const SoapError& error) {
        if (message)
            *message = QString::fromUtf8(error.what());
        return error.kind();
    }
    ADD_FAILURE() << "the call succeeded";
    return SoapError::Kind::Usage;
}

class Loopback : public testing::Test {
protected:
    FakeSoapServer server;
};

TEST_F(Loopback, DocumentLiteralRequestAndTypedAnswer) {
    integration::soap::InvoiceCareServices1::InvoiceCareServicesSoap invoice;
    invoice.client().setEndpoint(server.url());
    // The result holds escaped markup, and the proxy has to hand it back as plain text with the
    // entities resolved, not read it as child elements.
    server.answer(
        200, envelope("<ObterDadosNFeResponse xmlns=\"http://tempuri.org/\">"
                      "<ObterDadosNFeResult>&lt;nfe/&gt;</ObterDadosNFeResult></ObterDadosNFeResponse>"));
    EXPECT_EQ(
        invoice.ObterDadosNFe(QStringLiteral("usuario"), QStringLiteral("s3nha"), QStringLiteral("3524")),
        QStringLiteral("<nfe/>"));
    EXPECT_EQ(server.header("SOAPAction"), "\"http://tempuri.org/ObterDadosNFe\"");
    EXPECT_EQ(server.header("Content-Type"), "text/xml; charset=utf-8");
    const QString tempuri = QStringLiteral("http://tempuri.org/|");
    EXPECT_EQ(elements(server.requestBody()),
              (QStringList{env + "Envelope", env + "Body", tempuri + "ObterDadosNFe", tempuri + "userName",
                           tempuri + "Password", tempuri + "chaveNFe"}));

    // The payment card: per-operation registrations, unqualified elements, repeated items.
    integration::soap::WS_PamCard::WSTransacional pamCard;
    pamCard.client().setEndpoint(server.url());
    auto* request = new integration::soap::WS_PamCard::requestTO;
    request->Setcontext(QStringLiteral("FindCard"));
    auto* field = new integration::soap::WS_PamCard::fieldTO;
    field->Setkey(QStringLiteral("viagem.cartao.numero"));
    field->Setvalue(QStringLiteral("123"));
    request->Setfields({field});
    // The fields elements repeat directly under return with no array element around them, and each
    // becomes one entry of the answer, hence the size of 2 below.
    server.answer(200, envelope("<ns2:executeResponse xmlns:ns2=\"http://webservice.pamcard.test/\"><return>"
                                "<fields><key>mensagem.codigo</key><value>0</value></fields>"
                                "<fields><key>mensagem.descricao</key><value>Sucesso</value></fields>"
                                "</return></ns2:executeResponse>"));
    integration::soap::WS_PamCard::responseTO answer = pamCard.execute(request);
    delete request;
    EXPECT_EQ(server.header("SOAPAction"), "\"\"");
    const QString pam = QStringLiteral("http://webservice.pamcard.test/|");
    // Just the wrapper is qualified; arg0 and what lies below it have no namespace, which shows as
    // nothing before the bar.
    EXPECT_EQ(elements(server.requestBody()),
              (QStringList{env + "Envelope", env + "Body", pam + "execute", "|arg0", "|context", "|fields",
                           "|key", "|value"}));
    ASSERT_EQ(answer.size(), 2u);
    EXPECT_EQ(answer[1]->key(), QStringLiteral("mensagem.descricao"));
    EXPECT_EQ(answer[1]->value(), QStringLiteral("Sucesso"));
    freeObjects(answer);
}

TEST_F(Loopback, RpcEncodedRequestAndArrayAnswer) {
    integration::soap::WS_CEP::IVTQCep cepService;
    cepService.client().setEndpoint(server.url());
    // NS2 is bound to no namespace in this envelope. That is still well-formed XML, since the
    // prefix stands inside an attribute value, and the item is expected to be read all the same.
    server.answer(
        200,
        envelope("<NS1:ConsultaCepResponse xmlns:NS1=\"urn:U_VTQ-IVTQCep\" "
                 "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">"
                 "<return xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"NS2:CepStruct[1]\">"
                 "<item><cod_munic>5002704</cod_munic><cep>79002000</cep><endereco>Rua 14 de Julho</endereco>"
                 "<uf>MS</uf><nome_munic>Campo Grande</nome_munic><bairro>Centro</bairro></item>"
                 "</return></NS1:ConsultaCepResponse>"));
    integration::soap::WS_CEP::CepStructArray found =
        cepService.ConsultaCep(QStringLiteral("hash"), QStringLiteral("79002000"), QString(""));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->nome_munic(), QStringLiteral("Campo Grande"));
    freeObjects(found);

    EXPECT_EQ(server.header("SOAPAction"), "\"urn:U_VTQ-IVTQCep#ConsultaCep\"");
    EXPECT_EQ(elements(server.requestBody()),
              (QStringList{env + "Envelope", env + "Body", "urn:U_VTQ-IVTQCep|ConsultaCep", "|pHashAut",
                           "|cep", "|pInfo"}));
    const QByteArray body = server.requestBody();
    EXPECT_TRUE(body.contains("encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\""))
        << body.toStdString();
    EXPECT_TRUE(body.contains("<cep xsi:type=\"xsd:string\">79002000</cep>")) << body.toStdString();
}

TEST_F(Loopback, InOutAndOutParametersInTheServicesOwnEncoding) {
    tt::TesteRpc rpc;
    rpc.client().setEndpoint(server.url());
    server.answer(200, envelope("<ns:EcoaResponse xmlns:ns=\"urn:orvan-test:rpc\"><return>ok</return>"
                                "<contador>2</contador><dobro>4</dobro></ns:EcoaResponse>"));
    // contador goes out as 1 and is overwritten with the 2 of the answer; dobro starts at 0 and
    // takes the 4.
    int contador = 1;
    int dobro = 0;
    EXPECT_EQ(rpc.Ecoa(QStringLiteral("ação € 🐂"), contador, dobro), QStringLiteral("ok"));
    EXPECT_EQ(contador, 2);
    EXPECT_EQ(dobro, 4);
    EXPECT_EQ(server.header("Content-Type"), "text/xml; charset=ISO-8859-1");
    const QByteArray body = server.requestBody();
    EXPECT_TRUE(body.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
    // ç and ã exist in ISO-8859-1 as the single bytes E7 and E3. The euro sign (U+20AC, 8364) and
    // the ox (U+1F402, 128002) do not, so they go as character references, the ox as one reference
    // although QString holds it as two code units.
    EXPECT_TRUE(body.contains("a\xE7\xE3o &#8364; &#128002;")) << body.toStdString();
    EXPECT_TRUE(body.contains("<contador xsi:type=\"xsd:int\">1</contador>"));
    EXPECT_FALSE(body.contains("dobro")); // out parameters are not sent
}

TEST_F(Loopback, FaultTimeoutHttpErrorAndMalformedAnswersAreClearErrors) {
    integration::soap::InvoiceCareServices1::InvoiceCareServicesSoap invoice;
    invoice.client().setEndpoint(server.url());
    const auto call = [&] {
        invoice.ObterDadosNFe(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("c"));
    };
    QString message;

    // A fault sent with status 500 must be reported as the fault and not as an HTTP error; its
    // code and string make up the message.
    server.answer(500, envelope("<soap:Fault><faultcode>soap:Server</faultcode>"
                                "<faultstring>Chave de acesso inválida</faultstring></soap:Fault>"));
    EXPECT_EQ(failureOf(call, &message), SoapError::Kind::Fault);
    EXPECT_EQ(message, QStringLiteral("SOAP fault soap:Server: Chave de acesso inválida"));

    server.answer(404, "<html>not here</html>", "text/html");
    EXPECT_EQ(failureOf(call, &message), SoapError::Kind::Http);
    EXPECT_TRUE(message.contains(QLatin1String("HTTP 404"))) << message.toStdString();

    // The body stops inside an end tag, so the closing tags from envelope() no longer match.
    server.answer(200, envelope("<ObterDadosNFeResponse><ObterDadosNFeResult>x</ObterDados"));
    EXPECT_EQ(failureOf(call, &message), SoapError::Kind::Malformed);
    EXPECT_TRUE(message.startsWith(QLatin1String("SOAP: malformed answer"))) << message.toStdString();

    server.answer(200, "<html>proxy login</html>");
    EXPECT_EQ(failureOf(call), SoapError::Kind::Malformed);

    server.stayQuiet();
    invoice.client().setTimeout(300);
    EXPECT_EQ(failureOf(call, &message), SoapError::Kind::Timeout);
    EXPECT_TRUE(message.contains(QLatin1String("did not answer within 300 ms"))) << message.toStdString();

    // The URL scheme is not one for SOAP over HTTP, which counts as misuse by the caller, not as a
    // failure of the exchange.
    invoice.client().setEndpoint(QUrl(QStringLiteral("ftp://example/")));
    EXPECT_EQ(failureOf(call), SoapError::Kind::Usage);
}

TEST_F(Loopback, CredentialsGoOnlyWhenTheServerAsksAndNeverIntoMessages) {
    integration::soap::InvoiceCareServices1::InvoiceCareServicesSoap invoice;
    invoice.client().setEndpoint(server.url());
    invoice.client().setCredentials(QStringLiteral("integracao"), QStringLiteral("s3gr3d0"));
    server.answer(200, envelope("<r><ObterDadosNFeResult>ok</ObterDadosNFeResult></r>"));
    // Served once, ahead of the standing 200: the first request goes without credentials and gets
    // the 401, the second carries them and gets the answer. That makes the two entries checked
    // below.
    server.answerOnceFirst(401, "WWW-Authenticate: Basic realm=\"nfe\"\r\n");
    EXPECT_EQ(invoice.ObterDadosNFe(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("c")),
              QStringLiteral("ok"));
    ASSERT_EQ(server.authorizations().size(), 2);
    EXPECT_TRUE(server.authorizations()[0].isEmpty());
    EXPECT_EQ(server.authorizations()[1], "Basic " + QByteArray("integracao:s3gr3d0").toBase64());

    // Refused credentials: a clear error that names neither the login nor the password.
    server.answerOnceFirst(401, "WWW-Authenticate: Basic realm=\"nfe\"\r\n");
    // With a single 401 the next request would get the standing 200 and the call would succeed, so
    // the refusal has to come twice.
    server.answerOnceFirst(401, "WWW-Authenticate: Basic realm=\"nfe\"\r\n");
    QString message;
    EXPECT_EQ(
        failureOf(
            [&] { invoice.ObterDadosNFe(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("c")); },
            &message),
        SoapError::Kind::Http);
    EXPECT_TRUE(message.contains(QLatin1String("401"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QLatin1String("s3gr3d0")) || message.contains(QLatin1String("integracao")));
}

TEST_F(Loopback, AbsentNilAndPresentElementsReadBackAsThreeDifferentThings) {
    tt::TesteDocumento service;
    service.client().setEndpoint(server.url());
    // specified tells an absent element from a present one, null tells nil from text. An absent
    // element is unspecified and null, a nil one specified and null, an empty one specified and
    // not null.
    const struct {
        const char* mensagem;
        bool specified;
        bool null;
        const char* value;
    } cases[] = {
        {"", false, true, ""},
        {"<Mensagem xsi:nil=\"true\"/>", true, true, ""},
        {"<Mensagem xsi:nil=\"1\"/>", true, true, ""},
        {"<Mensagem>ok</Mensagem>", true, false, "ok"},
        {"<Mensagem/>", true, false, ""},
    };
    for (const auto& c : cases) {
        server.answer(
            200, envelope(QByteArray("<ConsultaResponse xmlns=\"urn:orvan-test:service\"><ConsultaResult>"
                                     "<Status>true</Status>") +
                          c.mensagem + "</ConsultaResult></ConsultaResponse>"));
        auto* pedido = new tt::Pedido;
        tt::RetornoOfboolean* answer = service.Consulta(pedido, QStringLiteral("1"), tt::Situacao::Ativo);
        delete pedido;
        ASSERT_NE(answer, nullptr);
        EXPECT_TRUE(answer->Status());
        EXPECT_EQ(answer->Mensagem_Specified(), c.specified) << c.mensagem;
        // Needed next to the value check, because a null QString compares equal to an empty one.
        EXPECT_EQ(answer->Mensagem().isNull(), c.null) << c.mensagem;
        EXPECT_EQ(answer->Mensagem(), QLatin1String(c.value)) << c.mensagem;
        delete answer;
    }
    // A nil result is a null object, not an error.
    server.answer(200, envelope("<ConsultaResponse xmlns=\"urn:orvan-test:service\">"
                                "<ConsultaResult xsi:nil=\"true\"/></ConsultaResponse>"));
    auto* pedido = new tt::Pedido;
    EXPECT_EQ(service.Consulta(pedido, QStringLiteral("1"), tt::Situacao::Ativo), nullptr);
    delete pedido;
}

} // namespace
