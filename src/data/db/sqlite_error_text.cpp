#include "data/db/sqlite_error_text.h"

#include <string_view>

#include <sqlite3.h>

#include "core/errors/error_text.h"
#include "data/db/sqlite_error.h"

namespace kavro {

namespace {

// The sentence for an engine failure by its primary result code, or empty.
std::string_view sentenceFor(int primaryCode) {
    switch (primaryCode) {
        case SQLITE_FULL:
            return "Диск заполнен: освободите место и повторите";
        case SQLITE_BUSY:
            return "База занята другой операцией, повторите через несколько секунд";
        case SQLITE_NOTADB:
            return "Файл не является базой данных Kavro или повреждён";
        case SQLITE_CORRUPT:
            return "Файл базы данных повреждён: восстановите его из резервной копии";
        case SQLITE_CANTOPEN:
            return "Не удаётся открыть файл базы данных: проверьте, что папка с ним доступна и диск подключён";
        case SQLITE_IOERR:
            return "Ошибка чтения или записи диска: проверьте диск и повторите";
        case SQLITE_READONLY:
            return "База открыта только для чтения: проверьте права на файл и папку";
        default:
            return {};
    }
}

}  // namespace

std::string explainedErrorText(const std::exception& error) {
    std::string fullText = errorFullText(error);
    if (const auto* engine = dynamic_cast<const SqliteError*>(&error)) {
        if (const std::string_view sentence = sentenceFor(engine->primaryCode()); !sentence.empty()) {
            return std::string(sentence) + "\n" + fullText;
        }
    }
    return fullText;
}

std::string explainedErrorText(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return explainedErrorText(e);
    } catch (...) {
    }
    return errorFullText(error);
}

}  // namespace kavro
