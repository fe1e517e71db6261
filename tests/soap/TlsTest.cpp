/*
 * Makes a small set of certificates with the openssl command, starts local HTTPS servers that
 * present them, and checks which ones a generated SOAP client accepts. The suite builds the
 * certificates once and shares them through a static pointer, while the setup before a test writes
 * the path of the test authority into the global settings. A client must be constructed after that
 * write, because it picks up ca_file as it is built; its endpoint is then pointed at the local
 * server. The refusal tests look at both sides: the client's SoapError, and the server's request
 * count.
 */
#include "FakeSoapServer.h"
#include "TestTypes.h"

#include "platform/soap/SoapError.h"

#include <engine/Settings.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSslKey>
#include <QTemporaryDir>

using namespace platform::soap;
namespace tt = integration::soap::TestTypes;

namespace {

// Test certificates made with openssl for this run: an authority the settings name, a server
// certificate it issued for 127.0.0.1, and the three a client must refuse.
class Certificates {
public:
    // The order matters: the configuration files come first, then the authorities, then the
    // request for the server key, and only then the signatures that use them. The steps live in
    // void helpers because a gtest ASSERT returns from the function it stands in, which a
    // constructor does not allow. A failed ASSERT therefore ends only its helper, and the
    // constructor goes on to the next step.
    Certificates() {
        // Only the "openssl ca" call for the expired certificate reads this file. Its paths are
        // relative, so they resolve only because the process runs inside the temporary directory.
        write("ca.cnf", "[ca]\ndefault_ca = test\n[test]\ndir = .\ndatabase = index.txt\nnew_certs_dir = .\n"
                        "serial = serial\ndefault_md = sha256\npolicy = any\n[any]\ncommonName = supplied\n");
        // The ca command wants an existing database and a first serial number; an empty file is a
        // valid database with nothing issued yet.
        write("index.txt", "");
        write("serial", "01\n");
        write("loopback.ext", "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                              "extendedKeyUsage=serverAuth\n");
        write("otherhost.ext", "subjectAltName=DNS:otherhost.test\nbasicConstraints=CA:FALSE\n"
                               "extendedKeyUsage=serverAuth\n");
        // Both authorities are made the same way, but only ca.pem is ever named in the settings.
        // That leaves other-ca as a well-formed issuer the client has no reason to accept.
        for (const char* ca : {"ca", "other-ca"})
            openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                     QString::fromLatin1(ca) + ".key", "-out", QString::fromLatin1(ca) + ".pem", "-days", "2",
                     "-subj", "/CN=Orvan test " + QString::fromLatin1(ca), "-addext",
                     "basicConstraints=critical,CA:TRUE", "-addext",
                     "keyUsage=critical,keyCertSign,cRLSign"});
        // One key serves the four server certificates, so server() can load server.key whichever
        // certificate it is asked for.
        openssl({"req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out",
                 "server.csr", "-subj", "/CN=127.0.0.1"});
        sign("ca", "loopback.ext", "good.pem");
        // Reuses the server key with another subject, so that this certificate is wrong in its
        // host name alone.
        openssl(
            {"req", "-new", "-key", "server.key", "-out", "otherhost.csr", "-subj", "/CN=otherhost.test"});
        sign("ca", "otherhost.ext", "otherhost.pem", "otherhost.csr");
        // Same request and same extensions as good.pem, signed by the other authority: the issuer
        // is the only difference.
        sign("other-ca", "loopback.ext", "unknown.pem");
        // Uses the ca command because it takes explicit start and end dates, here a validity of
        // one day that is long past. Issuer and host name are right, which leaves expiry as the
        // one reason to refuse it.
        openssl({"ca", "-batch", "-config", "ca.cnf", "-cert", "ca.pem", "-keyfile", "ca.key", "-in",
                 "server.csr", "-out", "expired.pem", "-startdate", "20200101000000Z", "-enddate",
                 "20200102000000Z", "-extfile", "loopback.ext", "-notext"});
    }

    QString path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }

    // Server-side TLS settings for one of the certificates by file name. A file that yields no
    // certificate gives a null one through value(0), not an out-of-range access. The key check is
    // an EXPECT because this function returns a value, where an ASSERT would not compile.
    QSslConfiguration server(const char* certificate) const {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate::fromPath(path(certificate)).value(0));
        QFile key(path("server.key"));
        EXPECT_TRUE(key.open(QIODevice::ReadOnly));
        tls.setPrivateKey(QSslKey(&key, QSsl::Rsa));
        tls.setPeerVerifyMode(QSslSocket::VerifyNone); // clients show no certificate
        return tls;
    }

private:
    // The file is closed when the local QFile goes out of scope, so its text is on disk before the
    // next openssl command reads it.
    void write(const char* name, const QByteArray& text) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    void sign(const char* ca, const char* extensions, const char* out, const char* request = "server.csr") {
        openssl({"x509", "-req", "-in", request, "-CA", QString::fromLatin1(ca) + ".pem", "-CAkey",
                 QString::fromLatin1(ca) + ".key", "-CAcreateserial", "-out", out, "-days", "2", "-extfile",
                 extensions});
    }
    // Waits up to a minute, as RSA key generation can be slow. A missing openssl program also ends
    // here, since waitForFinished() returns false when the process could not start; a non-zero
    // exit shows the command together with its error output.
    void openssl(const QStringList& args) {
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        process.start(QStringLiteral("openssl"), args);
        ASSERT_TRUE(process.waitForFinished(60000)) << "openssl " << args.join(' ').toStdString();
        ASSERT_EQ(process.exitCode(), 0) << "openssl " << args.join(' ').toStdString() << "\n"
                                         << process.readAllStandardError().toStdString();
    }

    // The directory and the files in it are removed with this object, so it has to live as long as
    // a test may read ca.pem.
    QTemporaryDir m_dir;
};

