#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <chrono>
#include <utility>
#include <vector>

namespace kavro::test {

// A small HTTP/1.1 server on 127.0.0.1 for the web-service tests: it records every request it
// receives and gives each the scripted answer, after a delay or never.
class LoopbackHttpServer {
public:
    struct Answer {
        int status = 200;
        QByteArray contentType = "application/json";
        QByteArray body{};
        QList<std::pair<QByteArray, QByteArray>> headers{};
        std::chrono::milliseconds delay{0};
        bool stall = false;  // read the request, never answer
        // After the body, this many copies of the chunk, each once the previous one has left and
        // the interval has passed, as a large or slow answer arrives.
        QByteArray chunk{};
        qint64 chunks = 0;
        std::chrono::milliseconds chunkInterval{0};
        // Without it the answer has no Content-Length and ends when the server hangs up.
        bool declareLength = true;
    };

    struct Request {
        QByteArray method;
        QByteArray path;
        QList<std::pair<QByteArray, QByteArray>> headers;  // as sent
        QByteArray body{};
        // The value of a header, its name compared without regard to case; empty when absent.
        QByteArray header(const QByteArray& name) const;
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // "http://127.0.0.1:<port>".
    QString baseUrl() const;
    quint16 port() const { return server_.serverPort(); }
    void setAnswer(Answer answer) { answer_ = std::move(answer); }
    const std::vector<Request>& requests() const { return requests_; }
    // Connections accepted, whether or not a whole request arrived on them.
    int connections() const { return connections_; }
    // The bytes of streamed chunks handed to the connections so far.
    qint64 chunkBytesSent() const { return chunkBytesSent_; }

private:
    void _accept();
    void _stream(QTcpSocket* socket, const Answer& answer);

    QTcpServer server_;
    Answer answer_;
    std::vector<Request> requests_;
    int connections_ = 0;
    qint64 chunkBytesSent_ = 0;
};

}  // namespace kavro::test
