#pragma once

#include <QByteArray>

namespace kavro {

// Judges the report service's answer: returns when the status is below 400 and "ok" is the JSON
// value true; otherwise raises the answer's "error" (as plain text on one line, cut to
// maxErrorLength characters) or "Сервер не отправил отчёт (<status>)".
class ReportServiceAnswer {
public:
    static constexpr qsizetype maxErrorLength = 300;

    static void check(int status, const QByteArray& contentType, const QByteArray& body);
};

}  // namespace kavro
