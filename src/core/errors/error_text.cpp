#include "core/errors/error_text.h"

#include <string_view>
#include <utility>

#include "core/errors/format_exception.h"

namespace kavro {

namespace {

std::string removeFirst(std::string text, std::string_view part) {
    if (const auto at = text.find(part); at != std::string::npos) text.erase(at, part.size());
    return text;
}

}  // namespace

std::string errorFullText(const std::exception& error) {
    if (dynamic_cast<const FormatException*>(&error) != nullptr) {
        return std::string("FormatException: ") + error.what();
    }
    return error.what();
}

std::string errorFullText(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return errorFullText(e);
    } catch (...) {
    }
    return "Неизвестная ошибка";
}

std::string errorMessageText(const std::string& fullText) {
    return removeFirst(removeFirst(fullText, "FormatException: "), "Exception: ");
}

std::string explainedErrorText(const std::string& fullText) {
    // The engine's own messages for these failures; they come unchanged inside its errors.
    static constexpr std::pair<std::string_view, std::string_view> sentences[] = {
        {"database or disk is full", "Диск заполнен: освободите место и повторите"},
        {"database is locked", "База занята другой операцией, повторите через несколько секунд"},
        {"file is not a database", "Файл не является базой данных Kavro или повреждён"},
        {"database disk image is malformed", "Файл базы данных повреждён: восстановите его из резервной копии"},
        {"malformed database schema", "Файл базы данных повреждён: восстановите его из резервной копии"},
        {"unable to open database file",
         "Не удаётся открыть файл базы данных: проверьте, что папка с ним доступна и диск подключён"},
        {"disk I/O error", "Ошибка чтения или записи диска: проверьте диск и повторите"},
        {"attempt to write a readonly database", "База открыта только для чтения: проверьте права на файл и папку"},
    };
    if (fullText.starts_with("FormatException: ")) return fullText;
    for (const auto& [engineText, sentence] : sentences) {
        if (fullText.find(engineText) != std::string::npos) return std::string(sentence) + "\n" + fullText;
    }
    return fullText;
}

}  // namespace kavro
