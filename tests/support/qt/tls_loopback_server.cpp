#include "support/qt/tls_loopback_server.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QStringList>
#include <fstream>
#include <stdexcept>

namespace kavro::test {

namespace {

void openssl(const std::filesystem::path& folder, const QStringList& arguments) {
    QProcess tool;
    tool.setWorkingDirectory(QString::fromStdString(folder.string()));
    tool.start(QStringLiteral("openssl"), arguments);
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
            return "Status";
    }
}

}  // namespace

TlsLoopbackServer::TlsLoopbackServer(const std::filesystem::path& folder) {
    std::ofstream(folder / "server.ext") << "subjectAltName=IP:127.0.0.1\n";
    const QStringList curve = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    openssl(folder,
            QStringList{"req", "-x509"} + curve +
                QStringList{"-keyout", "ca.key", "-out", "ca.crt", "-days", "2", "-subj", "/CN=Kavro test authority"});
    openssl(folder, QStringList{"req"} + curve +
                        QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"});
    openssl(folder, {"x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-CAcreateserial",
                     "-out", "server.crt", "-days", "2", "-extfile", "server.ext"});
    authority_ = QSslCertificate(readAll(folder / "ca.crt"), QSsl::Pem);

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(readAll(folder / "server.crt"), QSsl::Pem));
    tls.setPrivateKey(QSslKey(readAll(folder / "server.key"), QSsl::Ec, QSsl::Pem));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    server_.setSslConfiguration(tls);
    QObject::connect(&server_, &QSslServer::pendingConnectionAvailable, &server_, [this] { accept(); });
    if (!server_.listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("cannot listen on 127.0.0.1");
}

TlsLoopbackServer::~TlsLoopbackServer() { server_.close(); }

QString TlsLoopbackServer::baseUrl() const { return QStringLiteral("https://127.0.0.1:%1").arg(server_.serverPort()); }

void TlsLoopbackServer::accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
            if (headEnd < 0) return;
            const QByteArray requestLine = buffer->left(buffer->indexOf("\r\n"));
            const QByteArray path = requestLine.split(' ').value(1);
            buffer->clear();
            requests_[path] += 1;
            const Answer answer = answers_.value(path, Answer{404, "text/plain", "no such file"});
            if (answer.silent) return;
            QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " " + reason(answer.status) + "\r\n";
            head += "Content-Type: " + answer.contentType + "\r\n";
            if (answer.sendLength) head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
            head += "Connection: close\r\n\r\n";
            socket->write(head);
            if (answer.stallAfter >= 0) {
                socket->write(answer.body.left(answer.stallAfter));
                return;
            }
            socket->write(answer.body);
            socket->disconnectFromHost();
        });
    }
}

}  // namespace kavro::test
