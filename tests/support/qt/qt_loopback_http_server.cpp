#include "support/qt/qt_loopback_http_server.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <memory>
#include <stdexcept>

namespace kavro::test {

namespace {

// Any status without its own phrase gets the generic "Status", which clients accept because they
// read the number.
QByteArray reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 302:
            return "Found";
        case 400:
            return "Bad Request";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

// A whole request in the buffer: its head parsed and its body as long as Content-Length says.
bool takeRequest(QByteArray& buffer, LoopbackHttpServer::Request& request) {
    // Without the blank line that ends the head, nothing is parsed and the caller waits for more
    // data.
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) return false;
    // Splitting on '\n' and trimming each line also removes the '\r' of each CRLF.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    LoopbackHttpServer::Request parsed;
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    parsed.method = start.value(0);
    parsed.path = start.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0) parsed.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    // When Content-Length is missing, its empty value reads as 0 and the request has no body.
    const qsizetype length = parsed.header("Content-Length").toLongLong();
    // While the body is incomplete the buffer is left untouched, and the whole request is parsed
    // again on the next readyRead.
    if (buffer.size() < headEnd + 4 + length) return false;
    parsed.body = buffer.mid(headEnd + 4, length);
    // Only the consumed bytes are dropped, so a further request sent on the same connection stays
    // at the front of the buffer.
    buffer.remove(0, headEnd + 4 + length);
    request = std::move(parsed);
    return true;
}

}  // namespace

// Header names are compared without regard to case. The first match wins, and an absent header
// gives an empty value.
QByteArray LoopbackHttpServer::Request::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return {};
}

LoopbackHttpServer::LoopbackHttpServer() {
    // Port 0 lets the system choose a free port, and the constructor throws rather than leave a
    // test with no server.
    if (!server_.listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("cannot listen on 127.0.0.1");
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { _accept(); });
}

LoopbackHttpServer::~LoopbackHttpServer() { server_.close(); }

QString LoopbackHttpServer::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

void LoopbackHttpServer::_accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        ++connections_;
        // The buffer is shared with the readyRead handler, so it lives as long as that handler
        // does and collects partial reads.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            // An HTTP method starts with an upper-case letter, so any other first byte marks the
            // client as speaking something else.
            if (!buffer->isEmpty() && !(buffer->at(0) >= 'A' && buffer->at(0) <= 'Z')) {
                // Not HTTP (a TLS hello, say): answer as a plain HTTP server would and hang up.
                socket->write("HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
                socket->disconnectFromHost();
                buffer->clear();
                return;
            }
            Request request;
            if (!takeRequest(*buffer, request)) return;
            requests_.push_back(std::move(request));
            // The answer is copied now, so a change the test makes later does not alter a response
            // already waiting on its timer.
            const Answer answer = answer_;
            // A stalled answer records the request but sends nothing, leaving the client waiting
            // on an open connection.
            if (answer.stall) return;
            // The client may hang up during the delay, and deleteLater then removes the socket, so
            // the timer checks the QPointer before writing.
            QPointer<QTcpSocket> alive(socket);
            QTimer::singleShot(answer.delay, socket, [this, alive, answer] {
                if (!alive) return;
                QByteArray response =
                    "HTTP/1.1 " + QByteArray::number(answer.status) + " " + reasonPhrase(answer.status) + "\r\n";
                if (!answer.contentType.isEmpty()) response += "Content-Type: " + answer.contentType + "\r\n";
                for (const auto& [name, value] : answer.headers) response += name + ": " + value + "\r\n";
                // The declared length covers the body and every chunk to come. For example, a
                // 10-byte body with 3 chunks of 100 bytes declares 310.
                const qint64 length = answer.body.size() + answer.chunks * answer.chunk.size();
                if (answer.declareLength) response += "Content-Length: " + QByteArray::number(length) + "\r\n";
                response += "Connection: close\r\n\r\n" + answer.body;
                alive->write(response);
                if (answer.chunks > 0) {
                    _stream(alive, answer);
                } else {
                    alive->disconnectFromHost();
                }
            });
        });
    }
}

// The remaining count and the sender are shared among the callbacks. This is set up right after
// the head was written, so the head's own bytesWritten signal starts the first chunk.
void LoopbackHttpServer::_stream(QTcpSocket* socket, const Answer& answer) {
    auto left = std::make_shared<qint64>(answer.chunks);
    QPointer<QTcpSocket> alive(socket);
    auto sendNext = std::make_shared<std::function<void()>>();
    *sendNext = [this, alive, answer, left] {
        // The stream ends quietly once the client has gone or the connection has left the
        // connected state.
        if (!alive || alive->state() != QAbstractSocket::ConnectedState) return;
        if (*left == 0) {
            alive->disconnectFromHost();
            return;
        }
        --*left;
        // chunkBytesSent_ adds up what write accepted, which lets a test see how far the stream
        // got before the client stopped reading.
        chunkBytesSent_ += alive->write(answer.chunk);
    };
    // The next chunk once the last one has left, so a client that stops reading stops the stream.
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [alive, answer, sendNext] {
        // The stream waits until the socket's write queue is empty, then sends the next chunk
        // after chunkInterval.
        if (!alive || alive->bytesToWrite() > 0) return;
        QTimer::singleShot(answer.chunkInterval, alive, [sendNext] { (*sendNext)(); });
    });
}

}  // namespace kavro::test
