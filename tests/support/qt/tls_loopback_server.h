#pragma once

#include <QByteArray>
#include <QMap>
#include <QSslCertificate>
#include <QSslServer>
#include <QString>
#include <filesystem>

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

    QSslServer server_;
    QSslCertificate authority_;
    QMap<QByteArray, Answer> answers_;
    QMap<QByteArray, int> requests_;
};

}  // namespace kavro::test
