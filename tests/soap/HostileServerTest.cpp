// A server on 127.0.0.1 that answers as no honest one does: redirects, answers cut short, broken
// chunking, compression bombs, entities to fetch, endless fault strings. The call either reads a true
// answer or fails with the real cause; it never reports a success it did not have.
#include "FakeSoapServer.h"
#include "InvoiceCareServices1.h"

#include "platform/soap/SoapError.h"

#include <gtest/gtest.h>

#include <zlib.h>

using namespace platform::soap;

namespace {

// Puts the body in as it stands, without escaping, so callers pass finished markup. No XML
// declaration is written, which lets the entity tests place a DOCTYPE in front.
QByteArray envelope(const QByteArray& body) {
    return "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>" + body +
           "</soap:Body></soap:Envelope>";
}

// The answer a call reads as "entregue". The tests for broken transfers also cut it after 60
// bytes, which is well before the document ends.
const QByteArray goodAnswer = envelope("<r><ObterDadosNFeResult>entregue</ObterDadosNFeResult></r>");

// Each test gets a new server and a new client, so limits, time-outs and queued answers set in one
// test do not reach the next.
class HostileServer : public testing::Test {
protected:
    // The server is already listening here, because its own constructor starts it, so url() has
    // the real port.
    HostileServer() { invoice.client().setEndpoint(server.url()); }

    // The arguments are fixed; "chave" is also the text a redirect test looks for in the request
    // body that was sent on.
    QString call() {
        return invoice.ObterDadosNFe(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("chave"));
    }
    // The error a call ends with; a call that succeeds is a failure of the test.
    SoapError failure() {
        // ADD_FAILURE lets the function go on, which it must, as it has to return a value. Only
        // SoapError is caught; another exception leaves the function and fails the test by itself.
        try {
            const QString result = call();
            ADD_FAILURE() << "the call succeeded with " << result.toStdString();
        } catch (const SoapError& error) {
            return error;
        }
        return SoapError(SoapError::Kind::Usage, QString());
    }

    // Declared before the client, so it is built first and destroyed last.
    FakeSoapServer server;
    integration::soap::InvoiceCareServices1::InvoiceCareServicesSoap invoice;
};

// Ends the line itself, because the server writes extra header lines directly in front of its own
// Content-Length.
QByteArray location(const QByteArray& to) {
    return "Location: " + to + "\r\n";
}

TEST_F(HostileServer, A307Or308IsFollowedWithTheSameRequestWithinTheEndpoint) {
    for (int status : {307, 308}) {
        SCOPED_TRACE(status);
        // A server for each status, so that the list of request lines starts empty both times.
        FakeSoapServer moved;
        invoice.client().setEndpoint(moved.url());
        moved.answer(200, goodAnswer);
        // Goes out before the standing answer set above: the first request gets the redirect, the
        // second one goodAnswer.
        moved.answerOnceFirst(status, location("/soap/novo"));
        EXPECT_EQ(call(), QStringLiteral("entregue"));
        EXPECT_EQ(moved.requestLines(), (QList<QByteArray>{"POST /soap", "POST /soap/novo"}));
        EXPECT_TRUE(moved.requestBody().contains("chave")); // the body went along
    }
}

TEST_F(HostileServer, OtherRedirectsEndTheCallNamingStatusAndTarget) {
    FakeSoapServer elsewhere;
    elsewhere.answer(200, goodAnswer);
    const QByteArray own = server.url().toEncoded();
    const QByteArray otherPort = elsewhere.url().toEncoded();
    // Differs from the endpoint in host and port alike, yet the message has to name the host. In
    // the same way the https target also changes the port, but the scheme is what must be named.
    QByteArray otherHost = otherPort;
    otherHost.replace("127.0.0.1", "localhost");
    const struct {
        int status;
        QByteArray to;
        const char* says;
    } cases[] = {
        {302, "/soap/novo", "HTTP 302 Status to move the call to http://127.0.0.1:"},
        {301, own, "not repeated there as a GET"},
        {303, otherPort, "not repeated there as a GET"},
        {307, otherHost, "to another host, http://localhost:"},
        {308, otherPort, "to another port"},
        {307, "https://127.0.0.1/soap", "from http to https"},
        {307, "", "without a Location"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        SCOPED_TRACE(c.to.toStdString());
        // The rows share one server, so the requests are counted from here and not from zero.
        const int before = server.requests();
        // A good answer stands ready, so a client that wrongly repeated the call at its own server
        // would succeed, and failure() would report it.
        server.answer(200, goodAnswer);
        server.answerOnceFirst(c.status, c.to.isEmpty() ? QByteArray() : location(c.to));
        const SoapError error = failure();
        EXPECT_EQ(error.kind(), SoapError::Kind::Http);
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QLatin1String(c.says))) << error.what();
        EXPECT_EQ(server.requests(), before + 1); // nothing sent again, least of all a GET
    }
    EXPECT_EQ(elsewhere.requests(), 0);
}

