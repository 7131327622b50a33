#pragma once

#include <QUrl>
#include <string>

namespace kavro {

// The checks on the report service's address and token, made before anything is sent.
class ReportServiceAccess {
public:
    // The base address with one trailing "/" removed, followed by "/reports/send". The base must
    // be https (plain http only to a loopback address, as tests use), without user name or
    // password, query or fragment; otherwise "Неверный адрес сервера отчётов".
    static QUrl sendAddress(const std::string& baseUrl);
    // The token is 64 lowercase hexadecimal digits; otherwise "Не настроен доступ к серверу
    // отчётов". The refusal never holds the token itself.
    static void checkToken(const std::string& token);
};

}  // namespace kavro