QByteArray ecoAnswer() {
    return "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
           "<EcoResponse xmlns=\"urn:orvan-test:seguro\"><EcoResult>seguro</EcoResult></EcoResponse>"
           "</soap:Body></soap:Envelope>";
}

class Tls : public testing::Test {
protected:
    // Once per suite, not per test, because generating three RSA keys is the slow part.
    static void SetUpTestSuite() { certificates = new Certificates; }
    static void TearDownTestSuite() {
        delete certificates;
        certificates = nullptr;
    }
    // Written again before each test because the settings are one shared instance and the last
    // test points ca_file at a missing file. Without this the results would depend on test order.
    void SetUp() override {
        engine::Settings::instance().set("soap.TesteSeguro", "ca_file",
                                         certificates->path("ca.pem").toStdString());
    }
    static Certificates* certificates;
};
Certificates* Tls::certificates = nullptr;

TEST_F(Tls, ACallGoesThroughTlsToAServerOfTheNamedAuthority) {
    const QSslConfiguration tls = certificates->server("good.pem");
    FakeSoapServer server(&tls);
    server.answer(200, ecoAnswer());
    tt::TesteSeguro seguro; // reads ca_file from [soap.TesteSeguro]
    seguro.client().setEndpoint(server.url());
    EXPECT_EQ(seguro.Eco(QStringLiteral("olá")), QStringLiteral("seguro"));
    // The accented letter must reach the server as the same bytes this source file holds.
    EXPECT_TRUE(server.requestBody().contains("olá"));
}

TEST_F(Tls, UnknownExpiredAndWrongHostCertificatesAreOneClearErrorAndNoRequest) {
    // Each row pairs a certificate having a single defect with a word the client's error must
    // contain, so a refusal for another reason fails the test.
    const struct {
        const char* certificate;
        const char* reason;
    } cases[] = {
        {"unknown.pem", "issuer"},
        {"expired.pem", "expired"},
        {"otherhost.pem", "host name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.certificate);
        // Declared before the server, which receives its address, so it is destroyed after it.
        const QSslConfiguration tls = certificates->server(c.certificate);
        FakeSoapServer server(&tls);
        server.answer(200, ecoAnswer());
        tt::TesteSeguro seguro;
        seguro.client().setEndpoint(server.url());
        try {
            seguro.Eco(QStringLiteral("x"));
            ADD_FAILURE() << "the call went through";
        } catch (const SoapError& error) {
            const QString message = QString::fromUtf8(error.what());
            // Stops at the colon because the port differs from run to run.
            EXPECT_TRUE(
                message.startsWith(QLatin1String("SOAP: refused the TLS certificate of https://127.0.0.1:")))
                << error.what();
            EXPECT_TRUE(message.contains(QLatin1String(c.reason), Qt::CaseInsensitive)) << error.what();
        }
        EXPECT_EQ(server.requests(), 0); // nothing was sent over a connection the client did not trust
    }
}

// The plain server has a good answer ready, so a client that followed the redirect would succeed
// and reach the ADD_FAILURE below. The counts then show that the HTTPS server got the one request
// and the plain server none.
TEST_F(Tls, ARedirectFromHttpsToPlainHttpIsRefused) {
    const QSslConfiguration tls = certificates->server("good.pem");
    FakeSoapServer server(&tls);
    FakeSoapServer plain;
    plain.answer(200, ecoAnswer());
    server.answer(200, ecoAnswer());
    QUrl downgraded = plain.url();
    server.answerOnceFirst(307, "Location: " + downgraded.toEncoded() + "\r\n");
    tt::TesteSeguro seguro;
    seguro.client().setEndpoint(server.url());
    try {
        seguro.Eco(QStringLiteral("x"));
        ADD_FAILURE() << "the call went through";
    } catch (const SoapError& error) {
        EXPECT_EQ(error.kind(), SoapError::Kind::Http);
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QLatin1String("from https to http")))
            << error.what();
    }
    EXPECT_EQ(server.requests(), 1);
    EXPECT_EQ(plain.requests(), 0);
}

TEST_F(Tls, ANamedAuthorityAllowsNoPlainHttpAndAnUnreadableOneIsRefused) {
    FakeSoapServer plain;
    plain.answer(200, ecoAnswer());
    tt::TesteSeguro seguro;
    seguro.client().setEndpoint(plain.url());
    try {
        seguro.Eco(QStringLiteral("x"));
        ADD_FAILURE() << "the call went through";
    } catch (const SoapError& error) {
        EXPECT_EQ(error.kind(), SoapError::Kind::Usage);
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QLatin1String("must be https"))) << error.what();
    }
    EXPECT_EQ(plain.requests(), 0);

    // No file of this name was made, so reading the authority fails. The error is expected from
    // the constructor itself, before an endpoint is set or a call is made.
    engine::Settings::instance().set("soap.TesteSeguro", "ca_file",
                                     certificates->path("none.pem").toStdString());
    try {
        tt::TesteSeguro unreadable;
        ADD_FAILURE() << "an unreadable ca_file was accepted";
    } catch (const SoapError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QLatin1String("cannot be read")))
            << error.what();
    }
}

} // namespace
