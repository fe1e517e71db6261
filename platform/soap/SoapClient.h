#pragma once

#include "platform/soap/Envelope.h"
#include "platform/soap/HttpExchange.h"
#include "platform/soap/Registries.h"

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <vector>

namespace platform::soap {

// Calls the operations of one registered interface over HTTP or HTTPS. Endpoint, credentials and
// time-out come from the settings file, section [soap.<interface>]: endpoint=, user_name=, password=,
// timeout_ms= (default 30000), max_answer_mb= (default 256: a larger answer is refused, not held), ca_file=
// (PEM certificates of the authorities an https endpoint's certificate must come from, in place of the
// system's; with it set, only https is used). Credentials are sent only when the server asks for them and
// never appear in a message. A 307 or 308 redirect is followed with the same request, within the endpoint's
// scheme, host and port and a few times at most; any other redirect ends the call with the address it names.
// Every failure is a SoapError: the service's fault, an HTTP error, a time-out, the network's own cause (a
// connection closed early, a body the decompressor refused, broken chunking) or an answer that is not a
// well-formed SOAP envelope. Calls block, running a local event loop, and need a QCoreApplication.
class SoapClient {
public:
    explicit SoapClient(const QString& interfaceName); // SoapError (Usage) when not registered
    explicit SoapClient(const InterfaceRegistration& registration);

    void setEndpoint(const QUrl& endpoint) { m_endpoint = endpoint; }
    void setCredentials(const QString& user, const QString& password);
    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
    void setMaxAnswerBytes(qint64 bytes) { m_maxAnswerBytes = bytes; }
    // The authorities an https endpoint's certificate must come from, in place of the system's.
    void setCaFile(const QString& path);
    const QUrl& endpoint() const { return m_endpoint; }
    const InterfaceRegistration& registration() const { return *m_registration; }

    // `args` follows the operation's parameters; `result` receives its result (type and slot of the
    // result's type; ignored when the operation has none).
    void invoke(const QString& operation, const std::vector<Argument>& args, const Argument& result);

private:
    void readSettings();
    HttpOutcome post(const QByteArray& body, const QString& action);

    const InterfaceRegistration* m_registration;
    QUrl m_endpoint;
    QString m_user;
    QString m_password;
    int m_timeoutMs = 30000;
    qint64 m_maxAnswerBytes = qint64(256) << 20;
    QList<QSslCertificate> m_authorities; // empty: the system's
    QString m_caFile;
};

// The namespace of a service that publishes its own, from [soap.<interface>] namespace= ("" when unset:
// such an interface cannot be called until it is set).
QString configuredNamespace(const char* interfaceName);

} // namespace platform::soap
