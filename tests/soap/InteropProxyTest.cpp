// The generated proxies against services written with other SOAP stacks (the interoperability
// lane's spyne and SOAP::Lite servers), each started here on 127.0.0.1 and stopped by its own
// process id.
#include "ApisulLog.h"
#include "WS_CEP.h"

#include "platform/soap/SoapError.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

using namespace platform::soap;
namespace apisul = integration::soap::ApisulLog;
namespace cep = integration::soap::WS_CEP;

namespace {

// A server script of the lane: at most a few requests and twenty seconds, whatever the test does.
class InteropServer {
public:
    // The two strings appended last are the request and time limits the script gets. The
    // constructor then blocks until the child prints its first line, which is taken as the port. A
    // child that ends early, stays quiet for ten seconds or prints text that is no number leaves
    // the port at 0, because toInt() gives 0 for it.
    InteropServer(const QString& program, QStringList arguments) {
        m_process.setProgram(program);
        m_process.setArguments(arguments << QStringLiteral("4") << QStringLiteral("20"));
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        if (m_process.waitForStarted(5000))
            while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
            }
        m_port = m_process.readLine().trimmed().toInt();
    }
    ~InteropServer() {
        m_process.kill(); // the child's own pid
        m_process.waitForFinished(5000);
    }
    bool started() const { return m_port > 0; }
    QUrl url(const QString& path = QStringLiteral("/")) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
    }
    QString errors() { return QString::fromUtf8(m_process.readAllStandardError()); }

private:
    QProcess m_process;
    int m_port = 0;
};

// The macro has to expand to a string literal, since QStringLiteral pastes a prefix onto it.
const QString lane = QStringLiteral(ORVAN_INTEROP_DIR);

// Only a SoapError is caught; another exception reaches the test framework. A call that returns is
// recorded as a failure at once, so the Usage value after it is just a filler and message stays as
// it was.
SoapError::Kind failureOf(const std::function<void()>& call, QString& message) {
    try {
        call();
    } catch (const SoapError& error) {
        message = QString::fromUtf8(error.what());
        return error.kind();
    }
    ADD_FAILURE() << "the call succeeded";
    return SoapError::Kind::Usage;
}

