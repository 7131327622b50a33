/*
 * Tests the SQL functions and collations registered on a SqliteConnection for text beyond ASCII.
 * ulike is a case-folding LIKE, ufold folds text, ulike_folded matches against text already folded
 * and ukey builds a sort key blob. The UNOCASE and RUNOCASE collations are tested too. Each test
 * opens its own database file in a fresh temporary directory and checks results through scalar
 * queries, mostly on Cyrillic words with mixed case and the letter ё.
 */
#include "data/db/unicode_functions.h"

#include <gtest/gtest.h>

#include "data/db/sqlite_connection.h"
#include "support/temp_dir.h"

namespace kavro {
namespace {

// The cases cover Cyrillic case folding with ё and Ё, both wildcards, an empty pattern and text,
// runs of "%", a fold of "ß" to "ss" ("straße" matches "STRASSE"), and a text one character longer
// than its pattern.
TEST(UnicodeFunctions, LikeFoldsCyrillicCaseAndKeepsWildcards) {
    test::TempDir dir;
    SqliteConnection db(dir.file("u.db"));
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    };
    const Case cases[] = {
        {"%молоко%", "Молоко 3,2%", true},
        {"МОЛ%", "молоко", true},
        {"%ёж%", "ЁЖИК", true},
        {"м_л%", "Мыло", true},
        {"%сыр", "Сыр плавленый", false},
        {"", "", true},
        {"%", "", true},
        {"_", "", false},
        {"%%a%%b", "xaxb", true},
        {"straße", "STRASSE", true},
        {"milk", "Milk", true},
        {"молоко", "молоко!", false},
        // A "%" or "_" in the text is a character like any other; the pattern's stay wildcards.
        {"%ё%", "%-Ё", true},
        {"%5%", "5% жирности", true},
        {"%0%", "100%", true},
        {"_%", "%", true},
        {"%a_", "%a%", true},
        {"%x%", "%%%", false},
    };
    for (const auto& c : cases) {
        // The result is compared with an integer SqlValue, so a NULL or text result fails as
        // surely as a wrong match; the streamed pattern and text name the failing case.
        EXPECT_EQ(db.scalar("SELECT ulike(?, ?)", {c.pattern, c.text}), SqlValue(c.matches ? 1 : 0))
            << c.pattern << " ~ " << c.text;
    }
    // A NULL argument yields NULL rather than 0.
    EXPECT_TRUE(db.scalar("SELECT ulike(NULL, 'a')").isNull());

