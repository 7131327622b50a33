#pragma once

#include <QByteArray>
#include <string>

namespace kavro {

// Judges the report service's answer: returns when the status is below 400 and "ok" is the JSON
// value true; otherwise raises the answer's "error" (as plain text on one line, cut to
// maxErrorLength characters) or "Сервер не отправил отчёт (<status>)". The secret (the access
// token) is blanked out of the error before it is cut, so no piece of it is left either.
class ReportServiceAnswer {
public:
    static constexpr qsizetype maxErrorLength = 300;

    static void check(int status, const QByteArray& contentType, const QByteArray& body,
                      const std::string& secret = {});
    // The text with every occurrence of the secret, in any letter case, shown as "***".
    static std::string withoutSecret(const std::string& text, const std::string& secret);
};

}  // namespace kavro
