#include "data/db/gram_tokenizer.h"

#include <cstddef>
#include <string>

#include <sqlite3.h>

namespace kavro {

namespace {

// The FTS5 extension interface as SQLite documents it ("Extending FTS5"); the distribution's
// development package ships sqlite3.h without fts5.h.
struct Fts5Tokenizer;
struct fts5_tokenizer {
    int (*xCreate)(void*, const char** azArg, int nArg, Fts5Tokenizer** ppOut);
    void (*xDelete)(Fts5Tokenizer*);
    int (*xTokenize)(Fts5Tokenizer*, void* pCtx, int flags, const char* pText, int nText,
                     int (*xToken)(void* pCtx, int tflags, const char* pToken, int nToken, int iStart, int iEnd));
};
struct fts5_api {
    int iVersion;
    int (*xCreateTokenizer)(fts5_api* pApi, const char* zName, void* pContext, fts5_tokenizer* pTokenizer,
                            void (*xDestroy)(void*));
    int (*xFindTokenizer)(fts5_api* pApi, const char* zName, void** ppContext, fts5_tokenizer* pTokenizer);
    void* xCreateFunction;  // not used here
};
constexpr int kTokenizeDocument = 0x0004;
constexpr int kTokenColocated = 0x0001;
constexpr std::size_t kLongestGram = 3;

// A tokenizer's one setting: the longest substring it yields, 1 to 3 (3 when not given).
struct Settings {
    std::size_t longest = kLongestGram;
};

int create(void*, const char** arguments, int count, Fts5Tokenizer** out) {
    auto* settings = new Settings;
    if (count > 0) {
        const std::string given = arguments[0];
        if (given != "1" && given != "2" && given != "3") {
            delete settings;
            return SQLITE_ERROR;
        }
        settings->longest = static_cast<std::size_t>(given[0] - '0');
    }
    *out = reinterpret_cast<Fts5Tokenizer*>(settings);
    return SQLITE_OK;
}

void destroy(Fts5Tokenizer* tokenizer) { delete reinterpret_cast<Settings*>(tokenizer); }

// The byte offset of the code point after the one at `at` in UTF-8 text, or the text's end.
int nextCodePoint(const char* text, int bytes, int at) {
    ++at;
    while (at < bytes && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    return at;
}

int tokenize(Fts5Tokenizer* tokenizer, void* context, int flags, const char* text, int bytes,
             int (*token)(void*, int, const char*, int, int, int)) {
    if (!text || bytes <= 0) return SQLITE_OK;
    const std::size_t longest = reinterpret_cast<const Settings*>(tokenizer)->longest;
    const auto next = [&](int at) { return nextCodePoint(text, bytes, at); };
    const auto emit = [&](int begin, int end, int tokenFlags) {
        return token(context, tokenFlags, text + begin, end - begin, begin, end);
    };
    if ((flags & kTokenizeDocument) != 0) {
        for (int start = 0; start < bytes; start = next(start)) {
            int end = start;
            for (std::size_t length = 1; length <= longest && end < bytes; ++length) {
                end = next(end);
                if (const int rc = emit(start, end, length == 1 ? 0 : kTokenColocated); rc != SQLITE_OK) return rc;
            }
        }
        return SQLITE_OK;
    }
    // A window of `longest` code points slid along the text; a shorter text is one token.
    int end = 0;
    for (std::size_t length = 0; length < longest && end < bytes; ++length) end = next(end);
    for (int start = 0;; start = next(start), end = next(end)) {
        if (const int rc = emit(start, end, 0); rc != SQLITE_OK) return rc;
        if (end >= bytes) return SQLITE_OK;
    }
}

fts5_api* fts5Of(sqlite3* db) {
    fts5_api* api = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &statement, nullptr) == SQLITE_OK) {
        sqlite3_bind_pointer(statement, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
        sqlite3_step(statement);
    }
    sqlite3_finalize(statement);
    return api;
}

}  // namespace

void registerGramTokenizer(sqlite3* db) {
    fts5_api* api = fts5Of(db);
    if (!api || api->iVersion < 2) return;  // without FTS5 the indexes that need it are not built
    fts5_tokenizer methods{create, destroy, tokenize};
    api->xCreateTokenizer(api, "grams", nullptr, &methods, nullptr);
}

}  // namespace kavro