// The first request and five followed redirects make six requests. The sixth 307 ends the call, so
// the good answer behind it is never reached.
TEST_F(HostileServer, RedirectsEndAfterAFew) {
    server.answer(200, goodAnswer);
    for (int i = 0; i < 6; ++i)
        server.answerOnceFirst(307, location("/soap"));
    const SoapError error = failure();
    EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QLatin1String("after 5 redirects"))) << error.what();
    EXPECT_EQ(server.requests(), 6);
}

// A gzip stream of `size` bytes of one letter: a few hundred kilobytes that swell a thousandfold.
QByteArray gzipBomb(qint64 size) {
    // Zeroed so that zlib uses its own memory functions.
    z_stream stream{};
    // 15 is the largest window, and adding 16 makes zlib write a gzip header and trailer instead
    // of its own format.
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY), Z_OK);
    // One block of 1 MiB serves as input again and again, so the full size is never held in
    // memory.
    QByteArray block(1 << 20, 'a');
    QByteArray out;
    char buffer[1 << 16];
    // Has no condition of its own, because the round that uses up the input must still run with
    // Z_FINISH. A size of 0 would go straight to that round.
    for (qint64 left = size;;) {
        const qint64 now = std::min<qint64>(left, block.size());
        left -= now;
        stream.next_in = reinterpret_cast<Bytef*>(block.data());
        stream.avail_in = static_cast<uInt>(now);
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        // A full output buffer means that more may be waiting, so deflate runs again until it
        // leaves room. By then the block has been taken in completely.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            out.append(buffer, static_cast<qsizetype>(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
        if (flush == Z_FINISH)
            break;
    }
    deflateEnd(&stream);
    return out;
}