    // A pattern that changes from row to row is folded for each row, not taken from the first.
    db.exec("CREATE TABLE t (p TEXT, s TEXT)");
    // Were the first row's folded pattern reused, row two would test 'а%' against 'Арбуз' and the
    // result would read "1,1,1" instead of "1,0,1".
    db.exec("INSERT INTO t VALUES ('а%', 'Арбуз'), ('б%', 'Арбуз'), ('%УЗ', 'арбуз')");
    EXPECT_EQ(db.scalar("SELECT group_concat(ulike(p, s), ',') FROM t").text(), "1,0,1");
}

// ufold lowers Cyrillic. UNOCASE orders names ignoring case, so capitalised Банан and Вишня fall
// between арбуз and яблоко; plain UTF-8 byte order would put upper-case Cyrillic before both.
TEST(UnicodeFunctions, CollationAndFoldIgnoreCyrillicCase) {
    test::TempDir dir;
    SqliteConnection db(dir.file("u.db"));
    EXPECT_EQ(db.scalar("SELECT ufold('Молоко')").text(), "молоко");
    db.exec("CREATE TABLE n (name TEXT)");
    db.exec("INSERT INTO n VALUES ('яблоко'), ('Банан'), ('арбуз'), ('Вишня')");
    EXPECT_EQ(
        db.scalar("SELECT group_concat(name, ',') FROM (SELECT name FROM n ORDER BY name COLLATE UNOCASE)").text(),
        "арбуз,Банан,Вишня,яблоко");
}

TEST(UnicodeFunctions, RussianCollationIgnoresCaseAndSortsYoWithYe) {
    test::TempDir dir;
    SqliteConnection db(dir.file("u.db"));
    db.exec("CREATE TABLE n (name TEXT)");
    // Inserted so that neither byte order, nor folded code points, nor a case-sensitive order
    // gives the expected list; equal names keep their rowid order. The Russian order puts the
    // Cyrillic script before Latin.
    for (const char* name : {"Яблоко", "Молоко", "ёлка", "Кефир", "молоко", "Ёжик", "Milk", "Ежевика"}) {
        db.execute("INSERT INTO n (name) VALUES (?)", {name});
    }
    // rowid breaks ties, so the two spellings of "молоко" keep insertion order: Молоко, inserted
    // second, comes before молоко, inserted fifth.
    EXPECT_EQ(db.scalar("SELECT group_concat(name, ',') FROM "
                        "(SELECT name FROM n ORDER BY name COLLATE RUNOCASE, rowid)")
                  .text(),
              "Ежевика,Ёжик,ёлка,Кефир,Молоко,молоко,Яблоко,Milk");
    EXPECT_EQ(db.scalar("SELECT 'Молоко' = 'мОЛОКО' COLLATE RUNOCASE").integer(), 1);
    // Ё sorts next to Е but is not equal to it under this collation.
    EXPECT_EQ(db.scalar("SELECT 'ёж' = 'еж' COLLATE RUNOCASE").integer(), 0);
}

TEST(UnicodeFunctions, SortKeysOrderAsTheRussianCollationDoes) {
    test::TempDir dir;
    SqliteConnection db(dir.file("u.db"));
    db.exec("CREATE TABLE n (id INTEGER PRIMARY KEY, name TEXT)");
    for (const char* name : {"Яблоко", "Молоко", "Кефир", "молоко", "Ёжик", "Milk", "Ежевика", "ель", "Ёлка", "10 шт",
                             "«Весна»", "", "Мол", "МОЛОКО", "milk", "Éclair", "eclair", "Ж"}) {
        db.execute("INSERT INTO n (name) VALUES (?)", {name});
    }
    const auto order = [&](const std::string& by) {
        // Appending id breaks ties the same way in both orders, so only the order of the keys
        // themselves is compared.
        return db.scalar("SELECT group_concat(id) FROM (SELECT id FROM n ORDER BY " + by + ", id)").text();
    };
    EXPECT_EQ(order("ukey(name)"), order("name COLLATE RUNOCASE"));
    EXPECT_EQ(db.scalar("SELECT typeof(ukey('Молоко'))").text(), "blob");
    EXPECT_EQ(db.scalar("SELECT ukey('Молоко') = ukey('МОЛОКО')").integer(), 1);  // case is ignored
    EXPECT_TRUE(db.scalar("SELECT ukey(NULL)").isNull());
}

TEST(UnicodeFunctions, FoldedLikeOfAFoldedTextIsLikeOfTheText) {
    test::TempDir dir;
    SqliteConnection db(dir.file("u.db"));
    for (const char* pattern : {"%МОЛ%", "%ёж%", "м_л%", "%STRASSE%", "%5%", "_", "%"}) {
        for (const char* text : {"Молоко 3,2%", "ЁЖИК", "Мыло", "Straße", "5% жирности", ""}) {
            // Folding the text first with ufold and matching with ulike_folded must give the same
            // result as ulike on the raw text, for every listed pair, including "%STRASSE%"
            // against "Straße" and the empty text.
            EXPECT_EQ(db.scalar("SELECT ulike_folded(?1, ufold(?2))", {pattern, text}),
                      db.scalar("SELECT ulike(?1, ?2)", {pattern, text}))
                << pattern << " ~ " << text;
        }
    }
}

}  // namespace
}  // namespace kavro
