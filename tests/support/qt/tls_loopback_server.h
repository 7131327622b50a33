#pragma once

#include <QByteArray>
#include <QMap>
#include <QSslCertificate>
#include <QSslServer>
#include <QString>
#include <filesystem>
#include <functional>

namespace kavro::test {

// An HTTPS server on 127.0.0.1 for the update tests, with a certificate of a test authority made
// for this process only: each path gets its scripted answer.
class TlsLoopbackServer {
public:
    struct Answer {
        int status = 200;
        QByteArray contentType = "application/json";
        QByteArray body{};
        bool sendLength = true;
        // Bytes of the body sent before the server falls silent; -1 sends it all.
        qint64 stallAfter = -1;
        // Read the request, never answer.
        bool silent = false;
        // When set, the body is `generatedSize` bytes made piece by piece as the client takes them,
        // so a test can serve a package far larger than what the server keeps in memory.
        std::function<QByteArray(qint64 offset, qint64 length)> generate{};
        qint64 generatedSize = 0;
    };

    // Makes the test authority and the server's certificate in `folder` (with the openssl tool).
    explicit TlsLoopbackServer(const std::filesystem::path& folder);
    ~TlsLoopbackServer();

    // The authority that signed the server's certificate, to be trusted by the client alone.
    const QSslCertificate& authority() const { return authority_; }
    // "https://127.0.0.1:<port>".
    QString baseUrl() const;
    void answer(const QByteArray& path, Answer answer) { answers_[path] = std::move(answer); }
    int requestsFor(const QByteArray& path) const { return requests_.value(path); }

private:
    void accept();
    // Writes the next pieces of a generated body while the socket has little left to send.
    static void pump(QTcpSocket* socket, const Answer& answer, qint64& sent);

    QSslServer server_;
    QSslCertificate authority_;
    QMap<QByteArray, Answer> answers_;
    QMap<QByteArray, int> requests_;
};

}  // namespace kavro::test
