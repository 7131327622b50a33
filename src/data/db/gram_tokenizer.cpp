#include "data/db/gram_tokenizer.h"

#include <cstddef>
#include <string>
#include <vector>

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

// Byte offsets of the code points of UTF-8 text, with the end as the last entry.
std::vector<int> codePointStarts(const char* text, int bytes) {
    std::vector<int> starts;
    starts.reserve(static_cast<std::size_t>(bytes) + 1);
    for (int i = 0; i < bytes; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    }
    starts.push_back(bytes);
    return starts;
}

int tokenize(Fts5Tokenizer* tokenizer, void* context, int flags, const char* text, int bytes,
             int (*token)(void*, int, const char*, int, int, int)) {
    if (!text || bytes <= 0) return SQLITE_OK;
    const std::size_t longest = reinterpret_cast<const Settings*>(tokenizer)->longest;
    const std::vector<int> starts = codePointStarts(text, bytes);
    const std::size_t characters = starts.size() - 1;
    const auto emit = [&](std::size_t from, std::size_t length, int tokenFlags) {
        const int begin = starts[from];
        const int end = starts[from + length];
        return token(context, tokenFlags, text + begin, end - begin, begin, end);
    };
    if ((flags & kTokenizeDocument) != 0) {
        for (std::size_t i = 0; i < characters; ++i) {
            for (std::size_t length = 1; length <= longest && i + length <= characters; ++length) {
                if (const int rc = emit(i, length, length == 1 ? 0 : kTokenColocated); rc != SQLITE_OK) return rc;
            }
        }
        return SQLITE_OK;
    }
    if (characters <= longest) return emit(0, characters, 0);
    for (std::size_t i = 0; i + longest <= characters; ++i) {
        if (const int rc = emit(i, longest, 0); rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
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
