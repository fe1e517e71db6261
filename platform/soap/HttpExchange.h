#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QUrl>

class QNetworkAccessManager;

namespace platform::soap {

// What one HTTP POST came to, as the transport saw it: no redirect is followed and nothing is judged,
// so that the caller can tell a service's answer from the network's failure and name the cause.
struct HttpOutcome {
    bool timedOut = false;
    int status = 0; // 0: no status line arrived
    QString reason;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorString;
    QStringList certificateErrors;
    QByteArray location;         // Location: as written, for a redirect
    QByteArray contentEncoding;  // Content-Encoding:, when the body came compressed
    bool chunked = false;        // Transfer-Encoding: chunked
    qint64 announcedLength = -1; // Content-Length:, -1 when absent
    bool tooLarge = false;       // the body outgrew the limit and the transfer was stopped
};

// Sends one POST and waits for its end, the time-out or the size limit, whichever comes first. Calls
// block, running a local event loop.
class HttpExchange {
public:
    HttpExchange(QNetworkAccessManager& network, const QList<QSslCertificate>& authorities)
        : m_network(network)
        , m_authorities(authorities) {}

    HttpOutcome post(const QUrl& url, const QByteArray& body, const QByteArray& contentType,
                     const QByteArray& soapAction, QDeadlineTimer deadline, qint64 maxBodyBytes);

private:
    QNetworkAccessManager& m_network;
    const QList<QSslCertificate>& m_authorities;
};

} // namespace platform::soap
