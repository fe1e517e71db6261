#include "platform/soap/SoapClient.h"

#include "platform/soap/SoapError.h"

#include <engine/Settings.h>

#include <QAuthenticator>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>

#include <memory>

namespace platform::soap {

namespace {

const InterfaceRegistration& registered(const QString& interfaceName) {
    const InterfaceRegistration* registration = InvRegistry().find(interfaceName);
    if (!registration)
        throw SoapError(SoapError::Kind::Usage,
                        QStringLiteral("SOAP: no interface %1 is registered").arg(interfaceName));
    return *registration;
}

bool looksLikeEnvelope(const QByteArray& body) {
    return body.contains("Envelope");
}

} // namespace

SoapClient::SoapClient(const QString& interfaceName)
    : SoapClient(registered(interfaceName)) {}

SoapClient::SoapClient(const InterfaceRegistration& registration)
    : m_registration(&registration) {
    readSettings();
}

void SoapClient::readSettings() {
    const std::string section = std::string("soap.") + m_registration->info->name;
    const engine::Settings& settings = engine::Settings::instance();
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
        if (!ok || ms <= 0)
            throw SoapError(
                SoapError::Kind::Usage,
                QStringLiteral("SOAP: timeout_ms of [%1] must be a positive number of milliseconds")
                    .arg(QString::fromStdString(section)));
        m_timeoutMs = ms;
    }
}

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

void SoapClient::setCredentials(const QString& user, const QString& password) {
    m_user = user;
    m_password = password;
}

void SoapClient::invoke(const QString& operation, const std::vector<Argument>& args, const Argument& result) {
    const MethodInfo* method = m_registration->info->method(operation);
    if (!method)
        throw SoapError(SoapError::Kind::Usage,
                        QStringLiteral("SOAP: %1 has no operation %2")
                            .arg(QLatin1String(m_registration->info->name), operation));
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
    const QByteArray request = writeRequest(*m_registration, *method, args);
    const QByteArray answer = post(request, m_registration->actionFor(operation));
    readResponse(answer, *m_registration, *method, args, result);
}

QByteArray SoapClient::post(const QByteArray& body, const QString& action) {
    QNetworkAccessManager network;
    QNetworkRequest request(m_endpoint);
    const QString encoding =
        m_registration->encoding.isEmpty() ? QStringLiteral("utf-8") : m_registration->encoding;
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("text/xml; charset=%1").arg(encoding));
    request.setRawHeader("SOAPAction", '"' + action.toUtf8() + '"');
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (!m_authorities.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(m_authorities);
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        request.setSslConfiguration(tls);
    }

    bool askedOnce = false;
    QObject::connect(&network, &QNetworkAccessManager::authenticationRequired,
                     [this, &askedOnce](QNetworkReply*, QAuthenticator* authenticator) {
                         // Offer the credentials once; a second request means they were refused.
                         if (askedOnce || m_user.isEmpty())
                             return;
                         askedOnce = true;
                         authenticator->setUser(m_user);
                         authenticator->setPassword(m_password);
                     });

    std::unique_ptr<QNetworkReply> reply(network.post(request, body));
    // Certificate errors are never ignored: the reply fails, and the reasons go into the message.
    QStringList certificateErrors;
    QObject::connect(reply.get(), &QNetworkReply::sslErrors,
                     [&certificateErrors](const QList<QSslError>& errors) {
                         for (const QSslError& error : errors)
                             certificateErrors << error.errorString();
                     });
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(m_timeoutMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (timedOut) {
        reply->abort();
        throw SoapError(SoapError::Kind::Timeout, QStringLiteral("SOAP: %1 did not answer within %2 ms")
                                                      .arg(m_endpoint.toDisplayString(QUrl::RemoveUserInfo))
                                                      .arg(m_timeoutMs));
    }
    const QByteArray answer = reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A SOAP 1.1 service answers a fault with status 500 and the fault in the body: the reader turns
    // it into the service's own message.
    if (status == 500 && looksLikeEnvelope(answer))
        return answer;
    if (reply->error() != QNetworkReply::NoError) {
        if (!certificateErrors.isEmpty() || reply->error() == QNetworkReply::SslHandshakeFailedError)
            throw SoapError(SoapError::Kind::Network,
                            QStringLiteral("SOAP: refused the TLS certificate of %1: %2")
                                .arg(m_endpoint.toDisplayString(QUrl::RemoveUserInfo),
                                     certificateErrors.isEmpty()
                                         ? reply->errorString()
                                         : certificateErrors.join(QStringLiteral("; "))));
        if (status != 0)
            throw SoapError(
                SoapError::Kind::Http,
                QStringLiteral("SOAP: %1 answered HTTP %2 %3")
                    .arg(m_endpoint.toDisplayString(QUrl::RemoveUserInfo))
                    .arg(status)
                    .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()));
        throw SoapError(SoapError::Kind::Network,
                        QStringLiteral("SOAP: cannot reach %1: %2")
                            .arg(m_endpoint.toDisplayString(QUrl::RemoveUserInfo), reply->errorString()));
    }
    return answer;
}

QString configuredNamespace(const char* interfaceName) {
    const auto value = engine::Settings::instance().value(std::string("soap.") + interfaceName, "namespace");
    return value ? QString::fromStdString(*value) : QString();
}

} // namespace platform::soap