// GoogleTest builds a fresh fixture for each test, so every test has its own server process,
// request limit and recording directory.
class SpyneDocument : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(log.isValid());
        ASSERT_TRUE(server.started()) << server.errors().toStdString();
        service.client().setEndpoint(server.url());
        service.client().setTimeout(10000);
    }
    // A missing or unreadable recording gives an empty array, so the checks on it fail with their
    // message.
    QByteArray received() {
        QFile file(log.filePath(QStringLiteral("received")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Sets two members and leaves the others unset, so a request shows whether unset members stay
    // out of it. The caller keeps ownership; the tests pass the raw pointer to the proxy.
    std::unique_ptr<apisul::SMPModeloIntegracao2> trip() {
        auto smp = std::make_unique<apisul::SMPModeloIntegracao2>();
        smp->SetAnoSMP(2026);
        smp->SetNomeRota(QStringLiteral("Norte"));
        return smp;
    }

    // Declared before server because the server's arguments use log.filePath(); on destruction the
    // server is killed before the directory is removed.
    QTemporaryDir log;
    InteropServer server{
        QStringLiteral("/usr/bin/python3"),
        {lane + QStringLiteral("/document-server.py"), log.filePath(QStringLiteral("received"))}};
    apisul::ISMP service;
};

TEST_F(SpyneDocument, ValuesBothWaysWithNilAndAbsentKeptApart) {
    std::unique_ptr<apisul::SMPModeloIntegracao2> smp = trip();
    smp->SetObservacao(QString()); // set, but to no text: goes as nil
    std::unique_ptr<apisul::RetornoInsereSMP2> answer(service.InsereSMP(7, smp.get()));
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->TransacaoOk());
    // 9000000001 is above 4294967295, so an id cut to 32 bits would fail here.
    EXPECT_EQ(answer->IdSMP(), 9000000001);
    EXPECT_EQ(answer->NumeroSMP(), 2033);
    EXPECT_FALSE(answer->AnoSMP_Specified()) << "absent in the answer";
    EXPECT_TRUE(answer->MensagensErro().empty()) << "nil in the answer";

    const QByteArray request = received();
    EXPECT_TRUE(request.startsWith("SOAPAction: \"http://tempuri.org/ISMP/InsereSMP\"\n")) << request.data();
    // The match runs from the opening to the closing smp tag, so it also proves the member order
    // and that no unset member was sent.
    EXPECT_TRUE(request.contains(
        "<n1:smp xmlns:n1=\"http://schemas.datacontract.org/2004/07/ApisulLog.Integracao.Modelo\">"
        "<n1:AnoSMP>2026</n1:AnoSMP><n1:NomeRota>Norte</n1:NomeRota><n1:Observacao "
        "xsi:nil=\"true\"/></n1:smp>"))
        << request.data();
}

TEST_F(SpyneDocument, FaultAndHttpErrorsEachGiveOneClearError) {
    std::unique_ptr<apisul::SMPModeloIntegracao2> smp = trip();
    struct Case {
        const char* path;
        SoapError::Kind kind;
        const char* message;
    };
    // The three requests go to one server, within its limit of four. The path picks the outcome,
    // and the first argument 0 is the token the expected fault text names.
    for (const Case& c : {Case{"/", SoapError::Kind::Fault, "SOAP fault soap11env:Client: token 0 recusado"},
                          Case{"/erro-500", SoapError::Kind::Http, "answered HTTP 500"},
                          Case{"/nada", SoapError::Kind::Http, "answered HTTP 404"}}) {
        SCOPED_TRACE(c.path);
        service.client().setEndpoint(server.url(QLatin1String(c.path)));
        QString message;
        EXPECT_EQ(failureOf([&] { delete service.InsereSMP(0, smp.get()); }, message), c.kind);
        EXPECT_TRUE(message.contains(QLatin1String(c.message))) << message.toStdString();
    }
}

TEST_F(SpyneDocument, SilentServerEndsInTimeOut) {
    std::unique_ptr<apisul::SMPModeloIntegracao2> smp = trip();
    service.client().setEndpoint(server.url(QStringLiteral("/silencio")));
    // Replaces the 10000 ms from SetUp, and the expected text repeats this very number.
    service.client().setTimeout(700);
    QString message;
    EXPECT_EQ(failureOf([&] { delete service.InsereSMP(1, smp.get()); }, message), SoapError::Kind::Timeout);
    EXPECT_TRUE(message.contains(QLatin1String("did not answer within 700 ms"))) << message.toStdString();
}

TEST(SoapLiteRpc, SharedValuesAndFaultThroughTheProxy) {
    InteropServer server(QStringLiteral("perl"), {lane + QStringLiteral("/rpc-server.pl")});
    ASSERT_TRUE(server.started()) << server.errors().toStdString();
    cep::IVTQCep service;
    service.client().setEndpoint(server.url());
    service.client().setTimeout(10000);
    cep::CepStructArray found =
        service.ConsultaCep(QStringLiteral("h"), QStringLiteral("79002000"), QStringLiteral("i"));
    ASSERT_EQ(found.size(), 2u);
    // Both entries are expected to carry the same values, whether the answer repeats them or
    // shares them.
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i]->cep(), QStringLiteral("79002000"));
        EXPECT_EQ(found[i]->nome_munic(), QStringLiteral("Campo Grande"));
        EXPECT_EQ(found[i]->uf(), QStringLiteral("MS"));
    }
    freeObjects(found);

    QString message;
    EXPECT_EQ(
        failureOf([&] { service.ConsultaCep(QString(), QStringLiteral("00000000"), QString()); }, message),
        SoapError::Kind::Fault);
    EXPECT_TRUE(message.contains(QLatin1String("CEP 00000000 desconhecido"))) << message.toStdString();
}

} // namespace
