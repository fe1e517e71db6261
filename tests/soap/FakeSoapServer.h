#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <map>
#include <vector>

#include <memory>

// A SOAP server of the test's own on the loopback address: it records each request (headers and
// body) and answers with what the test set, or stays silent. Given a TLS configuration (its
// certificate and key), it speaks https.
class FakeSoapServer : public QObject {
public:
    explicit FakeSoapServer(const QSslConfiguration* tls = nullptr) {
        if (tls) {
            auto server = std::make_unique<QSslServer>();
            server->setSslConfiguration(*tls);
            m_server = std::move(server);
            m_scheme = QStringLiteral("https");
        } else {
            m_server = std::make_unique<QTcpServer>();
        }
        m_server->listen(QHostAddress::LocalHost, 0);
        connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* socket = m_server->nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
    }

    QUrl url() const {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2/soap").arg(m_scheme).arg(m_server->serverPort()));
    }

    void answer(int status, const QByteArray& body,
                const QByteArray& contentType = "text/xml; charset=utf-8") {
        m_status = status;
        m_raw.clear();
        m_hangUp = false;
        m_body = body;
        m_contentType = contentType;
        m_silent = false;
    }
    // The standing answer as raw bytes, status line and headers included, for answers no honest
    // server gives (a body cut short, broken chunking); with `thenClose` false the connection stays open.
    void answerRaw(const QByteArray& response, bool thenClose = true) {
        m_raw = response;
        m_rawThenClose = thenClose;
        m_silent = false;
        m_hangUp = false;
    }
    void stayQuiet() { m_silent = true; }
    // Reads each request and closes the connection without a word.
    void hangUp() {
        answerRaw(QByteArray());
        m_hangUp = true;
    }
    // The next answer only, before the standing one: a status with extra header lines.
    void answerOnceFirst(int status, const QByteArray& extraHeaders) {
        m_once.push_back({status, extraHeaders});
    }

    QByteArray header(const QByteArray& name) const {
        for (const QByteArray& line : m_headers.split('\n')) {
            const int colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
                return line.mid(colon + 1).trimmed();
        }
        return QByteArray();
    }
    const QByteArray& requestBody() const { return m_requestBody; }
    // "METHOD /path" of every request, in order.
    const QList<QByteArray>& requestLines() const { return m_requestLines; }
    int requests() const { return m_requests; }
    const QList<QByteArray>& authorizations() const { return m_authorizations; }

private:
    void read(QTcpSocket* socket) {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        m_headers = buffer.left(end);
        const int length = header("Content-Length").toInt();
        if (buffer.size() < end + 4 + length)
            return;
        m_requestBody = buffer.mid(end + 4, length);
        buffer.clear();
        ++m_requests;
        const QList<QByteArray> requestLine = m_headers.left(m_headers.indexOf("\r\n")).split(' ');
        m_requestLines << requestLine.value(0) + ' ' + requestLine.value(1);
        if (m_silent)
            return;
        m_authorizations << header("Authorization");
        if (!m_once.empty()) {
            const auto [status, extra] = m_once.front();
            m_once.erase(m_once.begin());
            socket->write("HTTP/1.1 " + QByteArray::number(status) + " Status\r\n" + extra +
                          "Content-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        if (!m_raw.isEmpty() || m_hangUp) {
            socket->write(m_raw);
            if (m_rawThenClose)
                socket->disconnectFromHost();
            return;
        }
        QByteArray response = "HTTP/1.1 " + QByteArray::number(m_status) +
                              " Status\r\nContent-Type: " + m_contentType +
                              "\r\nContent-Length: " + QByteArray::number(m_body.size()) +
                              "\r\nConnection: close\r\n\r\n" + m_body;
        socket->write(response);
        socket->disconnectFromHost();
    }

    std::unique_ptr<QTcpServer> m_server;
    QString m_scheme = QStringLiteral("http");
    std::map<QTcpSocket*, QByteArray> m_buffers;
    QByteArray m_headers;
    QByteArray m_requestBody;
    int m_requests = 0;
    int m_status = 200;
    QByteArray m_body;
    QByteArray m_contentType;
    bool m_silent = false;
    QByteArray m_raw;
    bool m_rawThenClose = true;
    bool m_hangUp = false;
    QList<QByteArray> m_requestLines;
    std::vector<std::pair<int, QByteArray>> m_once;
    QList<QByteArray> m_authorizations;
};
