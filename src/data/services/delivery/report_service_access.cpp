/*
 * Checks the report service's base address and access token before sending, throwing
 * FormatException with a fixed message on any refusal. sendAddress parses the trimmed base in
 * strict mode and appends the send path; checkToken looks only at the token's length and
 * characters.
 */
#include "data/services/delivery/report_service_access.h"

#include <QHostAddress>
#include <algorithm>

#include "core/errors/format_exception.h"
#include "core/text/trim.h"

namespace kavro {

namespace {

const char* const kBadAddress = "Неверный адрес сервера отчётов";

bool isLoopback(const QUrl& url) {
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

}  // namespace

QUrl ReportServiceAccess::sendAddress(const std::string& baseUrl) {
    std::string base = trim(baseUrl);
    const QUrl parsed(QString::fromStdString(base), QUrl::StrictMode);
    const bool secure = parsed.scheme() == QLatin1String("https");
    const bool plainLoopback = parsed.scheme() == QLatin1String("http") && isLoopback(parsed);
    if (!parsed.isValid() || parsed.host().isEmpty() || !(secure || plainLoopback) || !parsed.userInfo().isEmpty() ||
        parsed.hasQuery() || parsed.hasFragment()) {
        throw FormatException(kBadAddress);
    }
    if (base.ends_with('/')) base.pop_back();
    const QUrl address(QString::fromStdString(base + "/reports/send"), QUrl::StrictMode);
    if (!address.isValid()) throw FormatException(kBadAddress);
    return address;
}

void ReportServiceAccess::checkToken(const std::string& token) {
    const bool valid = token.size() == 64 && std::all_of(token.begin(), token.end(), [](char c) {
                           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
                       });
    if (!valid) throw FormatException("Не настроен доступ к серверу отчётов");
}

}  // namespace kavro
