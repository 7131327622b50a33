#include "data/db/gram_tokenizer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/db/sqlite_connection.h"
#include "data/db/sqlite_error.h"
#include "support/temp_dir.h"

namespace kavro {
namespace {

class GramTokenizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        db_.exec("CREATE VIRTUAL TABLE docs USING fts5(name, code, tokenize = 'grams')");
        db_.exec(
            "INSERT INTO docs (rowid, name, code) VALUES (1, 'молоко', 'ab-12'), (2, 'кокос', ''), "
            "(3, 'мол', 'око'), (4, 'м', 'x'), (5, 'ёж и ёлка', '')");
    }
    std::vector<std::int64_t> matching(const std::string& query) {
        std::vector<std::int64_t> rows;
        for (const SqlRow& row : db_.query("SELECT rowid FROM docs WHERE docs MATCH ? ORDER BY rowid", {query})) {
            rows.push_back(row["rowid"].integer());
        }
        return rows;
    }

    test::TempDir dir_;
    SqliteConnection db_{dir_.file("g.db")};
};

TEST_F(GramTokenizerTest, AQuotedPhraseFindsExactlyTheColumnsHoldingItsText) {
    struct Case {
        const char* query;
        std::vector<std::int64_t> rows;
    };
    for (const Case& c : std::vector<Case>{
             {"\"м\"", {1, 3, 4}},    // one character, also a column of one
             {"\"ко\"", {1, 2, 3}},   // two, also at a column's end
             {"\"око\"", {1, 2, 3}},  // three, in either column
             {"\"кос\"", {2}},
             {"\"олоко\"", {1}},  // longer: its three-character pieces in a row
             {"\"молоко\"", {1}},
             {"\"моко\"", {}},  // pieces that each occur, but not in a row
             {"\"молоко\" AND \"ab\"", {1}},
             {"\"мол\" AND \"око\"", {1, 3}},
             {"\"ж и ё\"", {5}},  // spaces are characters too
             {"\"b-1\"", {1}},
             {"\"мо\" AND \"x\"", {}},
         }) {
        EXPECT_EQ(matching(c.query), c.rows) << c.query;
    }
    // Text never runs from one column into the next: "мол" + "око" is not "молоко" in row 3.
    EXPECT_EQ(matching("\"молоко\""), std::vector<std::int64_t>{1});
    EXPECT_EQ(matching("\"лок\""), std::vector<std::int64_t>{1});
}

TEST_F(GramTokenizerTest, TheLongestPieceCanBeChosenAndNothingElse) {
    db_.exec("CREATE VIRTUAL TABLE pairs USING fts5(t, tokenize = 'grams 2', detail = none)");
    db_.exec("INSERT INTO pairs (rowid, t) VALUES (1, 'abc'), (2, 'bca')");
    EXPECT_EQ(db_.scalar("SELECT group_concat(rowid) FROM pairs WHERE pairs MATCH '\"ca\"'").text(), "2");
    EXPECT_EQ(db_.scalar("SELECT count(*) FROM pairs WHERE pairs MATCH '\"b\"'").integer(), 2);
    EXPECT_THROW(db_.exec("CREATE VIRTUAL TABLE bad USING fts5(t, tokenize = 'grams 4')"), SqliteError);
}

}  // namespace
}  // namespace kavro
