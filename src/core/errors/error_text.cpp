/*
 * Turns exceptions into the text shown or sent for an error, and strips that text back to what a
 * screen shows; only FormatException gets its type name in front.
 */
#include "core/errors/error_text.h"

#include <string_view>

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
        // A null pointer skips the rethrow and falls through to the fixed text.
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return errorFullText(e);
    } catch (...) {
    }
    return "Неизвестная ошибка";
}

std::string errorMessageText(const std::string& fullText) {
    // The longer prefix goes first: removing "Exception: " first would leave "Format" in front of
    // a refusal.
    return removeFirst(removeFirst(fullText, "FormatException: "), "Exception: ");
}

}  // namespace kavro
