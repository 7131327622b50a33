/*
 * Checks that the product listing, searched and paged, gives the same names in the same order,
 * with the same total, as a plain query on the products table. Each test builds a catalogue,
 * usually opens the search index with openIndex, then changes the data and compares every page
 * with listingOf. The changes come through the repository, another connection or another program,
 * and include a restore, damaged index files and a blocked cache folder. ProductListingTest shares
 * one fixture database, while ShopFolder gives each case a data folder of its own that is opened
 * and closed like the program. RandomCatalogue uses fixed seeds, so every run draws the same names
 * and searches.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include "core/errors/format_exception.h"
#include "core/text/trim.h"
#include "data/db/sqlite_connection.h"
#include "data/db/sqlite_error.h"
#include "data/repositories/backups/backups_repository.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/products/product_search_index.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/stock_repository_fixture.h"
#include "data/services/database/database_service.h"
#include "support/temp_dir.h"

namespace kavro {
namespace {

namespace fs = std::filesystem;

// The listing as the products table itself gives it, every row folded and sorted: what the
// search index must reproduce page by page.
std::vector<std::string> listingOf(SqliteConnection& db, bool archived, const std::string& text) {
    // ?1 picks archived or live rows and ?2 is the trimmed text: an empty text lists every row,
    // otherwise the text goes unescaped into a '%…%' pattern that is matched against the name,
    // barcode or SKU. COALESCE lets a NULL code match as an empty string, and sorting on id after
    // the collation makes the order total when two names tie, such as "Сыр" and "сыр".
    std::vector<std::string> names;
    for (const SqlRow& row :
         db.query("SELECT name FROM products WHERE archived = ?1 AND (?2 = '' OR ulike('%' || ?2 || '%', name) OR "
                  "ulike('%' || ?2 || '%', COALESCE(barcode, '')) OR ulike('%' || ?2 || '%', COALESCE(sku, ''))) "
                  "ORDER BY name COLLATE RUNOCASE, id",
                  {archived ? 1 : 0, trim(text)})) {
        names.push_back(row["name"].text());
    }
    return names;
}

// Every page of the listing, pageSize at a time, must follow on from the one before and carry
// the listing's total; together they are the listing.
void expectPagesMatchTheTable(ProductsRepository& products, SqliteConnection& db, bool archived,
                              const std::string& text, std::int64_t pageSize) {
    // The reference listing is read once, before any page is fetched, so every page is compared
    // against the same snapshot of the table.
    const std::vector<std::string> expected = listingOf(db, archived, text);
    std::vector<std::string> paged;
    // Walks the offsets by pageSize until a page comes back short, so pageSize must be above zero.
    // With 7 rows and pages of 3, the offsets 0, 3 and 6 give 3, 3 and 1 names. With 6 rows, a
    // third, empty page at offset 6 is still fetched, and its total is checked too.
    for (std::int64_t offset = 0;; offset += pageSize) {
        const ProductPage page = products.listProductsPage(archived, text, offset, pageSize);
        EXPECT_EQ(page.total, static_cast<std::int64_t>(expected.size()))
            << "«" << text << "» archived " << archived << " offset " << offset;
        for (const Product& product : page.products) paged.push_back(product.name());
        // Stopping only on a short page means a listing that is a whole number of pages long is
        // still ended by one empty page.
        if (static_cast<std::int64_t>(page.products.size()) < pageSize) break;
    }
    // Comparing the joined pages with the whole listing catches names that are skipped or repeated
    // between two pages, which the totals alone would miss.
    EXPECT_EQ(paged, expected) << "«" << text << "» archived " << archived;
}

bool isIndexOpen(SqliteConnection& db) {
    return db.scalar("SELECT COUNT(*) FROM pragma_database_list WHERE name = 'product_search'").integer() == 1;
}

// Keeps only the names, in their order, so listings can be compared with the vectors that
// listingOf returns.
std::vector<std::string> namesOf(const std::vector<Product>& products) {
    std::vector<std::string> names;
    for (const Product& p : products) names.push_back(p.name());
    return names;
}

// Rows are added by SQL straight into the fixture's database, outside the repository, so the index
// has to find the changes itself.
class ProductListingTest : public test::StockRepositoryFixture {
protected:
    ProductsRepository& products() { return repo().products(); }

    std::int64_t add(const std::string& name, const std::string& barcode = "", const std::string& sku = "",
                     int archived = 0) {
        // An empty barcode or SKU is stored as NULL rather than '', which is why listingOf wraps
        // both in COALESCE.
        db().execute("INSERT INTO products (name, barcode, sku, archived) VALUES (?, ?, ?, ?)",
                     {name, barcode.empty() ? SqlValue() : SqlValue(barcode), sku.empty() ? SqlValue() : SqlValue(sku),
                      archived});
        return db().lastInsertRowid();
    }

    // The pages of the listing, and the listing read whole, are the table's.
    void expectPagesMatchTheTable(bool archived, const std::string& text, std::int64_t pageSize = 3) {
        // The paged listing and listProducts, which reads the listing whole, are each held to the
        // table.
        kavro::expectPagesMatchTheTable(products(), db(), archived, text, pageSize);
        EXPECT_EQ(namesOf(products().listProducts(archived, text)), listingOf(db(), archived, text))
            << "«" << text << "»";
    }

    // Has the index built and opened, so that what follows goes through it.
    void openIndex() {
        // Asking for a one-row page is enough to have the build started; waitForSearchIndex then
        // blocks until it ends, and the assert stops the test if the index did not open.
        products().listProductsPage(false, "", 0, 1);
        products().waitForSearchIndex();
        ASSERT_TRUE(indexOpen());
    }
    bool indexOpen() { return isIndexOpen(db()); }

    // The cache folder sits inside the database service's directory, and the index file lives in
    // it.
    fs::path cacheFolder() { return fs::path(databaseService().directory()) / "cache"; }
    fs::path indexFile() { return cacheFolder() / "product-search.db"; }
};

TEST_F(ProductListingTest, PagesFollowTheListingOrderAndCountTheWholeListing) {
    // The names mix cases, Ё and Е, Latin letters, digits, the wildcard characters % and _, and a
    // guillemet, so case folding, wildcards and collation order are all tested.
    for (const char* name : {"Молоко 3,2%", "молоко топлёное", "МОЛОЧНЫЙ коктейль", "Ёжик мармелад", "Ежевика", "Кефир",
                             "Milk", "milk shake", "Хлеб 100_г", "Хлеб 1000г", "Сыр", "сыр", "Сырок", "Яблоко",
                             "Абрикос", "10 шт свечи", "«Весна» чай"}) {
        add(name);
    }
    // The only archived product, so the archived listings below have exactly one candidate.
    add("Молоко архивное", "", "", 1);
    // Only this product's barcode and SKU contain "4567" and "mlk", so those searches can succeed
    // only through the codes.
    add("Штрихкод", "4601234567890", "MLK-77");

    // From the table while the index is built, then through it.
    for (const bool indexed : {false, true}) {
        SCOPED_TRACE(indexed ? "through the index" : "while it is built");
        if (indexed) openIndex();
        for (const char* text :
             {"",     "мол",  "МОЛОКО", "м",   "%", "_",  "__",  "хлеб%г", "100_г", "ё",      "Е",
              "milk", "MILK", "4567",   "mlk", "«", "ъъ", "о%о", "_о_",    "олок",  "локо 3", "ко%ко"}) {
            expectPagesMatchTheTable(false, text);
        }
        expectPagesMatchTheTable(true, "");
        expectPagesMatchTheTable(true, "МОЛ");
    }

    // The cases the table stands for, spelled out.
    EXPECT_EQ(namesOf(products().listProductsPage(false, "МОЛОКО", 0, 10).products),
              (std::vector<std::string>{"Молоко 3,2%", "молоко топлёное"}));
    // With no text the first three names come in collation order, with the guillemet and the
    // digits before the letters.
    EXPECT_EQ(namesOf(products().listProductsPage(false, "", 0, 3).products),
              (std::vector<std::string>{"«Весна» чай", "10 шт свечи", "Абрикос"}));
    // Ё is not Е when searching, though the two sort together.
    const ProductPage yo = products().listProductsPage(false, "Ё", 0, 1);
    EXPECT_EQ(namesOf(yo.products), (std::vector<std::string>{"Ёжик мармелад"}));
    EXPECT_EQ(yo.total, 2);  // and молоко топлёное
    // An offset past the end gives no products, but the total still counts Сыр, сыр and Сырок.
    const ProductPage beyond = products().listProductsPage(false, "сыр", 10, 5);
    EXPECT_TRUE(beyond.products.empty());
    EXPECT_EQ(beyond.total, 3);
    // A page size of zero still reports the total.
    EXPECT_EQ(products().listProductsPage(false, "сыр", 0, 0).total, 3);
    // A negative offset or page size is rejected with std::invalid_argument, not clamped.
    EXPECT_THROW(products().listProductsPage(false, "", -1, 5), std::invalid_argument);
    EXPECT_THROW(products().listProductsPage(false, "", 0, -5), std::invalid_argument);
}

// Names, barcodes and SKUs drawn from a few syllables so that searches hit many of them, in
// mixed case, with Ё and Latin letters.
class RandomCatalogue {
public:
    // A seeded std::mt19937 makes each catalogue the same on every run: seed 7 and seed 11 each
    // give their own fixed sequence.
    explicit RandomCatalogue(unsigned seed) : rng_(seed) {}

    std::string name() {
        static const std::vector<std::string> syllables = {"мо", "ло", "ко", "Ка", "ёж", "Ё", "ик", "СЫР", "ок",
                                                           "ми", "lk", "Mi", " ",  "-",  "_", "%",  "е"};
        std::string out;
        // One to six syllables are joined, so names range from a single character to a dozen
        // letters.
        const int parts = std::uniform_int_distribution<int>(1, 6)(rng_);
        for (int i = 0; i < parts; ++i) out += pick(syllables);
        // A name of a lone space or hyphen is replaced by "ок", so no name is only a space or a
        // hyphen, though a lone "_" or "%" can still be one.
        return out == " " || out == "-" ? "ок" : out;
    }
    // Half the codes are empty, which add() stores as NULL; the rest are numbers from 0 to 99999.
    std::string code() { return chance(0.5) ? "" : std::to_string(std::uniform_int_distribution<int>(0, 99999)(rng_)); }
    // A piece of a name, sometimes with its case changed or a wildcard in it.
    std::string search(const std::string& from) {
        static const std::vector<std::string> extras = {"", "", "", "%", "_", "МО", "ё", "9"};
        // The start may equal the length, and the piece may be up to six bytes long, so the piece
        // can be empty; substr clamps a length that runs past the end.
        const std::size_t start = std::uniform_int_distribution<std::size_t>(0, from.size())(rng_);
        // substr counts bytes, so a piece can split a two-byte Cyrillic letter. The loops below
        // drop leading continuation bytes (10xxxxxx) and a trailing lead byte (11xxxxxx). For
        // example, from "мо" starting at byte 1, the orphaned second byte of "м" is dropped and
        // "о" is kept.
        std::string piece = from.substr(start, std::uniform_int_distribution<std::size_t>(0, 6)(rng_));
        while (!piece.empty() && (static_cast<unsigned char>(piece[0]) & 0xC0) == 0x80) piece.erase(0, 1);
        while (!piece.empty() && (static_cast<unsigned char>(piece.back()) & 0xC0) == 0xC0) piece.pop_back();
        // Three of the eight extras are empty, so most searches are a plain substring and the
        // others add a wildcard, a capitalised syllable, Ё or a digit.
        return piece + pick(extras);
    }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }
    template <typename T>
    const T& pick(const std::vector<T>& items) {
        // items must not be empty: for an empty vector, size() - 1 wraps around to the largest
        // size_t.
        return items[std::uniform_int_distribution<std::size_t>(0, items.size() - 1)(rng_)];
    }

private:
    std::mt19937 rng_;
};

TEST_F(ProductListingTest, ARandomCatalogueListsAsTheTableDoesThroughEveryKindOfChange) {
    RandomCatalogue random(7);
    std::vector<std::int64_t> ids;
    // 300 products, about one in ten archived; the bool from chance goes in as the 0 or 1 of the
    // archived column.
    for (int i = 0; i < 300; ++i) ids.push_back(add(random.name(), random.code(), random.code(), random.chance(0.1)));
    openIndex();
    // Each check runs twelve random searches in pages of 7, one in five of them on archived
    // products, and then the whole live listing in pages of 40.
    const auto check = [&](const char* after) {
        SCOPED_TRACE(after);
        for (int i = 0; i < 12; ++i) {
            const std::string text = random.search(random.name());
            expectPagesMatchTheTable(random.chance(0.2), text, 7);
        }
        expectPagesMatchTheTable(false, "", 40);
    };
    check("the first build");

    // Four rounds of forty changes cycle through rename, archive toggle, new codes, deletion and
    // insertion by i % 5. An id that is already deleted can be picked again; its UPDATE or DELETE
    // then matches no row.
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 40; ++i) {
            const std::int64_t id = random.pick(ids);
            switch (i % 5) {
                case 0:
                    db().execute("UPDATE products SET name = ? WHERE id = ?", {random.name(), id});
                    break;
                case 1:
                    // 1 - archived flips the flag either way in one statement.
                    db().execute("UPDATE products SET archived = 1 - archived WHERE id = ?", {id});
                    break;
                case 2:
                    // Here an empty code is bound as it is, not turned into NULL as add() does, so
                    // the table ends up with both '' and NULL codes.
                    db().execute("UPDATE products SET barcode = ?, sku = ? WHERE id = ?",
                                 {random.code(), random.code(), id});
                    break;
                case 3:
                    db().execute("DELETE FROM products WHERE id = ?", {id});
                    break;
                default:
                    // New ids join the pool, so later rounds also change products that were
                    // inserted after the build.
                    ids.push_back(add(random.name(), random.code(), random.code()));
            }
        }
        check("changes through the repository's connection");
    }

    // Changes made through another connection with their audit rows, as the program makes them.
    {
        // A second connection to the same file. The block closes it before the next check, which
        // then has to reflect writes this repository did not make.
        SqliteConnection other(db().path());
        for (int i = 0; i < 20; ++i) {
            const std::int64_t id = random.pick(ids);
            other.execute("UPDATE products SET name = ? WHERE id = ?", {random.name(), id});
            other.execute("INSERT INTO audit_log (action, entity, entity_id) VALUES ('product.changed', 'product', ?)",
                          {id});
        }
        // The first id may already have been deleted in the rounds above; the delete and its audit
        // row are written either way.
        other.execute("DELETE FROM products WHERE id = ?", {ids.front()});
        other.execute("INSERT INTO audit_log (action, entity, entity_id) VALUES ('product.deleted', 'product', ?)",
                      {ids.front()});
    }
    check("changes audited by another connection");
    // None of these changes made the index close, even those from the other connection.
    EXPECT_TRUE(indexOpen());
}

TEST_F(ProductListingTest, ManyNamesBetweenTheSameNeighboursKeepTheirOrder) {
    // "А" and "Я" are the neighbours that every "Б…" name below falls between.
    add("А");
    add("Я");
    openIndex();
    // Each new name sorts just after "А" and before the one added before it, so every one halves
    // the same gap until the neighbours have to be spread out again, several times over.
    for (int i = 299; i >= 0; --i) {
        // Zero-padding to three digits keeps the text order equal to the number order, for example
        // "Б007" before "Б010".
        const std::string suffix = (i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i);
        add("Б" + suffix);
        // Every fiftieth insert, the whole listing is paged in 37s while the names keep crowding
        // in.
        if (i % 50 == 0) expectPagesMatchTheTable(false, "", 37);
    }
    // "б0" matches Б000 to Б099 only, so 100 names in pages of 11: nine full pages and one page of
    // one.
    expectPagesMatchTheTable(false, "б0", 11);
    // The same through the repository, one save at a time.
    for (int i = 0; i < 40; ++i) {
        ProductInput input;
        input.name = "Аа";
        // The first name is "Аа" plus forty "я" and each later one is a letter shorter, so each
        // sorts just before the one saved before it and after "А".
        for (int k = 0; k < 40 - i; ++k) input.name += "я";
        products().saveProduct(input);
        // Every "Аа…" name contains "аа" and "А" does not, so after i + 1 saves the total is i +
        // 1.
        EXPECT_EQ(products().listProductsPage(false, "аа", 0, 1).total, i + 1);
    }
    expectPagesMatchTheTable(false, "", 50);
    EXPECT_TRUE(indexOpen());
}

TEST_F(ProductListingTest, ABuildOfThousandsOfProductsListsAsTheTableDoes) {
    // Enough products for a build to read and write them in several batches, archived ones among them.
    RandomCatalogue random(11);
    // One transaction around the 2500 inserts, so they are committed together.
    db().exec("BEGIN");
    for (int i = 0; i < 2500; ++i) {
        // About half the products get a distinct barcode 4600000 + i; all of them get a random
        // SKU, and about a fifth are archived.
        add(random.name(), random.chance(0.5) ? std::to_string(4600000 + i) : "", random.code(), random.chance(0.2));
    }
    db().exec("COMMIT");
    openIndex();
    for (const bool archived : {false, true}) {
        // Pages of 211 leave a short last page for most of these listings.
        for (const char* text : {"", "мо", "ок%ми", "7"}) expectPagesMatchTheTable(archived, text, 211);
    }
}

TEST_F(ProductListingTest, NamesCrowdingAmongABuiltCatalogueKeepTheirOrderAndCloseRanks) {
    const auto numbered = [](const std::string& prefix, int i) {
        // Pads the number to three digits, as in "Т007", so text order follows number order.
        return prefix + (i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i);
    };
    // 120 names with the even numbers Т000 to Т238, so the build leaves a gap between every two of
    // them.
    for (int i = 0; i < 240; i += 2) add(numbered("Т", i));
    openIndex();
    const auto check = [&](const char* after) {
        SCOPED_TRACE(after);
        expectPagesMatchTheTable(false, "", 13);
        expectPagesMatchTheTable(false, "т1", 13);
    };
    // One into every gap the build left, then many into one gap, before the first name and after
    // the last, each sorting next to the one added before it, so that the spread windows grow
    // until they reach the start and the end of the listing.
    for (int i = 1; i < 240; i += 2) add(numbered("Т", i));
    check("one into every gap");
    // "Т100 080" down to "Т100 001" all sort after "Т100" and before "Т101", and each one before
    // the name added just before it.
    for (int i = 80; i > 0; --i) add(numbered("Т100 ", i));
    check("many into one gap");
    // "А…" names sort before every "Т" name, and the "Ф…" names below sort after them all, so the
    // crowding reaches both ends of the listing.
    for (int i = 60; i > 0; --i) add(numbered("А", i));
    check("many before the first");
    for (int i = 60; i > 0; --i) add(numbered("Ф", i));
    check("many after the last");
    // The ranks stay as close as a build leaves them: the postings store the gaps between them.
    EXPECT_LT(db().scalar("SELECT MAX(rank) FROM product_search.entries").integer(), std::int64_t{1} << 20);
    EXPECT_TRUE(indexOpen());
}

TEST_F(ProductListingTest, TheIndexFollowsRenamesArchivingAndDeletionsOfTheRepository) {
    ProductInput input;
    input.name = "Кефир 1%";
    input.barcode = "2900000000012";
    // saveProduct returns the stored product, and its id lets the later saves update the same row.
    const Product kefir = products().saveProduct(input);
    openIndex();
    input.id = kefir.id();
    // The name, a part of the barcode, and a text with a wildcard in it each find the one product.
    for (const char* text : {"кефир", "000012", "1%"})
        EXPECT_EQ(products().listProductsPage(false, text, 0, 5).total, 1);

    input.name = "Ряженка";
    // Clearing the barcode must also remove it from the index, which the "000012" search below
    // checks.
    input.barcode = "";
    products().saveProduct(input);
    EXPECT_EQ(products().listProductsPage(false, "кефир", 0, 5).total, 0);
    EXPECT_EQ(products().listProductsPage(false, "000012", 0, 5).total, 0);
    EXPECT_EQ(namesOf(products().listProductsPage(false, "РЯЖ", 0, 5).products), std::vector<std::string>{"Ряженка"});

    // Archiving moves the product from the live listing to the archived one, and restoring moves
    // it back.
    products().archiveProduct(kefir.id());
    EXPECT_EQ(products().listProductsPage(false, "ряж", 0, 5).total, 0);
    EXPECT_EQ(products().listProductsPage(true, "ряж", 0, 5).total, 1);
    products().restoreProduct(kefir.id());
    EXPECT_EQ(products().listProductsPage(false, "ряж", 0, 5).total, 1);
    products().deleteProducts({kefir.id()});
    EXPECT_EQ(products().listProductsPage(false, "ряж", 0, 5).total, 0);
    // After the deletion, even the unfiltered listing is empty.
    EXPECT_EQ(products().listProductsPage(false, "", 0, 5).total, 0);
}

// Interrupts the connection's statement once, the first time one that reads the index runs, as
// a background read is stopped to give way to another.
struct Interruption {
    // The raw handle whose prepared statements the handler scans.
    sqlite3* db = nullptr;
    // Set on the first interruption, so every later call of the handler lets statements run.
    bool done = false;
};

// SQLite calls this progress handler while statements run; a nonzero return interrupts the running
// statement with SQLITE_INTERRUPT. The handler walks the connection's statements with
// sqlite3_next_stmt and interrupts only when a busy one has SQL that mentions "product_search.",
// so reads of the products table alone are not interrupted.
int interruptTheIndexsRead(void* context) {
    auto* interruption = static_cast<Interruption*>(context);
    if (interruption->done) return 0;
    for (sqlite3_stmt* statement = sqlite3_next_stmt(interruption->db, nullptr); statement != nullptr;
         statement = sqlite3_next_stmt(interruption->db, statement)) {
        if (sqlite3_stmt_busy(statement) &&
            std::string(sqlite3_sql(statement)).find("product_search.") != std::string::npos) {
            interruption->done = true;
            return 1;
        }
    }
    return 0;
}

TEST_F(ProductListingTest, AListingInterruptedWhileItReadsTheIndexStopsAndLeavesTheIndexAsItIs) {
    for (const char* name : {"Молоко", "Кефир", "Сметана", "Творог"}) add(name);
    openIndex();
    // The build number is noted before the interruptions, so that a rebuild would show up as a
    // changed value.
    const std::int64_t build = db().scalar("SELECT value FROM product_search.meta WHERE key = 'build'").integer();
    for (const char* text : {"", "ко", "_"}) {
        SCOPED_TRACE(text);
        Interruption interruption{db().handle()};
        // An interval of 1 calls the handler at every virtual machine step, so the first read of
        // the index is caught.
        sqlite3_progress_handler(db().handle(), 1, &interruptTheIndexsRead, &interruption);
        try {
            products().listProductsPage(false, text, 0, 2);
            // Reached only if listProductsPage returned normally, which means the interruption
            // never reached the caller.
            ADD_FAILURE() << "the listing went on";
        } catch (const SqliteError& error) {
            // The interruption reaches the caller as an SqliteError carrying SQLITE_INTERRUPT as
            // its primary code.
            EXPECT_EQ(error.primaryCode(), SQLITE_INTERRUPT);
        }
        // The handler is removed before the checks, so that the checks' own queries run to the
        // end.
        sqlite3_progress_handler(db().handle(), 0, nullptr, nullptr);
        EXPECT_TRUE(interruption.done);
        // An interruption is no fault of the file: it is neither dropped nor built again.
        EXPECT_FALSE(products().searchIndexProgress());
        ASSERT_TRUE(indexOpen());
        EXPECT_EQ(db().scalar("SELECT value FROM product_search.meta WHERE key = 'build'").integer(), build);
        // Once the handler is gone, the same text lists as the table does.
        expectPagesMatchTheTable(false, text);
    }
}

TEST_F(ProductListingTest, AReaderOfTheFileListsThroughTheSameIndexAndSeesEveryWriteAtOnce) {
    add("Молоко");
    const std::int64_t cheese = add("Сыр");
    openIndex();
    // openReader gives a second database service on the same file, with a repository of its own
    // over it.
    std::unique_ptr<DatabaseService> reader = databaseService().openReader();
    KavroRepository readerRepository(*reader);
    ProductsRepository& read = readerRepository.products();
    EXPECT_EQ(namesOf(read.listProductsPage(false, "сыр", 0, 5).products), std::vector<std::string>{"Сыр"});
    EXPECT_TRUE(isIndexOpen(reader->db()));
    EXPECT_FALSE(read.searchIndexProgress());

    ProductInput input;
    input.id = cheese;
    input.name = "Брынза";
    // Every write below goes through the writer: a rename through the repository, then an insert
    // and an archiving by direct SQL.
    products().saveProduct(input);
    add("Сырок");
    db().execute("UPDATE products SET archived = 1 WHERE name = 'Молоко'");
    const std::vector<std::string> expected = {"Брынза", "Сырок"};
    // Молоко is now archived and Сыр has become Брынза, so the reader's live listing holds only
    // Брынза and Сырок.
    EXPECT_EQ(namesOf(read.listProductsPage(false, "", 0, 5).products), expected);
    EXPECT_EQ(read.listProductsPage(false, "", 0, 5).total, 2);
    EXPECT_EQ(read.listProductsPage(false, "сыр", 0, 5).total, 1);
    EXPECT_EQ(read.listProductsPage(true, "мол", 0, 5).total, 1);
    EXPECT_TRUE(isIndexOpen(reader->db()));
    // Callers only read the file: what changes it is the index's own worker.
    EXPECT_EQ(sqlite3_db_readonly(db().handle(), "product_search"), 1);
    EXPECT_EQ(sqlite3_db_readonly(reader->db().handle(), "product_search"), 1);
}

TEST_F(ProductListingTest, ARestoreGivesTheRestoredFileAnIndexOfItsOwn) {
    add("Молоко");
    const std::int64_t cheese = add("Сыр");
    openIndex();
    // The backup is taken after the index was built, and it holds only Молоко and Сыр.
    const std::string backup = repo().backups().createBackup();

    db().execute("UPDATE products SET name = 'Брынза' WHERE id = ?", {cheese});
    add("Кефир");
    // listProducts with its default arguments gives the live listing.
    EXPECT_EQ(namesOf(products().listProducts()), (std::vector<std::string>{"Брынза", "Кефир", "Молоко"}));

    repo().backups().restoreBackup(backup);
    // Right after the restore, before the wait below, the listing already matches the restored
    // table.
    expectPagesMatchTheTable(false, "");
    products().waitForSearchIndex();
    ASSERT_TRUE(indexOpen());
    EXPECT_EQ(namesOf(products().listProducts()), (std::vector<std::string>{"Молоко", "Сыр"}));
    // Neither the rename to Брынза nor Кефир, both made after the backup, can still be found.
    EXPECT_EQ(products().listProductsPage(false, "брын", 0, 5).total, 0);
    EXPECT_EQ(products().listProductsPage(false, "кеф", 0, 5).total, 0);
    EXPECT_EQ(products().listProductsPage(false, "сыр", 0, 5).total, 1);
    // The restored database goes on being followed.
    add("Сырок");
    // Сыр and the new Сырок both match "сыр".
    EXPECT_EQ(products().listProductsPage(false, "сыр", 0, 5).total, 2);
}

TEST_F(ProductListingTest, TheIndexIsAPrivateFileBesideTheDatabaseWhichKeepsItsSchema) {
    const auto schemaOf = [&] {
        std::vector<std::string> objects;
        // Lists every object in the main schema by type and name, so that any table, index or
        // trigger added by the search index would show up as a difference.
        for (const SqlRow& row : db().query("SELECT type || ' ' || name FROM main.sqlite_schema ORDER BY 1")) {
            objects.push_back(row.cells().front().second.text());
        }
        return objects;
    };
    const std::vector<std::string> before = schemaOf();
    add("Молоко");
    openIndex();
    EXPECT_EQ(products().listProductsPage(false, "мол", 0, 5).total, 1);
    EXPECT_EQ(schemaOf(), before);
    // The index file is readable and writable by its owner only, and the cache folder is open to
    // its owner only.
    EXPECT_EQ(fs::status(indexFile()).permissions() & fs::perms::mask, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(cacheFolder()).permissions() & fs::perms::mask, fs::perms::owner_all);
}

TEST(ProductSearchIndexFile, AnIndexThatMissedItsLastCommitsOrIsBrokenIsMendedWhenOpened) {
    // HOME points to a temporary folder and the data goes to another, so these tests touch no real
    // user files.
    test::TempDir home;
    test::ScopedEnv homeEnv("HOME", home.path().c_str());
    test::TempDir support;
    const fs::path indexFile = support.path() / "Kavro" / "cache" / "product-search.db";
    // Each call opens the database service and a repository, runs use, and closes both on return,
    // like one run of the program.
    const auto withRepository = [&](const std::function<void(KavroRepository&)>& use) {
        std::unique_ptr<DatabaseService> database = DatabaseService::open(support.path().string());
        KavroRepository repository(*database);
        use(repository);
    };
    const auto listed = [](KavroRepository& repository, const std::string& text) {
        return namesOf(repository.products().listProductsPage(false, text, 0, 10).products);
    };
    const fs::path copy = support.path() / "index-copy.db";

    std::int64_t milk = 0;
    withRepository([&](KavroRepository& repository) {
        ProductInput input;
        input.name = "Молоко";
        milk = repository.products().saveProduct(input).id();
        EXPECT_EQ(listed(repository, "мол"), std::vector<std::string>{"Молоко"});
        repository.products().waitForSearchIndex();
        ASSERT_TRUE(isIndexOpen(repository.database().db()));
        // The index as it stood, for the crash below.
        repository.database().db().execute("VACUUM product_search INTO ?", {copy.string()});
        // Then a rename (audited) and a product added past the program (not audited).
        input.id = milk;
        input.name = "Молоко топлёное";
        repository.products().saveProduct(input);
        repository.database().db().execute("INSERT INTO products (name) VALUES ('Кефир')");
        EXPECT_EQ(listed(repository, "кеф"), std::vector<std::string>{"Кефир"});
    });
    // As if the index file's last commits never reached the disk.
    for (const char* suffix : {"-wal", "-shm"}) fs::remove(indexFile.string() + suffix);
    fs::copy_file(copy, indexFile, fs::copy_options::overwrite_existing);
    // The build number is read from the copy itself, where the index's tables are in the main
    // schema, so no product_search prefix is needed.
    const std::int64_t build =
        SqliteConnection(copy.string()).scalar("SELECT value FROM meta WHERE key = 'build'").integer();
    withRepository([&](KavroRepository& repository) {
        // The first pass lists while the index is still being opened, and the second pass lists
        // after waitForSearchIndex.
        for (const bool opened : {false, true}) {
            SCOPED_TRACE(opened ? "through the index" : "while it is opened");
            if (opened) repository.products().waitForSearchIndex();
            EXPECT_EQ(listed(repository, "топл"), std::vector<std::string>{"Молоко топлёное"});
            EXPECT_EQ(listed(repository, "кеф"), std::vector<std::string>{"Кефир"});
            // Both the audited rename and the unaudited insert must be found.
            EXPECT_EQ(listed(repository, ""), (std::vector<std::string>{"Кефир", "Молоко топлёное"}));
            EXPECT_EQ(repository.products().listProductsPage(false, "", 0, 10).total, 2);
        }
        // Caught up from the products' changes, not built again.
        EXPECT_TRUE(isIndexOpen(repository.database().db()));
        // The build number matches the copy's, so the index was brought up to date rather than
        // rebuilt.
        EXPECT_EQ(
            repository.database().db().scalar("SELECT value FROM product_search.meta WHERE key = 'build'").integer(),
            build);
    });

    // A file that is not a database at all.
    for (const char* suffix : {"-wal", "-shm"}) fs::remove(indexFile.string() + suffix);
    { std::ofstream(indexFile, std::ios::binary | std::ios::trunc) << std::string(8192, 'x'); }
    // The file is now 8192 bytes of 'x': listings answer first, and after the wait the index is
    // open again and lists the same.
    withRepository([&](KavroRepository& repository) {
        EXPECT_EQ(listed(repository, "КЕФ"), std::vector<std::string>{"Кефир"});
        EXPECT_EQ(listed(repository, ""), (std::vector<std::string>{"Кефир", "Молоко топлёное"}));
        repository.products().waitForSearchIndex();
        ASSERT_TRUE(isIndexOpen(repository.database().db()));
        EXPECT_EQ(listed(repository, "КЕФ"), std::vector<std::string>{"Кефир"});
    });
}

TEST(ProductSearchIndexFile, AListingInsideATransactionBeforeTheIndexIsOpenReadsTheTable) {
    test::TempDir home;
    test::ScopedEnv homeEnv("HOME", home.path().c_str());
    test::TempDir support;
    std::unique_ptr<DatabaseService> database = DatabaseService::open(support.path().string());
    KavroRepository repository(*database);
    database->db().execute("INSERT INTO products (name) VALUES ('Молоко')");
    // Inside this transaction, Молочай is not yet committed.
    database->transaction([&] {
        database->db().execute("INSERT INTO products (name) VALUES ('Молочай')");
        // The listing inside the transaction finds Молочай too, so it was answered from the table,
        // not from an index built from committed rows.
        const ProductPage page = repository.products().listProductsPage(false, "МОЛ", 0, 5);
        EXPECT_EQ(namesOf(page.products), (std::vector<std::string>{"Молоко", "Молочай"}));
        EXPECT_EQ(page.total, 2);
    });
    // After the commit, the same search still finds both products.
    EXPECT_EQ(repository.products().listProductsPage(false, "МОЛ", 0, 5).total, 2);
    // The build the listing asked for reads what was committed, then takes in the rest.
    repository.products().waitForSearchIndex();
    EXPECT_TRUE(fs::exists(support.path() / "Kavro" / "cache" / "product-search.db"));
    EXPECT_TRUE(isIndexOpen(database->db()));
    const ProductPage page = repository.products().listProductsPage(false, "МОЛ", 0, 5);
    EXPECT_EQ(namesOf(page.products), (std::vector<std::string>{"Молоко", "Молочай"}));
    EXPECT_EQ(page.total, 2);
}

// A shop of its own in a temporary folder, opened and closed as the program starts and stops.
class ShopFolder {
public:
    // The support folder is created with the ShopFolder; open() and close() only bring the
    // database service and repository up and down over it.
    ShopFolder() : support_(std::make_unique<test::TempDir>()) {}

    void open() {
        database_ = DatabaseService::open(support_->path().string());
        repository_ = std::make_unique<KavroRepository>(*database_);
    }
    void close() {
        // The repository is reset before the database service, because it was built on a reference
        // to that service.
        repository_.reset();
        database_.reset();
    }
    KavroRepository& repository() { return *repository_; }
    ProductsRepository& products() { return repository_->products(); }
    SqliteConnection& db() { return database_->db(); }
    fs::path dataFolder() const { return support_->path() / "Kavro"; }
    fs::path cacheFolder() const { return dataFolder() / "cache"; }
    fs::path indexFile() const { return cacheFolder() / "product-search.db"; }

    void addProducts(const std::vector<std::string>& names) {
        for (const std::string& name : names) db().execute("INSERT INTO products (name) VALUES (?)", {name});
    }
    void openIndex() {
        // The same routine as the fixture's openIndex: a one-row listing starts the build, then
        // the call waits and asserts that the index is attached.
        products().listProductsPage(false, "", 0, 1);
        products().waitForSearchIndex();
        ASSERT_TRUE(isIndexOpen(db()));
    }
    // The first page of each text's listing and its total, as the table gives them.
    void expectListingsMatchTheTable(const std::vector<std::string>& texts) {
        for (const std::string& text : texts) {
            for (const bool archived : {false, true}) {
                std::vector<std::string> expected = listingOf(db(), archived, text);
                const ProductPage page = products().listProductsPage(archived, text, 0, 100);
                EXPECT_EQ(page.total, static_cast<std::int64_t>(expected.size())) << "«" << text << "»";
                expected.resize(std::min<std::size_t>(expected.size(), 100));
                EXPECT_EQ(namesOf(page.products), expected) << "«" << text << "» archived " << archived;
            }
        }
    }

private:
    // home_ is declared before homeEnv_, so the temporary folder exists before HOME is pointed at
    // it, and is removed only after HOME is restored.
    test::TempDir home_;
    test::ScopedEnv homeEnv_{"HOME", home_.path().c_str()};
    std::unique_ptr<test::TempDir> support_;
    std::unique_ptr<DatabaseService> database_;
    // Declared last, so it is destroyed first, before the database service it refers to.
    std::unique_ptr<KavroRepository> repository_;
};

const std::vector<std::string> kShopNames = {"Молоко 3,2%", "Молоко топлёное", "Кефир", "Сыр",     "Сырок",
                                             "Хлеб",        "Хлебцы ржаные",   "Ёжик",  "Ежевика", "Milk"};
// The texts cover every product, substrings from inside words, wildcard characters, Ё and a Latin
// word.
const std::vector<std::string> kSearchedTexts = {"", "мол", "олок", "сыр", "_", "х%б", "ёж", "ржаные", "milk"};

// Counts the file in 4096-byte pages and overwrites the middle one, but never page 0, with bytes
// drawn from the seed. A file of ten pages gets page 5, at byte 20480; a file of one page gets
// page 1.
void overwritePage(const fs::path& file, unsigned seed) {
    const auto pages = static_cast<std::streamoff>(fs::file_size(file) / 4096);
    std::mt19937 random(seed);
    std::string bytes(4096, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(std::max<std::streamoff>(1, pages / 2) * 4096);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(ProductSearchIndexFile, AnIndexThatFailsToReadIsBuiltAgainWhileTheTableAnswers) {
    struct Damage {
        const char* label;
        bool whileOpen;  // through another connection while the program runs, else between two runs
        std::function<void(const fs::path&)> apply;
    };
    // Opens a separate connection on the index file itself, so the change is made without the
    // program knowing of it.
    const auto throughAnotherConnection = [](const char* sql) {
        return [sql](const fs::path& file) { SqliteConnection(file.string()).exec(sql); };
    };
    const std::vector<Damage> damages = {
        {"postings overwritten", true,
         throughAnotherConnection("UPDATE grams_data SET block = randomblob(length(block)) WHERE id > 1")},
        {"postings table gone", true, throughAnotherConnection("DROP TABLE grams_data")},
        {"counts table gone", true, throughAnotherConnection("DROP TABLE gram_counts")},
        {"entries table gone", true, throughAnotherConnection("DROP TABLE entries")},
        {"a page of random bytes", false, [](const fs::path& file) { overwritePage(file, 1); }},
        {"another page of random bytes", false, [](const fs::path& file) { overwritePage(file, 2); }},
        {"cut short", false, [](const fs::path& file) { fs::resize_file(file, 4096 * 2); }},
        {"not a database", false,
         [](const fs::path& file) {
             std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(8192, 'x');
         }},
    };
    // Each damage gets a fresh shop with the same products and a built index; four damages happen
    // while the program runs and four between two runs.
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.label);
        ShopFolder shop;
        shop.open();
        shop.addProducts(kShopNames);
        shop.openIndex();
        if (damage.whileOpen) {
            damage.apply(shop.indexFile());
        } else {
            shop.close();
            damage.apply(shop.indexFile());
            shop.open();
        }
        // Listings match the table before the rebuild and again after it, when the index is open
        // and no build is in progress.
        shop.expectListingsMatchTheTable(kSearchedTexts);
        shop.products().waitForSearchIndex();
        EXPECT_TRUE(isIndexOpen(shop.db()));
        EXPECT_FALSE(shop.products().searchIndexProgress());
        shop.expectListingsMatchTheTable(kSearchedTexts);
    }
}

TEST(ProductSearchIndexFile, ChangesWhileTheProgramWasClosedAndAnotherShopsIndexEndInThisShopsIndex) {
    struct Change {
        const char* label;
        std::function<void(ShopFolder&)> apply;  // with the program closed
    };
    // Writes straight into kavro.db with a connection of its own while the program is closed.
    const auto pastTheProgram = [](const char* sql) {
        return [sql](ShopFolder& shop) { SqliteConnection((shop.dataFolder() / "kavro.db").string()).exec(sql); };
    };
    const std::vector<Change> changes = {
        {"renamed by another program", pastTheProgram("UPDATE products SET name = 'Простокваша' WHERE name = 'Кефир'")},
        {"archived by another program", pastTheProgram("UPDATE products SET archived = 1 WHERE name = 'Сыр'")},
        {"a barcode given by another program", pastTheProgram("UPDATE products SET barcode = '4607' WHERE id = 1")},
        // The same count, highest id and last audit row.
        {"a product replaced under its id", pastTheProgram("DELETE FROM products WHERE name = 'Хлеб'; "
                                                           "INSERT INTO products (id, name) SELECT 6, 'Простокваша'")},
        {"the index of another shop with as many products and audit rows",
         [](ShopFolder& shop) {
             // The copy is placed outside the data folder, so it survives that folder being
             // removed.
             const fs::path copy = shop.dataFolder().parent_path() / "index-of-another-shop.db";
             fs::copy_file(shop.indexFile(), copy);
             fs::remove_all(shop.dataFolder());
             shop.open();
             std::vector<std::string> others = kShopNames;
             others[2] = "Простокваша";
             // The second shop has the same number of products as the first, but its third product
             // is named Простокваша.
             shop.addProducts(others);
             shop.close();
             fs::remove_all(shop.cacheFolder());
             fs::create_directories(shop.cacheFolder());
             // Only the copied index is left in the cache, so the reopened shop finds an index
             // that was built for the first shop's products.
             fs::copy_file(copy, shop.indexFile());
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.label);
        ShopFolder shop;
        shop.open();
        shop.addProducts(kShopNames);
        shop.openIndex();
        shop.close();
        change.apply(shop);
        shop.open();
        const std::vector<std::string> texts = {"", "кеф", "простокваша", "сыр", "хлеб", "4607", "_"};
        // Starts the build or catch-up, waits for it to end, and checks that the index is open
        // before the listings are compared.
        shop.products().listProductsPage(false, "", 0, 1);
        shop.products().waitForSearchIndex();
        EXPECT_TRUE(isIndexOpen(shop.db()));
        shop.expectListingsMatchTheTable(texts);
    }
}

TEST(ProductSearchIndexFile, WithoutAWritableCacheTheProgramListsAndSellsFromTheTable) {
    struct Blocked {
        const char* label;
        std::function<void(ShopFolder&)> apply;
    };
    const auto fileAt = [](const fs::path& path) { std::ofstream(path) << "x"; };
    const std::vector<Blocked> cases = {
        {"a file where the cache folder should be",
         [&](ShopFolder& shop) {
             // The cache folder is replaced by an ordinary file.
             fs::remove_all(shop.cacheFolder());
             fileAt(shop.cacheFolder());
         }},
        {"a folder where the index should be",
         [](ShopFolder& shop) { fs::create_directories(shop.indexFile() / "x"); }},
        {"a folder where the index is built",
         [](ShopFolder& shop) { fs::create_directories(shop.indexFile().string() + ".building/x"); }},
    };
    for (const Blocked& blocked : cases) {
        SCOPED_TRACE(blocked.label);
        ShopFolder shop;
        shop.open();
        shop.addProducts(kShopNames);
        shop.close();
        // The cache folder is created first, so that each case can put its obstacle inside it, or
        // replace it.
        fs::create_directories(shop.cacheFolder());
        blocked.apply(shop);
        shop.open();
        shop.expectListingsMatchTheTable(kSearchedTexts);
        shop.products().waitForSearchIndex();
        // The index stays closed and no build is reported as under way.
        EXPECT_FALSE(isIndexOpen(shop.db()));
        EXPECT_FALSE(shop.products().searchIndexProgress());
        ProductInput input;
        input.name = "Ряженка";
        // Saving a product must not fail even though the index cannot follow it.
        EXPECT_NO_THROW(shop.products().saveProduct(input));
        shop.expectListingsMatchTheTable({"", "ряж"});
    }
}

TEST(ProductSearchIndexFile, ARestoreDuringABuildStopsItAndTheRestoredFileGetsItsOwn) {
    ShopFolder shop;
    shop.open();
    // Enough products for the build to be under way when the restore comes.
    shop.db().exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
        "INSERT INTO products (name, barcode) SELECT 'Товар ' || i, '46' || i FROM n");
    shop.addProducts({"Кефир"});
    // The backup still has Кефир, and the rename to Ряженка comes after it.
    const std::string backup = shop.repository().backups().createBackup();
    shop.db().exec("UPDATE products SET name = 'Ряженка' WHERE name = 'Кефир'");

    shop.products().listProductsPage(false, "ряж", 0, 5);
    // The build may already have ended; if it is still running, its progress is between 0 and 99.
    if (const std::optional<int> progress = shop.products().searchIndexProgress()) {
        EXPECT_GE(*progress, 0);
        EXPECT_LT(*progress, 100);
    }
    shop.repository().backups().restoreBackup(backup);
    // Right after the restore, Кефир is back and Ряженка is gone.
    shop.expectListingsMatchTheTable({"кеф", "ряж", "товар 1999"});
    shop.products().waitForSearchIndex();
    EXPECT_TRUE(isIndexOpen(shop.db()));
    EXPECT_FALSE(shop.products().searchIndexProgress());
    shop.expectListingsMatchTheTable({"кеф", "ряж", "товар 1999", "4619"});
    // 20000 generated products plus Кефир.
    EXPECT_EQ(shop.products().listProductsPage(false, "", 0, 1).total, 20001);
}

// Another program changes the products in SQL and writes no audit row: the next listing, the
// first one after the change, already agrees with the table, its total with its page.
TEST(ProductSearchIndexFile, ChangesPastTheProgramAreSeenByTheVeryNextListing) {
    struct Change {
        const char* label;
        const char* sql;
    };
    // Each change is made once while the program runs and once between two runs, and every case
    // gets a fresh shop with Сахар as product 11.
    const std::vector<Change> changes = {
        {"a rename", "UPDATE products SET name = 'Мёд липовый' WHERE name = 'Сахар'"},
        {"a deletion", "DELETE FROM products WHERE name = 'Сахар'"},
        {"archiving", "UPDATE products SET archived = 1 WHERE name = 'Сахар'"},
        {"a new barcode", "UPDATE products SET barcode = '4601111' WHERE name = 'Сахар'"},
        {"a new product", "INSERT INTO products (name) VALUES ('Мёд гречишный')"},
        {"a product replaced under its id",
         "DELETE FROM products WHERE name = 'Сахар'; INSERT INTO products (id, name) SELECT 11, 'Мёд'"},
    };
    const std::vector<std::string> texts = {"", "мёд", "сахар", "4601111", "_", "ар"};
    for (const bool whileRunning : {true, false}) {
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(change.label) + (whileRunning ? ", while the program runs" : ", between runs"));
            ShopFolder shop;
            shop.open();
            std::vector<std::string> names = kShopNames;
            names.push_back("Сахар");
            shop.addProducts(names);
            shop.openIndex();
            if (!whileRunning) shop.close();
            // A connection of its own, which writes no audit row.
            SqliteConnection((shop.dataFolder() / "kavro.db").string()).exec(change.sql);
            if (!whileRunning) shop.open();
            shop.expectListingsMatchTheTable(texts);
        }
    }
}

// Writes as another program does: a connection of its own with SQLite's defaults, in which
// recursive triggers are off.
void writeAsAnotherProgram(const fs::path& file, const char* sql) {
    sqlite3* other = nullptr;
    // Opened with sqlite3_open directly, not through SqliteConnection, so none of the program's
    // settings apply to this connection.
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    sqlite3_stmt* pragma = nullptr;
    sqlite3_prepare_v2(other, "PRAGMA recursive_triggers", -1, &pragma, nullptr);
    ASSERT_EQ(sqlite3_step(pragma), SQLITE_ROW);
    // The connection is checked to have recursive triggers off before the write runs.
    EXPECT_EQ(sqlite3_column_int(pragma, 0), 0);
    sqlite3_finalize(pragma);
    char* error = nullptr;
    // On failure the message from sqlite3_exec is shown with the assertion, then freed with
    // sqlite3_free.
    EXPECT_EQ(sqlite3_exec(other, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(other);
}

// A REPLACE deletes the rows the written one collides with, by id or by barcode, and fires no
// delete trigger for them; a conflict clause of the statement (an upsert's too) is the one of the
// statements inside its triggers. Whatever another program writes, the listing, every page of it
// and its total, still follows the table.
TEST(ProductSearchIndexFile, ReplacesUpsertsAndConflictClausesOfAnotherProgramAreSeenByTheNextListing) {
    struct Write {
        const char* label;
        const char* sql;
    };
    // Products 1 to 10 carry the barcodes 4601 to 4610; Кефир (3) and Сырок (5, 4605) are archived.
    const std::vector<Write> writes = {
        {"a new product taking a barcode", "INSERT OR REPLACE INTO products (name, barcode) VALUES ('Мёд', '4604')"},
        {"an archived product's barcode taken", "REPLACE INTO products (name, barcode) VALUES ('Мёд', 4605)"},
        {"a product written under one id with another's barcode",
         "INSERT OR REPLACE INTO products (id, name, barcode) VALUES (3, 'Мёд', '4607')"},
        {"an update taking a barcode", "UPDATE OR REPLACE products SET barcode = '4604' WHERE id = 1"},
        {"an update taking an id", "UPDATE OR REPLACE products SET id = 4 WHERE id = 1"},
        {"an update taking an id and a barcode",
         "UPDATE OR REPLACE products SET id = 4, barcode = '4607', name = 'Мёд' WHERE id = 1"},
        {"an upsert on a barcode",
         "INSERT INTO products (name, barcode) VALUES ('Мёд', '4604') ON CONFLICT (barcode) "
         "WHERE barcode IS NOT NULL AND barcode <> '' DO UPDATE SET name = excluded.name"},
        {"a rename that would ignore conflicts", "UPDATE OR IGNORE products SET name = 'Мёд' WHERE id = 4"},
        {"archiving that would roll back on a conflict", "UPDATE OR ROLLBACK products SET archived = 1 WHERE id = 4"},
    };
    for (const Write& write : writes) {
        SCOPED_TRACE(write.label);
        ShopFolder shop;
        shop.open();
        shop.addProducts(kShopNames);
        // Products 1 to 10 get the barcodes 4601 to 4610, and products 3 and 5 are archived.
        shop.db().exec("UPDATE products SET barcode = 4600 + id; UPDATE products SET archived = 1 WHERE id IN (3, 5)");
        shop.openIndex();
        const auto build = [&] {
            return shop.db().scalar("SELECT value FROM product_search.meta WHERE key = 'build'").integer();
        };
        const std::int64_t built = build();

        // The write comes from another program's connection, with no audit row, after the index
        // was built.
        writeAsAnotherProgram(shop.dataFolder() / "kavro.db", write.sql);
        // Any catch-up the write triggered is waited for before the pages are compared.
        shop.products().waitForSearchIndex();
        ASSERT_TRUE(isIndexOpen(shop.db()));
        for (const bool archived : {false, true}) {
            for (const char* text : {"", "46", "сыр"}) {
                // Pages of 1 and of 3 test where each product now falls, as well as the totals.
                for (const std::int64_t pageSize : {1, 3}) {
                    expectPagesMatchTheTable(shop.products(), shop.db(), archived, text, pageSize);
                }
            }
        }
        // The index caught up with the write: no page found it wrong and had it built again.
        EXPECT_TRUE(isIndexOpen(shop.db()));
        EXPECT_EQ(build(), built);
        EXPECT_FALSE(shop.products().searchIndexProgress());
    }
}

}  // namespace
}  // namespace kavro