TEST_F(HostileServer, ABrokenTransferIsNamedByItsCauseNeverByTheStatus) {
    // Ends after a header line and not with the blank line, so that each case can add its own
    // headers first.
    const QByteArray ok = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n";
    const QByteArray bomb = gzipBomb(100 << 20);
    // Chunk sizes are hexadecimal: "400" announces 1024 bytes of which 60 come, and "3c" is
    // exactly the 60 bytes that follow, so there only the second size is broken.
    const struct {
        const char* name;
        QByteArray response;
        SoapError::Kind kind;
        const char* says;
    } cases[] = {
        {"cut short", ok + "Content-Length: 1000\r\n\r\n" + goodAnswer.left(60), SoapError::Kind::Network,
         "broke off after 60 of the 1000 bytes it announced: the connection was closed"},
        {"chunk cut short", ok + "Transfer-Encoding: chunked\r\n\r\n400\r\n" + goodAnswer.left(60),
         // Qt may report the close or take the cut for the body's end: either way the cause is named.
         SoapError::Kind::Network, "after 60 bytes"},
        {"gzip bomb",
         ok + "Content-Encoding: gzip\r\nContent-Length: " + QByteArray::number(bomb.size()) + "\r\n\r\n" +
             bomb,
         SoapError::Kind::Network, "came compressed (gzip) and was refused by the decompressor"},
        {"no gzip at all", ok + "Content-Encoding: gzip\r\nContent-Length: 10\r\n\r\n0123456789",
         SoapError::Kind::Network, "refused by the decompressor"},
        {"bad chunk size", ok + "Transfer-Encoding: chunked\r\n\r\nzz\r\n" + goodAnswer + "\r\n0\r\n\r\n",
         SoapError::Kind::Network, "carries no body: its chunking is broken"},
        {"bad chunk size later",
         ok + "Transfer-Encoding: chunked\r\n\r\n3c\r\n" + goodAnswer.left(60) + "\r\nzz\r\n" +
             goodAnswer.mid(60) + "\r\n0\r\n\r\n",
         SoapError::Kind::Network, "ends after 60 bytes, before its document does: its chunking is broken"},
        {"closed without a word", QByteArray(), SoapError::Kind::Network, "closed the connection without"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty raw response would make the server fall back to its ordinary answer, so closing
        // without a word needs its own switch.
        if (c.response.isEmpty())
            server.hangUp();
        else
            server.answerRaw(c.response);
        const SoapError error = failure();
        EXPECT_EQ(error.kind(), c.kind) << error.what();
        const QString message = QString::fromUtf8(error.what());
        EXPECT_TRUE(message.contains(QLatin1String(c.says))) << error.what();
        // Most cases begin with a 200 status line, which says nothing about the failure and must
        // not be given as its cause.
        EXPECT_FALSE(message.contains(QLatin1String("HTTP 200"))) << error.what();
    }

    // Headers, a few bytes, then nothing: the time-out says how far the answer came.
    server.answerRaw(ok + "Content-Length: 1000\r\n\r\n" + goodAnswer.left(20), false);
    // Shortened only after the loop, so the cases above run with the client's usual time-out.
    invoice.client().setTimeout(300);
    const SoapError stalled = failure();
    EXPECT_EQ(stalled.kind(), SoapError::Kind::Timeout);
    EXPECT_TRUE(QString::fromUtf8(stalled.what()).contains(QLatin1String("stopped after 20 bytes")))
        << stalled.what();
}

TEST_F(HostileServer, AnAnswerLargerThanTheLimitIsRefusedNotHeld) {
    server.answer(
        200, envelope("<r><ObterDadosNFeResult>" + QByteArray(3 << 20, 'x') + "</ObterDadosNFeResult></r>"));
    // 1048576 bytes, against an answer of 3145728 letters plus its markup.
    invoice.client().setMaxAnswerBytes(1 << 20);
    const SoapError error = failure();
    EXPECT_EQ(error.kind(), SoapError::Kind::Network);
    EXPECT_TRUE(
        QString::fromUtf8(error.what()).contains(QLatin1String("larger than the 1048576 bytes allowed")))
        << error.what();
    // The server still gives the same answer. With room for 4194304 bytes it is read in full, so
    // the refusal came from the limit and the client can be used again after it.
    invoice.client().setMaxAnswerBytes(4 << 20);
    EXPECT_EQ(call().size(), 3 << 20);
}

TEST_F(HostileServer, EntitiesToFetchAreRefusedByName) {
    const struct {
        QByteArray doctype;
        const char* says;
    } cases[] = {
        {"<!DOCTYPE soap:Envelope [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>",
         "declares the external entity x (file:///etc/passwd)"},
        {"<!DOCTYPE soap:Envelope [<!ENTITY x PUBLIC \"-//x\" \"http://127.0.0.1:1/x\">]>",
         "declares the external entity x"},
        {"<!DOCTYPE soap:Envelope SYSTEM \"http://127.0.0.1:1/soap.dtd\">",
         "refers to the external definitions http://127.0.0.1:1/soap.dtd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.doctype.toStdString());
        // The DOCTYPE has to stand before the root element. Each body also uses the entity x, so a
        // parser that let the declaration pass would have to resolve it.
        server.answer(200, c.doctype + envelope("<r><ObterDadosNFeResult>a&x;b</ObterDadosNFeResult></r>"));
        const SoapError error = failure();
        EXPECT_EQ(error.kind(), SoapError::Kind::Malformed);
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QLatin1String(c.says))) << error.what();
    }
    // What the document declares itself is expanded as before.
    server.answer(200, "<!DOCTYPE soap:Envelope [<!ENTITY x \"-\">]>" +
                           envelope("<r><ObterDadosNFeResult>a&x;b</ObterDadosNFeResult></r>"));
    // The entity's text is given in the document itself, so nothing has to be fetched and a&x;b
    // becomes "a-b".
    EXPECT_EQ(call(), QStringLiteral("a-b"));
}

TEST_F(HostileServer, AnEndlessFaultStringIsShownCutAndKeptWhole) {
    const QByteArray endless(10 << 20, 'x');
    // Sent with status 500, yet the error must be of kind Fault: a fault in the body counts for
    // more than the HTTP status.
    server.answer(500, envelope("<soap:Fault><faultcode>soap:Server</faultcode><faultstring>" + endless +
                                "</faultstring></soap:Fault>"));
    const SoapError error = failure();
    EXPECT_EQ(error.kind(), SoapError::Kind::Fault);
    // The message stays short however long the fault is, and ends with the full count, 10 << 20 =
    // 10485760. The whole text remains available through faultString().
    EXPECT_LT(std::strlen(error.what()), 1000u);
    EXPECT_TRUE(QString::fromUtf8(error.what()).endsWith(QStringLiteral("… (10485760 characters in all)")))
        << std::string(error.what()).substr(0, 100);
    EXPECT_EQ(error.faultString().size(), endless.size());
}

} // namespace
