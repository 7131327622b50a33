#include "data/db/unicode_functions.h"

#include <cstdint>
#include <string>
#include <string_view>

#include <sqlite3.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace kavro {

namespace {

// Case-folded code points of UTF-8 text.
std::u32string foldedCodePoints(const char* text, int bytes) {
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(text, bytes));
    s.foldCase(U_FOLD_CASE_DEFAULT);
    std::u32string out;
    out.reserve(static_cast<std::size_t>(s.length()));
    for (int32_t i = 0; i < s.length();) {
        const UChar32 c = s.char32At(i);
        out.push_back(static_cast<char32_t>(c));
        i += U16_LENGTH(c);
    }
    return out;
}

// LIKE matching with "%" (any run) and "_" (one character), iterative with backtracking on
// the last "%", so it stays linear-ish and never recurses on long texts.
bool likeMatch(const std::u32string& p, const std::u32string& t) {
    std::size_t pi = 0, ti = 0, starP = std::u32string::npos, starT = 0;
    while (ti < t.size()) {
        // A "%" of the pattern is always a wildcard, even facing a "%" of the text.
        if (pi < p.size() && p[pi] == U'%') {
            starP = pi++;
            starT = ti;
        } else if (pi < p.size() && (p[pi] == U'_' || p[pi] == t[ti])) {
            ++pi;
            ++ti;
        } else if (starP != std::u32string::npos) {
            pi = starP + 1;
            ti = ++starT;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == U'%') ++pi;
    return pi == p.size();
}

// The code points of UTF-8 text as they stand (ill-formed bytes as U+FFFD, as ICU reads them).
std::u32string plainCodePoints(const char* text, int bytes) {
    std::u32string out;
    out.reserve(static_cast<std::size_t>(bytes));
    for (int32_t i = 0; i < bytes;) {
        UChar32 c = 0;
        U8_NEXT(reinterpret_cast<const uint8_t*>(text), i, bytes, c);
        out.push_back(static_cast<char32_t>(c < 0 ? 0xFFFD : c));
    }
    return out;
}

// LIKE with the pattern case-folded, and the text's code points given by codePointsOf.
void likeFunction(sqlite3_context* ctx, sqlite3_value** argv, std::u32string (*codePointsOf)(const char*, int)) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // A constant pattern is folded once per statement, not once per row.
    const auto* cached = static_cast<const std::u32string*>(sqlite3_get_auxdata(ctx, 0));
    std::u32string fresh;
    if (!cached) {
        const auto* pattern = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        fresh = foldedCodePoints(pattern, sqlite3_value_bytes(argv[0]));
        sqlite3_set_auxdata(ctx, 0, new std::u32string(fresh), [](void* p) { delete static_cast<std::u32string*>(p); });
    }
    const std::u32string& folded = cached ? *cached : fresh;
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const int textBytes = sqlite3_value_bytes(argv[1]);
    sqlite3_result_int(ctx, likeMatch(folded, codePointsOf(text, textBytes)) ? 1 : 0);
}

void ulikeFunction(sqlite3_context* ctx, int, sqlite3_value** argv) { likeFunction(ctx, argv, foldedCodePoints); }

void ulikeFoldedFunction(sqlite3_context* ctx, int, sqlite3_value** argv) { likeFunction(ctx, argv, plainCodePoints); }

void ufoldFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(text, sqlite3_value_bytes(argv[0])));
    s.foldCase(U_FOLD_CASE_DEFAULT);
    std::string out;
    s.toUTF8String(out);
    sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

int unocaseCollation(void*, int aBytes, const void* a, int bBytes, const void* b) {
    icu::UnicodeString x = icu::UnicodeString::fromUTF8(icu::StringPiece(static_cast<const char*>(a), aBytes));
    icu::UnicodeString y = icu::UnicodeString::fromUTF8(icu::StringPiece(static_cast<const char*>(b), bBytes));
    return x.caseCompare(y, U_FOLD_CASE_DEFAULT);
}

int russianCollation(void* collator, int aBytes, const void* a, int bBytes, const void* b) {
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result =
        ucol_strcollUTF8(static_cast<const UCollator*>(collator), static_cast<const char*>(a), aBytes,
                         static_cast<const char*>(b), bBytes, &status);
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

// The collator's sort key of the text: bytes whose plain order is RUNOCASE's order.
void ukeyFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* collator = static_cast<const UCollator*>(sqlite3_user_data(ctx));
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const std::string key =
        sortKeyOf(collator, std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(argv[0]))));
    sqlite3_result_blob(ctx, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

}  // namespace

// ICU's Russian collation at secondary strength: letter case is ignored, "ё" sorts with "е"
// (just after it where the rest of two names is the same) and Cyrillic comes before Latin.
UCollator* openRussianCollator() {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open("ru", &status);
    if (U_FAILURE(status)) return nullptr;
    ucol_setStrength(collator, UCOL_SECONDARY);
    return collator;
}

std::string sortKeyOf(const UCollator* collator, std::string_view text) {
    std::string key;
    appendSortKeyOf(collator, text, key);
    return key;
}

void appendSortKeyOf(const UCollator* collator, std::string_view text, std::string& out) {
    const icu::UnicodeString s =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(s.length()) * 4 + 16);
    for (;;) {
        const std::size_t room = out.size() - at;
        const int32_t needed = ucol_getSortKey(collator, s.getBuffer(), s.length(),
                                               reinterpret_cast<uint8_t*>(out.data() + at), static_cast<int32_t>(room));
        if (needed <= static_cast<int32_t>(room)) {
            // The trailing zero byte is left out: it would only lengthen every key alike.
            out.resize(at + (needed > 0 ? static_cast<std::size_t>(needed - 1) : 0));
            return;
        }
        out.resize(at + static_cast<std::size_t>(needed));
    }
}

void registerUnicodeFunctions(sqlite3* db) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function(db, "ulike", 2, flags, nullptr, ulikeFunction, nullptr, nullptr);
    sqlite3_create_function(db, "ulike_folded", 2, flags, nullptr, ulikeFoldedFunction, nullptr, nullptr);
    sqlite3_create_function(db, "ufold", 1, flags, nullptr, ufoldFunction, nullptr, nullptr);
    sqlite3_create_collation(db, "UNOCASE", SQLITE_UTF8, nullptr, unocaseCollation);
    // Each connection owns its collator; SQLite closes it with the connection.
    if (UCollator* collator = openRussianCollator()) {
        sqlite3_create_collation_v2(db, "RUNOCASE", SQLITE_UTF8, collator, russianCollation,
                                    [](void* c) { ucol_close(static_cast<UCollator*>(c)); });
    }
    if (UCollator* collator = openRussianCollator()) {
        sqlite3_create_function_v2(db, "ukey", 1, flags, collator, ukeyFunction, nullptr, nullptr,
                                   [](void* c) { ucol_close(static_cast<UCollator*>(c)); });
    }
}

}  // namespace kavro
