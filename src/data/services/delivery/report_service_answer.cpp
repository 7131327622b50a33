#include "data/services/delivery/report_service_answer.h"

#include <QList>
#include <QString>
#include <QStringDecoder>
#include <optional>

#include <nlohmann/json.hpp>

#include "core/errors/format_exception.h"

namespace kavro {

namespace {

// The body as text by the charset its Content-Type names; JSON without one is UTF-8, anything
// else without one ISO-8859-1. Nothing when the charset is unknown or the bytes do not fit it.
std::optional<QString> bodyText(const QByteArray& contentType, const QByteArray& body) {
    const QList<QByteArray> parts = contentType.split(';');
    const QByteArray mediaType = parts.value(0).trimmed().toLower();
    QByteArray charset;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts[i].trimmed();
        if (parameter.toLower().startsWith("charset=")) {
            charset = parameter.mid(8).trimmed();
            if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
                charset = charset.mid(1, charset.size() - 2);
        }
    }
    if (charset.isEmpty()) charset = mediaType == "application/json" ? "UTF-8" : "ISO-8859-1";
    QStringDecoder decoder(charset.constData());
    if (!decoder.isValid()) return std::nullopt;
    QString text = decoder.decode(body);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

// A server's text for the user: its control characters and line breaks become blanks, so no
// screen shows more than a line of it, and a long text is cut.
std::string plainErrorText(const QString& raw) {
    QString text;
    for (const QChar c : raw) text += (c.category() == QChar::Other_Control || c.isSpace()) ? QChar(u' ') : c;
    text = text.simplified();
    if (text.size() > ReportServiceAnswer::maxErrorLength) {
        qsizetype cut = ReportServiceAnswer::maxErrorLength;
        // Never split a surrogate pair.
        if (text.at(cut - 1).isHighSurrogate()) --cut;
        text = text.left(cut) + QStringLiteral("…");
    }
    return text.toStdString();
}

}  // namespace

std::string ReportServiceAnswer::withoutSecret(const std::string& text, const std::string& secret) {
    if (secret.empty()) return text;
    QString blanked = QString::fromStdString(text);
    blanked.replace(QString::fromStdString(secret), QStringLiteral("***"), Qt::CaseInsensitive);
    return blanked.toStdString();
}

void ReportServiceAnswer::check(int status, const QByteArray& contentType, const QByteArray& body,
                                const std::string& secret) {
    nlohmann::json answer = nlohmann::json::object();
    if (const std::optional<QString> text = bodyText(contentType, body)) {
        nlohmann::json parsed = nlohmann::json::parse(text->toStdString(), nullptr, false);
        if (parsed.is_object()) answer = std::move(parsed);
    }
    const auto ok = answer.find("ok");
    if (status < 400 && ok != answer.end() && ok->is_boolean() && ok->get<bool>()) return;

    std::string error;
    if (const auto it = answer.find("error"); it != answer.end() && !it->is_null()) {
        const std::string raw = it->is_string() ? it->get<std::string>() : it->dump();
        error = plainErrorText(QString::fromStdString(withoutSecret(raw, secret)));
    }
    if (error.empty()) error = "Сервер не отправил отчёт (" + std::to_string(status) + ")";
    throw FormatException(error);
}

}  // namespace kavro
