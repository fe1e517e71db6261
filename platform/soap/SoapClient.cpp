/*
 * Carries a SOAP call from arguments to result: invoke() checks operation and endpoint, writes the
 * request, has post() exchange it over HTTP and passes the answer to the reader. post() follows
 * the few redirects that are allowed and lets answerOf() turn a failed exchange into an error.
 * Settings come from the section named soap. plus the interface name and are read once, at
 * construction. The failures found here are thrown as SoapError, whose kind separates wrong usage,
 * time-out, network and HTTP status.
 */
#include "platform/soap/SoapClient.h"

#include "platform/soap/HttpExchange.h"
#include "platform/soap/SoapError.h"

#include <engine/Settings.h>

#include <QAuthenticator>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QXmlStreamReader>

namespace platform::soap {

namespace {

// Called while the constructor delegates, so an unknown name throws before a client exists. The
// reference stays valid because the registry does not remove its records.
const InterfaceRegistration& registered(const QString& interfaceName) {
    const InterfaceRegistration* registration = InvRegistry().find(interfaceName);
    if (!registration)
        throw SoapError(SoapError::Kind::Usage,
                        QStringLiteral("SOAP: no interface %1 is registered").arg(interfaceName));
    return *registration;
}

// A cheap search for the word anywhere in the body, not a parse. It only decides whether a status
// 500 goes to the reader or is reported as an HTTP error.
bool looksLikeEnvelope(const QByteArray& body) {
    return body.contains("Envelope");
}

// Drops the user name and password that a URL may carry, so that they do not end up in error
// messages.
QString shown(const QUrl& url) {
    return url.toDisplayString(QUrl::RemoveUserInfo);
}

// A redirected call goes on only to the address it was sent to, and only a few times.
constexpr int maxRedirects = 5;

// Other 3xx codes, such as 304, are not followed and end in answerOf() as an HTTP error.
bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Where a redirect may take the call: 307 and 308 repeat the same POST, so they are followed within
// the endpoint's own scheme, host and port; 301, 302 and 303 would turn it into a GET that never
// reaches the service, so they end the call with the address they name.
QUrl redirectTarget(const HttpOutcome& outcome, const QUrl& from, int redirects) {
    const QString status = QStringLiteral("HTTP %1 %2").arg(outcome.status).arg(outcome.reason);
    // Builds the error but leaves the throw to the caller. Each refusal thus starts with the same
    // address and status and adds its own reason.
    const auto refused = [&](const QString& why) {
        return SoapError(SoapError::Kind::Http,
                         QStringLiteral("SOAP: %1 answered %2 %3").arg(shown(from), status, why));
    };
    if (outcome.location.trimmed().isEmpty())
        throw refused(QStringLiteral("without a Location to go to"));
    // A relative Location is resolved against the address that answered: /v2/soap sent from
    // /v1/soap stays on the same host.
    const QUrl to = from.resolved(QUrl::fromEncoded(outcome.location.trimmed()));
    if (outcome.status != 307 && outcome.status != 308)
        throw refused(QStringLiteral("to move the call to %1: a SOAP call is not repeated there as a GET; "
                                     "if the service has moved, set its endpoint to that address")
                          .arg(shown(to)));
    if (to.scheme() != from.scheme())
        throw refused(QStringLiteral("to redirect the call from %1 to %2 (%3): refused")
                          .arg(from.scheme(), to.scheme(), shown(to)));
    if (to.host().compare(from.host(), Qt::CaseInsensitive) != 0)
        throw refused(QStringLiteral("to redirect the call to another host, %1: refused").arg(shown(to)));
    // The schemes are equal by now, so one default port serves both addresses: under https, no
    // port and an explicit 443 compare as equal.
    const int defaultPort = from.scheme() == QLatin1String("https") ? 443 : 80;
    if (to.port(defaultPort) != from.port(defaultPort))
        throw refused(QStringLiteral("to redirect the call to another port, %1: refused").arg(shown(to)));
    // The count is of redirects already followed, starting at 0, so five are followed and the
    // sixth is refused. It is tested last, so a forbidden target is reported as such even then.
    if (redirects >= maxRedirects)
        throw refused(
            QStringLiteral("after %1 redirects already: the call is not redirected again").arg(maxRedirects));
    return to;
}

// A status of 2xx whose transfer failed: the network's cause, never the status.
[[noreturn]] void transferFailed(const HttpOutcome& outcome, const QUrl& at) {
    const QString received = QString::number(outcome.body.size());
    if (outcome.error == QNetworkReply::RemoteHostClosedError) {
        // Content-Length counts the bytes as sent, while the body has been decompressed by Qt, so
        // the two numbers are set side by side only when the answer had no Content-Encoding.
        if (outcome.announcedLength >= 0 && outcome.contentEncoding.isEmpty())
            throw SoapError(SoapError::Kind::Network,
                            QStringLiteral("SOAP: the answer of %1 broke off after %2 of the %3 bytes it "
                                           "announced: the connection was closed")
                                .arg(shown(at), received)
                                .arg(outcome.announcedLength));
        throw SoapError(SoapError::Kind::Network,
                        QStringLiteral("SOAP: the answer of %1 broke off after %2 bytes: the connection "
                                       "was closed")
                            .arg(shown(at), received));
    }
    // A cause that ends in a colon with nothing after it would leave the message looking cut off.
    QString cause = outcome.errorString.trimmed();
    while (cause.endsWith(QLatin1Char(':')))
        cause.chop(1);
    if (!outcome.contentEncoding.isEmpty() && outcome.error == QNetworkReply::UnknownContentError)
        throw SoapError(SoapError::Kind::Network,
                        QStringLiteral("SOAP: the answer of %1 came compressed (%2) and was refused by the "
                                       "decompressor: %3")
                            .arg(shown(at), QString::fromLatin1(outcome.contentEncoding), cause));
    throw SoapError(SoapError::Kind::Network, QStringLiteral("SOAP: the answer of %1 (HTTP %2) failed: %3")
                                                  .arg(shown(at))
                                                  .arg(outcome.status)
                                                  .arg(cause));
}

// The answer's body once the exchange has been judged: every failure of the transport or of the
// service's status is an error that names its cause.
QByteArray answerOf(const HttpOutcome& outcome, const QUrl& at, int timeoutMs) {
    // The time-out has to be tested first: HttpExchange leaves error at NoError in that case, so a
    // partial body with status 200 would otherwise pass for a complete answer.
    if (outcome.timedOut) {
        // Status 0 means that not even the headers came; any other status means that the answer
        // had begun.
        if (outcome.status == 0)
            throw SoapError(
                SoapError::Kind::Timeout,
                QStringLiteral("SOAP: %1 did not answer within %2 ms").arg(shown(at)).arg(timeoutMs));
        throw SoapError(SoapError::Kind::Timeout,
                        QStringLiteral("SOAP: the answer of %1 stopped after %2 bytes and did not end "
                                       "within %3 ms")
                            .arg(shown(at))
                            .arg(outcome.body.size())
                            .arg(timeoutMs));
    }
    // A failed handshake also leaves the status at 0, so this test stands before those below,
    // which would report the service as unreachable and lose the certificate's reasons.
    if (!outcome.certificateErrors.isEmpty() || outcome.error == QNetworkReply::SslHandshakeFailedError)
        throw SoapError(SoapError::Kind::Network,
                        QStringLiteral("SOAP: refused the TLS certificate of %1: %2")
                            .arg(shown(at), outcome.certificateErrors.isEmpty()
                                                ? outcome.errorString
                                                : outcome.certificateErrors.join(QStringLiteral("; "))));
    // A narrower case of the next test, placed before it so that a connection that was made and
    // then dropped is not called unreachable.
    if (outcome.status == 0 && outcome.error == QNetworkReply::RemoteHostClosedError)
        throw SoapError(SoapError::Kind::Network,
                        QStringLiteral("SOAP: %1 closed the connection without answering").arg(shown(at)));
    if (outcome.status == 0)
        throw SoapError(SoapError::Kind::Network,
                        QStringLiteral("SOAP: cannot reach %1: %2").arg(shown(at), outcome.errorString));
    // A SOAP 1.1 service answers a fault with status 500 and the fault in the body: the reader turns
    // it into the service's own message.
    if (outcome.status == 500 && looksLikeEnvelope(outcome.body))
        return outcome.body;
    // Qt sets an error for statuses such as 404 as well. Testing the status first reports what the
    // service answered and leaves transferFailed() with 2xx answers only.
    if (outcome.status < 200 || outcome.status >= 300)
        throw SoapError(SoapError::Kind::Http, QStringLiteral("SOAP: %1 answered HTTP %2 %3")
                                                   .arg(shown(at))
                                                   .arg(outcome.status)
                                                   .arg(outcome.reason));
    if (outcome.error != QNetworkReply::NoError)
        transferFailed(outcome, at);
    // Qt reads a chunk size it cannot parse as the last chunk, so broken chunking shows as a body
    // that ends early.
    if (outcome.chunked && outcome.body.isEmpty())
        throw SoapError(SoapError::Kind::Network,
                        QStringLiteral("SOAP: the chunked answer of %1 carries no body: its chunking is "
                                       "broken")
                            .arg(shown(at)));
    // An empty body that was not chunked gets through here and is left to the reader.
    return outcome.body;
}

// Whether a document stops before its root element is closed (as against one that is wrong).
bool endsEarly(const QByteArray& document) {
    // atEnd() also turns true at the first error, so the loop ends on bad input too. A document
    // cut off after its opening tag gives the premature end; a wrong closing tag gives a different
    // error and so false. An empty document counts as ending early.
    QXmlStreamReader xml(document);
    while (!xml.atEnd())
        xml.readNext();
    return xml.error() == QXmlStreamReader::PrematureEndOfDocumentError;
}

} // namespace

SoapClient::SoapClient(const QString& interfaceName)
    : SoapClient(registered(interfaceName)) {}

// Keeps a pointer, so the registration must outlive the client; one from the registry does. The
// pointer has to be set before readSettings(), which takes the section name from it.
SoapClient::SoapClient(const InterfaceRegistration& registration)
    : m_registration(&registration) {
    readSettings();
}

// A key that is absent leaves its member as it was. A bad value throws, and since this runs in the
// constructor, no client comes into being with it.
void SoapClient::readSettings() {
    const std::string section = std::string("soap.") + m_registration->info->name;
    const engine::Settings& settings = engine::Settings::instance();
    // The address is not checked here but in invoke(), so a client can be constructed without an
    // endpoint.
    if (auto endpoint = settings.value(section, "endpoint"))
        m_endpoint = QUrl(QString::fromStdString(*endpoint));
    if (auto user = settings.value(section, "user_name"))
        m_user = QString::fromStdString(*user);
    if (auto password = settings.value(section, "password"))
        m_password = QString::fromStdString(*password);
    if (auto caFile = settings.value(section, "ca_file"))
        setCaFile(QString::fromStdString(*caFile));
    if (auto timeout = settings.value(section, "timeout_ms")) {
        bool ok = false;
        const int ms = QString::fromStdString(*timeout).toInt(&ok);
        // toInt() clears ok for trailing text and for overflow, so 30s is refused just like 0 or
        // -5.
        if (!ok || ms <= 0)
            throw SoapError(
                SoapError::Kind::Usage,
                QStringLiteral("SOAP: timeout_ms of [%1] must be a positive number of milliseconds")
                    .arg(QString::fromStdString(section)));
        m_timeoutMs = ms;
    }
    if (auto maxAnswer = settings.value(section, "max_answer_mb")) {
        bool ok = false;
        const qint64 megabytes = QString::fromStdString(*maxAnswer).toLongLong(&ok);
        // The shift binds tighter than the comparison, so the upper bound is 1048576 megabytes.
        // That is 2 to the power of 40 bytes, which fits a qint64 after the shift below.
        if (!ok || megabytes <= 0 || megabytes > 1 << 20)
            throw SoapError(SoapError::Kind::Usage,
                            QStringLiteral("SOAP: max_answer_mb of [%1] must be a number of megabytes "
                                           "between 1 and 1048576")
                                .arg(QString::fromStdString(section)));
        // A setting of 64 becomes 64 * 1048576 = 67108864 bytes.
        m_maxAnswerBytes = megabytes << 20;
    }
}

// An empty list must not be stored: HttpExchange takes it to mean Qt's default authorities, and
// the restriction that ca_file asks for would silently be gone. On failure the earlier authorities
// and path remain.
void SoapClient::setCaFile(const QString& path) {
    const QList<QSslCertificate> authorities = QSslCertificate::fromPath(path, QSsl::Pem);
    if (authorities.isEmpty())
        throw SoapError(
            SoapError::Kind::Usage,
            QStringLiteral("SOAP: the ca_file %1 of [soap.%2] cannot be read or holds no PEM certificate")
                .arg(path, QLatin1String(m_registration->info->name)));
    m_authorities = authorities;
    m_caFile = path;
}

// post() reads these when the server asks for them, so a change applies from the next such
// request. An empty user name means that no credentials are offered.
void SoapClient::setCredentials(const QString& user, const QString& password) {
    m_user = user;
    m_password = password;
}

// Usage errors are raised before anything is written or sent, so a wrong operation or endpoint
// causes no network traffic. The call blocks until the answer has been read or has failed.
void SoapClient::invoke(const QString& operation, const std::vector<Argument>& args, const Argument& result) {
    const MethodInfo* method = m_registration->info->method(operation);
    if (!method)
        throw SoapError(SoapError::Kind::Usage,
                        QStringLiteral("SOAP: %1 has no operation %2")
                            .arg(QLatin1String(m_registration->info->name), operation));
    // Tested at each call because a client may exist without an endpoint, and a setting can hold a
    // text that is no http or https URL.
    if (!m_endpoint.isValid() || m_endpoint.isEmpty() ||
        (m_endpoint.scheme() != QLatin1String("http") && m_endpoint.scheme() != QLatin1String("https")))
        throw SoapError(SoapError::Kind::Usage,
                        QStringLiteral("SOAP: no http or https endpoint for %1; set endpoint= in [soap.%1]")
                            .arg(QLatin1String(m_registration->info->name)));
    // Authorities named for a service mean that it is reached through TLS and nothing else.
    if (!m_caFile.isEmpty() && m_endpoint.scheme() != QLatin1String("https"))
        throw SoapError(
            SoapError::Kind::Usage,
            QStringLiteral("SOAP: [soap.%1] names a ca_file, so its endpoint must be https, not %2")
                .arg(QLatin1String(m_registration->info->name),
                     m_endpoint.toDisplayString(QUrl::RemoveUserInfo)));
    // The request is written once, and post() sends the same bytes again if it follows a redirect.
    const QByteArray request = writeRequest(*m_registration, *method, args);
    const HttpOutcome answer = post(request, m_registration->actionFor(operation));
    try {
        readResponse(answer.body, *m_registration, *method, args, result);
    } catch (const SoapError& error) {
        // A malformed answer is blamed on the transfer only if it was chunked and simply stops.
        // endsEarly() parses the body a second time, so it comes last and runs only after the
        // reader has failed.
        if (error.kind() == SoapError::Kind::Malformed && answer.chunked && endsEarly(answer.body))
            throw SoapError(SoapError::Kind::Network,
                            QStringLiteral("SOAP: the chunked answer of %1 ends after %2 bytes, before its "
                                           "document does: its chunking is broken")
                                .arg(shown(m_endpoint))
                                .arg(answer.body.size()));
        // Rethrows the reader's own exception unchanged, with its kind and message.
        throw;
    }
}

// Returns only an answer that answerOf() accepted; other ends of the exchange throw. The network
// manager lives for this one call, so its connections and cached credentials are not carried over
// to the next.
HttpOutcome SoapClient::post(const QByteArray& body, const QString& action) {
    QNetworkAccessManager network;
    bool askedOnce = false;
    QObject::connect(&network, &QNetworkAccessManager::authenticationRequired,
                     [this, &askedOnce](QNetworkReply*, QAuthenticator* authenticator) {
                         // Offer the credentials once; a second request means they were refused.
                         if (askedOnce || m_user.isEmpty())
                             return;
                         // The flag covers the whole call, redirects included. When the handler
                         // returns without filling in the authenticator, Qt gives up and the 401
                         // reaches answerOf() as an HTTP error.
                         askedOnce = true;
                         authenticator->setUser(m_user);
                         authenticator->setPassword(m_password);
                     });
    // An interface registered without an encoding is announced as utf-8.
    const QString encoding =
        m_registration->encoding.isEmpty() ? QStringLiteral("utf-8") : m_registration->encoding;
    const QByteArray contentType = QStringLiteral("text/xml; charset=%1").arg(encoding).toUtf8();
    // The quotes are part of the header's value: the action urn:x#Echo is sent as "urn:x#Echo",
    // and an empty action as a pair of quotes.
    const QByteArray soapAction = '"' + action.toUtf8() + '"';

    // One time-out for the whole call, redirects included.
    const QDeadlineTimer deadline(m_timeoutMs);
    // The exchange keeps references to both arguments, so they must outlive it; the manager is
    // declared earlier in this function and the list belongs to the client.
    HttpExchange exchange(network, m_authorities);
    QUrl target = m_endpoint;
    // The loop has no condition of its own: it ends by return or by a throw, at the latest when
    // redirectTarget() refuses one redirect too many.
    for (int redirects = 0;; ++redirects) {
        HttpOutcome outcome =
            exchange.post(target, body, contentType, soapAction, deadline, m_maxAnswerBytes);
        // Tested before the status, because the body is incomplete and error was left unset, so
        // answerOf() could take it for a good answer.
        if (outcome.tooLarge)
            throw SoapError(SoapError::Kind::Network,
                            QStringLiteral("SOAP: the answer of %1 is larger than the %2 bytes allowed "
                                           "(max_answer_mb= in [soap.%3]): refused")
                                .arg(shown(target))
                                .arg(m_maxAnswerBytes)
                                .arg(QLatin1String(m_registration->info->name)));
        // A redirect whose body timed out goes to answerOf() for its time-out error, since no time
        // is left to follow it.
        if (!isRedirect(outcome.status) || outcome.timedOut) {
            // Only the body is replaced; the other fields stay, and invoke() still needs the
            // chunked flag to explain an answer that breaks off.
            outcome.body = answerOf(outcome, target, m_timeoutMs);
            return outcome;
        }
        // Only the local target moves. m_endpoint is untouched, so the next call starts from the
        // configured address again, and a further redirect is compared with the address that sent
        // it.
        target = redirectTarget(outcome, target, redirects);
    }
}

// Reads the same section as the client of that interface. An empty result means that the key is
// absent or has an empty value.
QString configuredNamespace(const char* interfaceName) {
    const auto value = engine::Settings::instance().value(std::string("soap.") + interfaceName, "namespace");
    return value ? QString::fromStdString(*value) : QString();
}

} // namespace platform::soap
