/*
 * Runs the orvan-soap command-line tool as a real process against a fake SOAP server living in the
 * test process, and checks its exit code, standard output and standard error. Each test gives the
 * server its answer first, then starts the tool through one helper that keeps the event loop
 * turning until the tool ends. The tests cover a redirect, a successful call whose answer uses
 * href references, and an answer whose reference leads nowhere.
 */
#include "FakeSoapServer.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <QXmlStreamReader>

namespace {

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs orvan-soap against the test's own server; the server answers from this process's event
// loop, so the tool is waited for in a loop rather than blocking.
ToolRun orvanSoap(FakeSoapServer& server, const QStringList& args) {
    // The endpoint goes first and the test's own arguments follow, so each run talks to the server
    // passed in, whatever the test asks for.
    QProcess process;
    QStringList all{QStringLiteral("--endpoint"), server.url().toString()};
    all += args;
    process.start(QStringLiteral(ORVAN_SOAP_TOOL), all);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    // The loop is entered only while the process is starting or running; a finished signal sent
    // before exec() would not end the loop.
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    // Still running here means the 60-second timer ended the loop. The process is killed and
    // waited for before its QProcess goes out of scope.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "orvan-soap did not finish";
    }
    // A crashed or killed tool gives -1, so its leftover exit code cannot pass for an ordinary
    // result.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Both array items refer to the same id, c1. The caller supplies the referenced elements, which
// land beside the response element in the Body, so a test can make the reference resolve or fail.
QByteArray cepAnswer(const QByteArray& values) {
    return "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:enc=\"http://schemas.xmlsoap.org/soap/encoding/\" "
           "xmlns:a=\"urn:ActionWebService\"><soap:Body>"
           "<ns:ConsultaCepResponse xmlns:ns=\"urn:U_VTQ-IVTQCep\">"
           "<return xsi:type=\"enc:Array\" enc:arrayType=\"a:CepStruct[2]\"><item href=\"#c1\"/><item "
           "href=\"#c1\"/>"
           "</return></ns:ConsultaCepResponse>" +
           values + "</soap:Body></soap:Envelope>";
}

const QStringList consultaCep{QStringLiteral("IVTQCep"), QStringLiteral("ConsultaCep"),
                              QStringLiteral("cep=79002000")};

// A call moved elsewhere never reached its service: whatever the new address answers is no result.
TEST(OrvanSoapTool, ARedirectedCallFailsWithTheStatusAndTheTarget) {
    FakeSoapServer server;
    // The full answer waits behind the redirect: a tool that followed it would print a CEP and
    // break the checks below.
    server.answer(200, cepAnswer("<a:CepStruct id=\"c1\"><cep>79002000</cep><uf>MS</uf></a:CepStruct>"));
    server.answerOnceFirst(302, "Location: /outro\r\n");
    const ToolRun run = orvanSoap(server, consultaCep);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(QLatin1String("HTTP 302"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QLatin1String("/outro"))) << run.err.toStdString();
    // One request line in the whole list shows that no second request went to the new address.
    EXPECT_EQ(server.requestLines(), QList<QByteArray>{"POST /soap"});
}

// The answer as a person reads it: each value under its element, in the namespace it was sent in.
TEST(OrvanSoapTool, PrintsReferencedValuesWithTheirNamespaces) {
    FakeSoapServer server;
    server.answer(200, cepAnswer("<a:CepStruct id=\"c1\"><cep>79002000</cep><uf>MS</uf></a:CepStruct>"));
    const ToolRun run = orvanSoap(server, consultaCep);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QXmlStreamReader printed(run.out);
    QStringList ceps;
    while (!printed.atEnd())
        if (printed.readNext() == QXmlStreamReader::StartElement && printed.name() == QLatin1String("cep")) {
            EXPECT_EQ(printed.namespaceUri(), QLatin1String("urn:ActionWebService")) << run.out.toStdString();
            ceps << printed.readElementText();
        }
    EXPECT_FALSE(printed.hasError()) << printed.errorString().toStdString() << "\n" << run.out.toStdString();
    // One CepStruct referenced twice must be printed twice, once for each array item.
    EXPECT_EQ(ceps, (QStringList{"79002000", "79002000"})) << run.out.toStdString();
}

TEST(OrvanSoapTool, AnAnswerItCannotReadEndsInAnErrorNotInEmptyValues) {
    FakeSoapServer server;
    // The only value carries the id outro, so the reference to #c1 has no target.
    server.answer(200, cepAnswer("<a:CepStruct id=\"outro\"><cep>79002000</cep></a:CepStruct>"));
    const ToolRun run = orvanSoap(server, consultaCep);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains(QLatin1String("refers to #c1, which no element of the message carries")))
        << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
}

} // namespace
