/*
 * Sends one POST through Qt's asynchronous network classes and makes it look synchronous: the
 * reply's signals fill an HttpOutcome while a local event loop runs, and the loop ends on
 * completion, time-out or an oversized body. Status and headers are then copied out of the reply,
 * which is destroyed on return. A failed transfer does not throw here; the outcome carries it to
 * the caller.
 */
#include "platform/soap/HttpExchange.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace platform::soap {

HttpOutcome HttpExchange::post(const QUrl& url, const QByteArray& body, const QByteArray& contentType,
                               const QByteArray& soapAction, QDeadlineTimer deadline, qint64 maxBodyBytes) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    request.setRawHeader("SOAPAction", soapAction);
    // A redirect is the caller's to judge: Qt would repeat a POST answered 301/302/303 as a GET.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // An empty list leaves Qt's default authorities in force. A non-empty one replaces them for
    // this request instead of adding to them.
    if (!m_authorities.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(m_authorities);
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        request.setSslConfiguration(tls);
    }

    HttpOutcome outcome;
    std::unique_ptr<QNetworkReply> reply(m_network.post(request, body));
    // Certificate errors are never ignored: the reply fails, and the reasons go into the message.
    QObject::connect(reply.get(), &QNetworkReply::sslErrors, [&outcome](const QList<QSslError>& errors) {
        for (const QSslError& error : errors)
            outcome.certificateErrors << error.errorString();
    });
    QEventLoop loop;
    // The body is taken as it comes, so that an answer larger than the limit is stopped, not held.
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        outcome.body += reply->readAll();
        // A limit of zero or less turns this check off; a body of exactly the limit passes.
        if (maxBodyBytes > 0 && outcome.body.size() > maxBodyBytes) {
            outcome.tooLarge = true;
            loop.quit();
        }
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        outcome.timedOut = true;
        loop.quit();
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Calls that share a deadline wait only for what is left of it; with nothing left the timer
    // fires as soon as the loop runs.
    timer.start(std::max<qint64>(deadline.remainingTime(), 0));
    // A quit() sent before exec() has no effect, so entering the loop with a finished reply would
    // wait for the timer.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!outcome.timedOut && !outcome.tooLarge)
        outcome.body += reply->readAll();

    // Without a status line the attribute is an invalid QVariant, and toInt() makes that 0.
    outcome.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    outcome.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    outcome.location = reply->rawHeader("Location");
    outcome.contentEncoding = reply->rawHeader("Content-Encoding").trimmed();
    outcome.chunked = reply->rawHeader("Transfer-Encoding").toLower().contains("chunked");
    bool known = false;
    const qint64 length = reply->rawHeader("Content-Length").trimmed().toLongLong(&known);
    outcome.announcedLength = known ? length : -1;
    // Aborting gives the reply a cancellation error of its own, so error stays NoError here and
    // the two flags alone tell what happened.
    if (outcome.timedOut || outcome.tooLarge) {
        reply->abort();
    } else {
        outcome.error = reply->error();
        outcome.errorString = reply->errorString();
    }
    return outcome;
}

} // namespace platform::soap
