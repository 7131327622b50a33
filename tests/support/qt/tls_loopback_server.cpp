#include "support/qt/tls_loopback_server.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QStringList>
#include <algorithm>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace kavro::test {

namespace {

void openssl(const std::filesystem::path& folder, const QStringList& arguments) {
    QProcess tool;
    tool.setWorkingDirectory(QString::fromStdString(folder.string()));
    tool.start(QStringLiteral("openssl"), arguments);
    // Throws when openssl cannot run, takes more than 30 seconds or exits with a non-zero code,
    // carrying its error output.
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0) {
        throw std::runtime_error("openssl failed: " + tool.readAllStandardError().toStdString());
    }
}

QByteArray readAll(const std::filesystem::path& file) {
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + file.string());
    return in.readAll();
}

QByteArray reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 404:
            return "Not Found";
        default:
            // Only 200 and 404 get their usual phrases; any other code is sent with the word
            // "Status".
            return "Status";
    }
}

}  // namespace

TlsLoopbackServer::TlsLoopbackServer(const std::filesystem::path& folder) {
    std::ofstream(folder / "server.ext") << "subjectAltName=IP:127.0.0.1\n";
    const QStringList curve = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    // A self-signed authority with an unencrypted P-256 key (-nodes), valid for two days.
    openssl(folder,
            QStringList{"req", "-x509"} + curve +
                QStringList{"-keyout", "ca.key", "-out", "ca.crt", "-days", "2", "-subj", "/CN=Kavro test authority"});
    openssl(folder, QStringList{"req"} + curve +
                        QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"});
    // The authority signs the server's request, adding the extension from server.ext;
    // -CAcreateserial makes the serial file the first signing needs.
    openssl(folder, {"x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-CAcreateserial",
                     "-out", "server.crt", "-days", "2", "-extfile", "server.ext"});
    authority_ = QSslCertificate(readAll(folder / "ca.crt"), QSsl::Pem);

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(readAll(folder / "server.crt"), QSsl::Pem));
    tls.setPrivateKey(QSslKey(readAll(folder / "server.key"), QSsl::Ec, QSsl::Pem));
    // The server asks no certificate of the client.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    server_.setSslConfiguration(tls);
    QObject::connect(&server_, &QSslServer::pendingConnectionAvailable, &server_, [this] { accept(); });
    // Port 0 lets the system choose a free port, which baseUrl and the tests read back.
    if (!server_.listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("cannot listen on 127.0.0.1");
}

TlsLoopbackServer::~TlsLoopbackServer() { server_.close(); }

QString TlsLoopbackServer::baseUrl() const { return QStringLiteral("https://127.0.0.1:%1").arg(server_.serverPort()); }

void TlsLoopbackServer::accept() {
    // Takes every waiting connection, not only the first, since one signal may stand for several.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        // Shared by the handler's copies so bytes from separate readyRead signals add up for this
        // connection.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
            if (headEnd < 0) return;
            const QByteArray requestLine = buffer->left(buffer->indexOf("\r\n"));
            // The second word of the request line, e.g. "/latest.json" from "GET /latest.json
            // HTTP/1.1"; any query string stays part of it.
            const QByteArray path = requestLine.split(' ').value(1);
            // The request body is not waited for, and clearing lets a later request on the same
            // connection start afresh.
            buffer->clear();
            // Counted before the answer is chosen, so silent, stalled and 404 requests show in
            // requestsFor too.
            requests_[path] += 1;
            const Answer answer = answers_.value(path, Answer{404, "text/plain", "no such file"});
            if (answer.silent) return;
            QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " " + reason(answer.status) + "\r\n";
            head += "Content-Type: " + answer.contentType + "\r\n";
            const qint64 length = answer.generate ? answer.generatedSize : answer.body.size();
            // Without Content-Length the client can only tell the end of the body from the server
            // closing the connection.
            if (answer.sendLength) head += "Content-Length: " + QByteArray::number(length) + "\r\n";
            head += "Connection: close\r\n\r\n";
            socket->write(head);
            if (answer.generate) {
                // The offset of the generated body, shared by both signal connections so each pump
                // call continues where the last stopped.
                auto sent = std::make_shared<qint64>(0);
                auto more = [socket, answer, sent] { pump(socket, answer, *sent); };
                QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
                if (auto* tls = qobject_cast<QSslSocket*>(socket)) {
                    // Also listening for encrypted bytes leaving means pump runs again when either
                    // buffer drains, which its final disconnect check waits for.
                    QObject::connect(tls, &QSslSocket::encryptedBytesWritten, socket, more);
                }
                more();
                return;
            }
            if (answer.stallAfter >= 0) {
                // The part of the body up to stallAfter goes out and the connection stays open
                // without more.
                socket->write(answer.body.left(answer.stallAfter));
                return;
            }
            socket->write(answer.body);
            socket->disconnectFromHost();
        });
    }
}

void TlsLoopbackServer::pump(QTcpSocket* socket, const Answer& answer, qint64& sent) {
    // With 256 KiB pieces and at most 1 MiB pending, a 600 KiB body goes as 256, 256 and 88 KiB in
    // one call when the socket starts empty.
    constexpr qint64 piece = 256 * 1024;
    // What waits to be encrypted and what waits, encrypted, for the kernel to take it.
    const auto pending = [socket] {
        auto* tls = qobject_cast<QSslSocket*>(socket);
        return socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0);
    };
    while (sent < answer.generatedSize && pending() < 4 * piece) {
        const qint64 length = std::min(piece, answer.generatedSize - sent);
        socket->write(answer.generate(sent, length));
        sent += length;
    }
    // Hangs up only after the last piece has left both buffers; until then later drain signals
    // bring the call back here.
    if (sent == answer.generatedSize && pending() == 0) socket->disconnectFromHost();
}

}  // namespace kavro::test
