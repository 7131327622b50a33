/*
 * Tests for the product repository, run against a real SQLite file provided by
 * StockRepositoryFixture. The tests cover saving product cards, archiving and restoring them,
 * deleting them, searching them, listing them and finding them by barcode. Most tests start from
 * the milk() input, change a few fields, call saveProduct and then read the tables directly to
 * check what was written. They check movements, batches, price history and audit rows. A refused
 * save must throw FormatException with an exact message and leave every table unchanged, which the
 * tests confirm by counting rows before and after.
 */
#include "data/repositories/products/products_repository.h"

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/errors/format_exception.h"
#include "core/time/app_clock.h"
#include "data/db/sqlite_error.h"
#include "data/repositories/integrity/stock_integrity_repository.h"
#include "data/repositories/products/product_search_index.h"
#include "data/repositories/reports/control_report_repository.h"
#include "data/repositories/reports/reports_repository.h"
#include "data/repositories/stock_repository_fixture.h"
#include "data/repositories/stores/stores_repository.h"
#include "data/stock/costing_service.h"

namespace kavro {
namespace {

class ProductsTest : public test::StockRepositoryFixture {
protected:
    // A valid card with a barcode, an SKU, a retail price of 12500 minor units and a cost of 9000.
    // Each case changes only what it tests, so the first broken rule is the one under test.
    static ProductInput milk() {
        ProductInput in;
        in.name = "Молоко 3,2%";
        in.barcode = "4600000000017";
        in.sku = "MLK-1";
        in.category = "Молочное";
        in.unit = "шт";
        in.price = Money::fromMinor(12500);
        in.cost = Money::fromMinor(9000);
        return in;
    }

    // Returns the product's audit actions in the order they were written (ORDER BY id), so a test
    // can compare whole sequences rather than counts.
    std::vector<std::string> auditActions(std::int64_t productId) {
        std::vector<std::string> actions;
        for (const SqlRow& row : db().query(
                 "SELECT action FROM audit_log WHERE entity = 'product' AND entity_id = ? ORDER BY id", {productId})) {
            actions.push_back(row["action"].text());
        }
        return actions;
    }

    std::vector<std::string> names(const std::vector<Product>& products) {
        std::vector<std::string> out;
        for (const Product& p : products) out.push_back(p.name());
        return out;
    }

    // Passes only if saveProduct throws FormatException with exactly this text. Any other
    // exception type propagates and fails the test. An accepted input is reported, but its row
    // stays written, and the row counts checked afterwards also catch it.
    void expectRefusal(const ProductInput& input, const std::string& message) {
        try {
            repo().products().saveProduct(input);
            ADD_FAILURE() << "accepted, expected: " << message;
        } catch (const FormatException& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
};

TEST_F(ProductsTest, RefusalsComeInTheirOrderAndWriteNothing) {
    // Saving the card first makes its barcode taken, so the duplicate-barcode rule can fire later.
    const Product taken = repo().products().saveProduct(milk());
    const std::int64_t products = count("products");
    const std::int64_t audits = count("audit_log");

    struct Case {
        const char* what;
        std::function<void(ProductInput&)> change;
        const char* message;
    };
    // Each case also breaks every later rule, so only the check order can give its message.
    const auto breakLater = [](ProductInput& in) {
        // Each line breaks one rule. A minimum price of 20000 exceeds the retail 12500, max stock
        // 1 is below min stock 2, and the padded barcode equals the taken one once trimmed.
        in.minPrice = Money::fromMinor(20000);
        in.maxStock = 1;
        in.minStock = 2;
        in.barcode = " 4600000000017 ";
    };
    // Wraps a field setter so breakLater runs first. The negative value is set last and is not
    // overwritten.
    const auto negative = [&](std::function<void(ProductInput&)> set) {
        return [=](ProductInput& in) {
            breakLater(in);
            set(in);
        };
    };
    const std::vector<Case> cases = {
        {"blank name",
         [&](ProductInput& in) {
             breakLater(in);
             // Whitespace-only text counts as blank. The negative price is set as well, to show
             // that the name is checked before the sign rule.
             in.name = "  \t";
             in.price = Money::fromMinor(-1);
         },
         "Введите название товара"},
        {"negative price", negative([](ProductInput& in) { in.price = Money::fromMinor(-1); }),
         "Цена и количество не могут быть отрицательными"},
        {"negative cost", negative([](ProductInput& in) { in.cost = Money::fromMinor(-1); }),
         "Цена и количество не могут быть отрицательными"},
        {"negative min stock", negative([](ProductInput& in) { in.minStock = -0.5; }),
         "Цена и количество не могут быть отрицательными"},
        {"negative opening stock", negative([](ProductInput& in) { in.openingStock = -1; }),
         "Цена и количество не могут быть отрицательными"},
        {"negative wholesale", negative([](ProductInput& in) { in.wholesalePrice = Money::fromMinor(-1); }),
         "Цена и количество не могут быть отрицательными"},
        {"negative min price", negative([](ProductInput& in) { in.minPrice = Money::fromMinor(-1); }),
         "Цена и количество не могут быть отрицательными"},
        {"negative max stock", negative([](ProductInput& in) { in.maxStock = -1; }),
         "Цена и количество не могут быть отрицательными"},
        {"price below minimum",
         [&](ProductInput& in) {
             breakLater(in);
             // A minimum of 10000 above a retail of 9999 breaks the price rule. Max stock 1 below
             // min 2 and the taken barcode are still set, so this rule must come before both.
             in.minPrice = Money::fromMinor(10000);
             in.price = Money::fromMinor(9999);
         },
         "Минимальная цена не может быть выше розничной"},
        {"max below min",
         [&](ProductInput& in) {
             breakLater(in);
             // A minimum price of zero means no minimum, so the price rule no longer fires. Only
             // max-below-min and the barcode remain broken.
             in.minPrice = Money::zero;
         },
         "Максимальный остаток не может быть меньше минимального"},
        {"barcode of an active product", [](ProductInput& in) { in.barcode = " 4600000000017 "; },
         "Такой штрихкод уже используется"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProductInput in = milk();
        // Each case starts from a free barcode, so only breakLater or the last case brings in the
        // taken one.
        in.barcode = "2000000000015";
        c.change(in);
        expectRefusal(in, c.message);
    }

    // An existing product: the opening stock is checked too, and a vanished id is refused.
    ProductInput edit = milk();
    // Editing the saved card with a negative opening stock is still refused, even though edits
    // otherwise ignore opening stock.
    edit.id = taken.id();
    edit.openingStock = -1;
    expectRefusal(edit, "Цена и количество не могут быть отрицательными");
    edit.openingStock = 0;
    // An id that no row has is refused. The barcode is emptied first so the duplicate rule cannot
    // answer before the lookup.
    edit.id = taken.id() + 100;
    edit.barcode = "";
    expectRefusal(edit, "Товар не найден");

    EXPECT_EQ(count("products"), products);
    EXPECT_EQ(count("audit_log"), audits);
    // The single price row comes from saving the taken card; no refused save added one.
    EXPECT_EQ(count("product_prices"), 1);
}

TEST_F(ProductsTest, NumbersThatAreNotFiniteOrBeyondAShopAreRefusedAndWriteNothing) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const char* const negative = "Цена и количество не могут быть отрицательными";
    const char* const notANumber = "Количество должно быть числом";
    // The limit is inclusive: exactly 1e9 is accepted at the end of this test, and 1e9 + 0.001 is
    // refused.
    const char* const tooMany = "Количество не может быть больше 1 000 000 000";
    const std::string tooDear =
        "Сумма не может быть больше 1\u00A0000\u00A0000\u00A0000,00\u00A0₽";
    const struct {
        const char* what;
        std::function<void(ProductInput&)> change;
        std::string message;
    } cases[] = {
        {"opening stock inf", [=](ProductInput& in) { in.openingStock = inf; }, tooMany},
        {"opening stock 1e308", [](ProductInput& in) { in.openingStock = 1e308; }, tooMany},
        {"opening stock just above a billion", [](ProductInput& in) { in.openingStock = 1e9 + 0.001; }, tooMany},
        {"opening stock -inf", [=](ProductInput& in) { in.openingStock = -inf; }, negative},
        {"opening stock NaN", [=](ProductInput& in) { in.openingStock = nan; }, notANumber},
        {"min stock NaN", [=](ProductInput& in) { in.minStock = nan; }, notANumber},
        {"max stock NaN", [=](ProductInput& in) { in.maxStock = nan; }, notANumber},
        {"max stock inf", [=](ProductInput& in) { in.maxStock = inf; }, tooMany},
        {"min stock 1e12",
         [](ProductInput& in) {
             in.minStock = 1e12;
             // A max stock of zero means no maximum, so max-below-min cannot answer before the
             // size bound on min stock.
             in.maxStock = 0;
         },
         tooMany},
        {"price near the int64 limit",
         [](ProductInput& in) { in.price = Money::fromMinor(std::numeric_limits<std::int64_t>::max()); }, tooDear},
        {"cost above a billion roubles", [](ProductInput& in) { in.cost = Money::fromMinor(100'000'000'001); },
         tooDear},
        {"wholesale above a billion roubles",
         [](ProductInput& in) { in.wholesalePrice = Money::fromMinor(100'000'000'001); }, tooDear},
        {"min price above a billion roubles",
         [](ProductInput& in) {
             in.minPrice = Money::fromMinor(100'000'000'001);
             // The retail price is raised to match, so the minimum-above-retail rule does not fire
             // first.
             in.price = in.minPrice;
         },
         tooDear},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProductInput in = milk();
        c.change(in);
        expectRefusal(in, c.message);
    }
    // No save in this test succeeded, so not even an opening batch exists.
    EXPECT_EQ(count("products"), 0);
    EXPECT_EQ(count("stock_batches"), 0);
    EXPECT_EQ(count("audit_log"), 0);

    // The bounds themselves are accepted.
    ProductInput most = milk();
    most.openingStock = 1e9;
    // The money bound is also inclusive: 100'000'000'000 minor units, used as both price and cost,
    // is saved.
    most.price = Money::fromMinor(100'000'000'000);
    most.cost = most.price;
    const Product saved = repo().products().saveProduct(most);
    EXPECT_EQ(saved.stock(), 1e9);
}

TEST_F(ProductsTest, TextsOfTheCardAreBoundedToAThousandCharacters) {
    std::string thousand;
    for (int i = 0; i < 1000; ++i) thousand += "ж";  // two bytes each: characters are counted, not bytes
    const std::string tooLong = thousand + "ж";
    const struct {
        const char* field;
        std::function<void(ProductInput&, const std::string&)> set;
    } fields[] = {
        {"Название", [](ProductInput& in, const std::string& t) { in.name = t; }},
        {"Штрихкод", [](ProductInput& in, const std::string& t) { in.barcode = t; }},
        {"Артикул", [](ProductInput& in, const std::string& t) { in.sku = t; }},
        {"Категория", [](ProductInput& in, const std::string& t) { in.category = t; }},
        {"Единица", [](ProductInput& in, const std::string& t) { in.unit = t; }},
        {"Производитель", [](ProductInput& in, const std::string& t) { in.manufacturer = t; }},
        {"Страна", [](ProductInput& in, const std::string& t) { in.country = t; }},
        {"Место хранения", [](ProductInput& in, const std::string& t) { in.storagePlace = t; }},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.field);
        ProductInput in = milk();
        f.set(in, tooLong);
        // The message names the field by its label, and each text field has the same
        // 1000-character bound.
        expectRefusal(in, std::string("Поле «") + f.field + "» длиннее 1000 символов");
    }
    EXPECT_EQ(count("products"), 0);

    ProductInput longest = milk();
    longest.name = thousand;
    // A name of exactly 1000 characters (2000 bytes) is saved and read back unchanged.
    EXPECT_EQ(repo().products().saveProduct(longest).name(), thousand);
}

TEST_F(ProductsTest, SearchIsBoundedToTwoHundredCharactersAndNulCharactersAreHarmless) {
    std::string longName;
    // 1000 Latin letters cycling through a..z, so any 200-character slice occurs in this name
    // only.
    for (int i = 0; i < 1000; ++i) longName += static_cast<char>('a' + i % 26);
    ProductInput in = milk();
    in.name = longName;
    repo().products().saveProduct(in);
    // A card with only a name, so it takes no barcode and cannot collide with the milk card saved
    // just before.
    repo().products().saveProduct([] {
        ProductInput kefir;
        kefir.name = "Кефир";
        return kefir;
    }());

    // The longest search finds what it names; one character more is refused before any search.
    const std::string longest = longName.substr(300, 200);
    EXPECT_EQ(names(repo().products().listProducts(false, longest)), std::vector<std::string>{longName});
    // With two spaces on each side the search is 204 characters, yet it still succeeds. The search
    // is trimmed before its length is checked.
    EXPECT_EQ(names(repo().products().listProducts(false, "  " + longest + "  ")), std::vector<std::string>{longName});
    try {
        // 201 characters after trimming is one over the bound, and it is refused with
        // FormatException rather than run.
        repo().products().listProducts(false, longName.substr(300, 201));
        ADD_FAILURE() << "a search of 201 characters was run";
    } catch (const FormatException& e) {
        EXPECT_STREQ(e.what(), "Поле «Поиск» длиннее 200 символов");
    }

    // A NUL, a control or a direction character typed or pasted into the search is no character
    // of any name: it is left out.
    const std::string nul(1, '\0');
    const struct {
        std::string search;
        std::vector<std::string> found;
    } cases[] = {
        {nul, {"Кефир", longName}},         {"Кеф" + nul + "ир", {"Кефир"}},
        {nul + "efghij" + nul, {longName}}, {std::string(500, '\0'), {"Кефир", longName}},
        {"\tКефир\r\n", {"Кефир"}},         {"Кеф\x1b\x07ир", {"Кефир"}},
        {"\u202EКефир\u2066", {"Кефир"}},
    };
    for (const auto& c : cases) {
        // Each case is traced by its size, because the searches hold NUL and control bytes.
        SCOPED_TRACE(c.search.size());
        EXPECT_EQ(names(repo().products().listProducts(false, c.search)), c.found);
    }
}

TEST_F(ProductsTest, LimitsOfZeroMeanNone) {
    ProductInput in = milk();
    // A zero minimum price means no minimum, so it passes with a zero retail price. A zero max
    // stock means no maximum, so min 50 passes too.
    in.minPrice = Money::zero;
    in.price = Money::zero;
    in.maxStock = 0;
    in.minStock = 50;
    EXPECT_NO_THROW(repo().products().saveProduct(in));

    in = milk();
    in.barcode = "";
    // The price rule is strict: a minimum equal to the retail price is allowed.
    in.minPrice = Money::fromMinor(12500);  // equal to the retail price
    EXPECT_NO_THROW(repo().products().saveProduct(in));
}

TEST_F(ProductsTest, OwnBarcodeIsNotTakenButAnArchivedHolderHitsTheUniqueIndex) {
    const Product saved = repo().products().saveProduct(milk());
    ProductInput same = milk();
    same.id = saved.id();
    same.name = "Молоко 2,5%";
    // Re-saving the same id with its own barcode is not treated as a duplicate.
    EXPECT_EQ(repo().products().saveProduct(same).name(), "Молоко 2,5%");

    repo().products().archiveProduct(saved.id());
    const std::int64_t audits = count("audit_log");
    // After archiving, the barcode check no longer sees the holder, since that check looks only at
    // active products. The insert then hits the unique index, which still covers archived rows,
    // and throws SqliteError.
    EXPECT_THROW(repo().products().saveProduct(milk()), SqliteError);
    EXPECT_EQ(count("products"), 1);
    // The failed insert leaves neither a product nor an audit row, so the save's writes are undone
    // together.
    EXPECT_EQ(count("audit_log"), audits);
}

TEST_F(ProductsTest, NewProductWithOpeningStockGetsMovementBatchPriceAndAudit) {
    // A fixed clock makes the timestamps on the price row predictable.
    AppClock::FixedNow clock(1'767'225'600);
    ProductInput in = milk();
    in.name = "  Кефир  ";
    in.barcode = "  ";
    in.sku = " ";
    in.category = " Молочное ";
    // An empty unit is replaced by the default "шт".
    in.unit = "";
    in.cost = Money::fromMinor(1000);
    in.openingStock = 5;
    in.manufacturer = " Простоквашино ";

    const Product p = repo().products().saveProduct(in);

    EXPECT_EQ(p.name(), "Кефир");
    EXPECT_EQ(p.category(), "Молочное");
    EXPECT_EQ(p.unit(), "шт");
    EXPECT_EQ(p.manufacturer(), "Простоквашино");
    EXPECT_DOUBLE_EQ(p.stock(), 5);
    // Blank barcode and SKU are stored as NULL, not as empty text.
    EXPECT_EQ(count("products", "barcode IS NULL AND sku IS NULL"), 1);

    const std::vector<SqlRow> moves = db().query("SELECT * FROM stock_movements WHERE product_id = ?", {p.id()});
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0]["type"].text(), "in");
    EXPECT_DOUBLE_EQ(*moves[0]["qty"].toDouble(), 5);
    EXPECT_EQ(moves[0]["reason"].text(), "Начальный остаток");
    // The opening movement has no source document: ref_type reads as empty text while ref_id is
    // NULL.
    EXPECT_EQ(moves[0]["ref_type"].text(), "");
    EXPECT_TRUE(moves[0]["ref_id"].isNull());
    EXPECT_EQ(moves[0]["product_name"].text(), "Кефир");
    EXPECT_EQ(moves[0]["warehouse_id"].integer(), repo().stores().currentWarehouseId());

    const std::vector<Batch> batches = repo().costing().batchesOf(p.id());
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_DOUBLE_EQ(batches[0].quantityLeft(), 5);
    // The batch is costed at the card's cost (1000), not at its retail price.
    EXPECT_EQ(batches[0].cost().minor(), 1000);
    EXPECT_EQ(batches[0].batchNumber(), "Начальный остаток");

    const std::vector<SqlRow> prices = db().query("SELECT * FROM product_prices WHERE product_id = ?", {p.id()});
    ASSERT_EQ(prices.size(), 1u);
    EXPECT_EQ(prices[0]["kind"].text(), "retail");
    EXPECT_EQ(prices[0]["price_minor"].integer(), 12500);
    // Both the start and the applied time of the first price row are the fixed clock, formatted as
    // text.
    EXPECT_EQ(prices[0]["starts_at"].text(), "2026-01-01 00:00:00");
    EXPECT_EQ(prices[0]["applied_at"].text(), "2026-01-01 00:00:00");
    EXPECT_EQ(prices[0]["reason"].text(), "Цена при создании товара");

    const std::vector<SqlRow> audit = db().query("SELECT * FROM audit_log WHERE entity = 'product'");
    ASSERT_EQ(audit.size(), 1u);
    EXPECT_EQ(audit[0]["action"].text(), "product.created");
    EXPECT_EQ(audit[0]["entity_id"].integer(), p.id());
    // The creation audit carries the trimmed name followed by the retail price as Money formats
    // it.
    EXPECT_EQ(audit[0]["new_value"].text(), "Кефир, " + Money::fromMinor(12500).toString());
}

TEST_F(ProductsTest, NewProductWithoutOpeningStockHasNoMovementOrBatch) {
    const Product p = repo().products().saveProduct(milk());
    EXPECT_DOUBLE_EQ(p.stock(), 0);
    EXPECT_EQ(count("stock_movements"), 0);
    EXPECT_EQ(count("stock_batches"), 0);
    // Even with no stock, creation writes the first retail price-history row.
    EXPECT_EQ(count("product_prices", "product_id = " + std::to_string(p.id())), 1);
}

TEST_F(ProductsTest, EditsAuditWhatChangedAndNeverTouchStock) {
    struct Case {
        const char* what;
        std::function<void(ProductInput&)> change;
        std::vector<std::string> actions;  // audit rows the edit adds
        int priceRows;                     // price-history rows the edit adds
    };
    const std::vector<Case> cases = {
        {"nothing", [](ProductInput&) {}, {}, 0},
        {"opening stock only", [](ProductInput& in) { in.openingStock = 7; }, {}, 0},
        {"price", [](ProductInput& in) { in.price = Money::fromMinor(13000); }, {"product.price"}, 1},
        {"cost", [](ProductInput& in) { in.cost = Money::fromMinor(9500); }, {"product.cost"}, 0},
        {"name", [](ProductInput& in) { in.name = "Молоко 2,5%"; }, {"product.changed"}, 0},
        {"unit", [](ProductInput& in) { in.unit = "л"; }, {"product.changed"}, 0},
        {"min stock", [](ProductInput& in) { in.minStock = 3; }, {"product.changed"}, 0},
        {"barcode", [](ProductInput& in) { in.barcode = "4600000000024"; }, {"product.changed"}, 0},
        {"maker and wholesale only",
         [](ProductInput& in) {
             in.wholesalePrice = Money::fromMinor(11000);
             in.maxStock = 40;
             in.manufacturer = "Ферма";
             in.country = "Россия";
             in.storagePlace = "Холодильник 2";
         },
         {},
         0},
        {"price, cost and category",
         [](ProductInput& in) {
             in.price = Money::fromMinor(1);
             in.cost = Money::fromMinor(2);
             in.category = "Другое";
         },
         {"product.price", "product.cost", "product.changed"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProductInput in = milk();
        // Each case creates a new card, so the barcode is left blank to avoid hitting the
        // duplicate rule on the second loop pass.
        in.barcode = "";
        in.openingStock = 4;
        const Product created = repo().products().saveProduct(in);
        // Price rows are counted after creation, so only rows added by the edit are measured.
        const std::int64_t prices = count("product_prices");

        in.id = created.id();
        c.change(in);
        const Product edited = repo().products().saveProduct(in);

        std::vector<std::string> expected{"product.created"};
        expected.insert(expected.end(), c.actions.begin(), c.actions.end());
        EXPECT_EQ(auditActions(created.id()), expected);
        EXPECT_EQ(count("product_prices"), prices + c.priceRows);
        EXPECT_DOUBLE_EQ(edited.stock(), 4);
        // The only movement is still the opening one; no edit adds a correction movement.
        EXPECT_EQ(count("stock_movements", "product_id = " + std::to_string(created.id())), 1);
    }
}

TEST_F(ProductsTest, PriceAuditRowsCarryOldAndNewAmounts) {
    ProductInput in = milk();
    const Product p = repo().products().saveProduct(in);
    in.id = p.id();
    in.price = Money::fromMinor(13000);
    in.cost = Money::fromMinor(9100);
    repo().products().saveProduct(in);

    const std::optional<SqlRow> price = db().queryOne("SELECT * FROM audit_log WHERE action = 'product.price'");
    ASSERT_TRUE(price);
    EXPECT_EQ((*price)["old_value"].text(), Money::fromMinor(12500).toString());
    EXPECT_EQ((*price)["new_value"].text(), Money::fromMinor(13000).toString());
    // The reason column of a price audit holds the product's name.
    EXPECT_EQ((*price)["reason"].text(), "Молоко 3,2%");
    const std::optional<SqlRow> cost = db().queryOne("SELECT * FROM audit_log WHERE action = 'product.cost'");
    ASSERT_TRUE(cost);
    EXPECT_EQ((*cost)["old_value"].text(), Money::fromMinor(9000).toString());
    EXPECT_EQ((*cost)["new_value"].text(), Money::fromMinor(9100).toString());
}

TEST_F(ProductsTest, ArchiveAndRestoreFlipTheFlagAndAuditTheName) {
    const Product p = repo().products().saveProduct(milk());
    repo().products().archiveProduct(p.id());
    // listProducts(true) lists archived products, and listProducts(false) lists only active ones.
    EXPECT_TRUE(repo().products().listProducts(true).front().archived());
    EXPECT_TRUE(repo().products().listProducts(false).empty());
    repo().products().restoreProduct(p.id());
    EXPECT_EQ(names(repo().products().listProducts()), std::vector<std::string>{"Молоко 3,2%"});

    const std::vector<SqlRow> rows = db().query(
        "SELECT action, old_value, new_value FROM audit_log WHERE action IN ('product.archived', 'product.restored') "
        "ORDER BY id");
    ASSERT_EQ(rows.size(), 2u);
    // Archiving moves the name into old_value, and restoring moves it into new_value, with the
    // other side left empty.
    EXPECT_EQ(rows[0]["old_value"].text(), "Молоко 3,2%");
    EXPECT_EQ(rows[0]["new_value"].text(), "");
    EXPECT_EQ(rows[1]["old_value"].text(), "");
    EXPECT_EQ(rows[1]["new_value"].text(), "Молоко 3,2%");
}

TEST_F(ProductsTest, ArchiveAndRestoreOfAnUnknownProductAreRefused) {
    const std::int64_t audits = count("audit_log");
    // Both calls use the same unknown id, and each must throw the same refusal without writing an
    // audit row.
    for (const auto& call : std::vector<std::function<void()>>{[&] { repo().products().archiveProduct(404); },
                                                               [&] { repo().products().restoreProduct(404); }}) {
        try {
            call();
            ADD_FAILURE() << "an unknown product was accepted";
        } catch (const FormatException& e) {
            EXPECT_STREQ(e.what(), "Товар не найден");
        }
    }
    EXPECT_EQ(count("audit_log"), audits);
}

TEST_F(ProductsTest, DeleteKeepsHistoryRowsWithTheName) {
    ProductInput in = milk();
    in.openingStock = 3;
    const Product sold = repo().products().saveProduct(in);
    const Product kept = repo().products().saveProduct([] {
        ProductInput k = milk();
        k.name = "Сыр";
        k.barcode = "";
        return k;
    }());
    // A movement of an older version, written before names were kept.
    insertMovement(sold.id(), 1, "");
    // A sale line and a document line reference the product. Together they give the usage counts
    // checked below.
    db().execute("INSERT INTO sales (total_minor) VALUES (12500)");
    const std::int64_t sale = db().lastInsertRowid();
    db().execute("INSERT INTO sale_items (sale_id, product_id, name, price_minor, qty) VALUES (?, ?, ?, 12500, 1)",
                 {sale, sold.id(), sold.name()});
    db().execute("INSERT INTO documents (type) VALUES ('receipt')");
    db().execute("INSERT INTO document_items (document_id, product_id, name, qty) VALUES (?, ?, ?, 2)",
                 {db().lastInsertRowid(), sold.id(), sold.name()});
    // Issuing one unit writes a consumption row against the opening batch, which must also outlive
    // the product.
    repo().costing().issue(sold.id(), sale, "sale", 1);
    EXPECT_EQ(repo().products().productUsage(sold.id()), (UsageCounts{1, 1}));

    repo().products().deleteProducts({sold.id()});

    // productsByBarcode includes archived products, so an empty result shows that the row itself
    // is gone.
    EXPECT_TRUE(repo().products().productsByBarcode(milk().barcode).empty());
    EXPECT_EQ(names(repo().products().listProducts()), std::vector<std::string>{"Сыр"});
    const std::optional<SqlRow> line = db().queryOne("SELECT * FROM sale_items WHERE sale_id = ?", {sale});
    ASSERT_TRUE(line);
    // The sale line is detached by setting product_id to NULL. Its name and price stay, so the
    // sale still reads correctly.
    EXPECT_TRUE((*line)["product_id"].isNull());
    EXPECT_EQ((*line)["name"].text(), "Молоко 3,2%");
    EXPECT_EQ((*line)["price_minor"].integer(), 12500);
    EXPECT_EQ(count("document_items", "product_id IS NULL AND name = 'Молоко 3,2%'"), 1);
    EXPECT_EQ(count("stock_batch_consumption", "product_id IS NULL"), 1);
    EXPECT_EQ(count("stock_movements", "product_id IS NULL AND product_name = 'Молоко 3,2%'"), 2);
    EXPECT_EQ(count("stock_batches", "product_id IS NULL AND product_name = 'Молоко 3,2%'"), 1);
    // Price history is removed with the product, not detached.
    EXPECT_EQ(count("product_prices", "product_id = " + std::to_string(sold.id())), 0);
    EXPECT_EQ(count("audit_log", "action = 'product.deleted' AND old_value = 'Молоко 3,2%'"), 1);
    // The other card is untouched and still has no usage.
    EXPECT_EQ(repo().products().productUsage(kept.id()), (UsageCounts{0, 0}));
}

// The batches of a deleted product keep their rest as history, grouped under no product: every
// read by product passes them by, and none of that stock is counted any more.
TEST_F(ProductsTest, AProductDeletedWithStockIsCountedNowhere) {
    ProductInput in = milk();
    in.openingStock = 5;
    const Product gone = repo().products().saveProduct(in);
    in = milk();
    in.name = "Сыр";
    in.barcode = "";
    in.openingStock = 2;
    in.cost = Money::fromMinor(30000);
    const Product kept = repo().products().saveProduct(in);
    // The kept card's value is 2 units at a cost of 30000, which is 60000.
    const Money keptValue = Money::fromMinor(60000);
    ASSERT_EQ(repo().products().productUsage(gone.id()), (UsageCounts{0, 0}));

    repo().products().deleteProducts({gone.id()});
    // The deleted product's batch keeps its quantity left, but with no product_id.
    ASSERT_EQ(count("stock_batches", "product_id IS NULL AND qty_left > 0"), 1) << "the batch stays as history";

    // The detached batch must not show up as a stock discrepancy.
    EXPECT_TRUE(repo().stockIntegrity().checkStockIntegrity().empty());
    // The report window ends one day (86400 seconds) after now, so every movement so far falls
    // inside it.
    const Instant to = AppClock().now() + 86400;
    const std::vector<TurnoverRow> turnover = repo().reports().turnoverReport(std::nullopt, to);
    ASSERT_EQ(turnover.size(), 1u);
    EXPECT_EQ(turnover[0].id(), kept.id());
    const ReportsRepository::TurnoverOutline outline = repo().reports().turnoverOutline(std::nullopt, to);
    EXPECT_EQ(outline.ids, std::vector<std::int64_t>{kept.id()});
    // The closing value matches the kept card alone; the deleted batch's rest adds nothing.
    EXPECT_EQ(outline.closingValue, keptValue);
    EXPECT_EQ(outline.discrepancyCount, 0u);
    EXPECT_EQ(repo().reports().stockValue(), keptValue);
    EXPECT_EQ(repo().costing().stockValue(), keptValue);
    // The control report, the stock valuation in reports and the one in costing must all agree on
    // the same 60000.
    const ControlReport report = repo().controlReports().controlReport(AppClock().now(), AppClock().now());
    EXPECT_EQ(report.summary().stockValue(), keptValue);
    EXPECT_EQ(report.productCount(), 1u);
}

TEST_F(ProductsTest, DeleteRemovesAllProductsOrNone) {
    const std::int64_t a = insertProduct("Хлеб");
    const std::int64_t b = insertProduct("Соль");
    // The missing id 999 in the middle refuses the whole call: neither real product is removed and
    // no audit is written.
    EXPECT_THROW(repo().products().deleteProducts({a, 999, b}), FormatException);
    EXPECT_EQ(count("products"), 2);
    EXPECT_EQ(count("audit_log", "action = 'product.deleted'"), 0);

    // An empty list is a no-op, not an error.
    repo().products().deleteProducts({});
    EXPECT_EQ(count("products"), 2);
    // The order of ids does not matter, and each deleted product gets its own audit row.
    repo().products().deleteProducts({b, a});
    EXPECT_EQ(count("products"), 0);
    EXPECT_EQ(count("audit_log", "action = 'product.deleted'"), 2);
}

TEST_F(ProductsTest, SearchIgnoresCyrillicCaseAndKeepsWildcards) {
    // Inserts rows directly, storing blank barcodes and SKUs as NULL as saveProduct does.
    const auto add = [&](const std::string& name, const std::string& barcode, const std::string& sku) {
        db().execute(
            "INSERT INTO products (name, barcode, sku) VALUES (?, ?, ?)",
            {name, barcode.empty() ? SqlValue() : SqlValue(barcode), sku.empty() ? SqlValue() : SqlValue(sku)});
    };
    add("Молоко деревенское", "4601234567890", "");
    add("йогурт МОЛОЧНЫЙ", "", "yog-7");
    add("Ель ёлочная", "", "");
    add("Хлеб 100_г", "", "");
    add("Хлеб 1000г", "", "MOLD-1");
    // The third argument of 1 makes this product archived, as the archived-only search at the end
    // shows.
    insertProduct("Молоко в архиве", 0, 1);

    struct Case {
        const char* search;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"молоко", {"Молоко деревенское"}},
        {"  МОЛ ", {"йогурт МОЛОЧНЫЙ", "Молоко деревенское"}},  // the SKU "MOLD-1" is Latin
        {"мол", {"йогурт МОЛОЧНЫЙ", "Молоко деревенское"}},
        {"mold", {"Хлеб 1000г"}},  // SKU, Latin case
        {"YOG", {"йогурт МОЛОЧНЫЙ"}},
        {"45678", {"Молоко деревенское"}},  // inside the barcode
        {"ЁЛОЧ", {"Ель ёлочная"}},
        // "_" is any one letter; in the Russian order punctuation sorts before digits.
        {"100_г", {"Хлеб 100_г", "Хлеб 1000г"}},
        {"хлеб%г", {"Хлеб 100_г", "Хлеб 1000г"}},
        {"%", {"Ель ёлочная", "йогурт МОЛОЧНЫЙ", "Молоко деревенское", "Хлеб 100_г", "Хлеб 1000г"}},
        {"чай", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(names(repo().products().listProducts(false, c.search)), c.expected) << "search «" << c.search << "»";
    }
    EXPECT_EQ(names(repo().products().listProducts(true, "МОЛОКО")), std::vector<std::string>{"Молоко в архиве"});
}

TEST_F(ProductsTest, SearchFollowsEveryChangeOfTheCatalogue) {
    const auto found = [&](const std::string& search) { return names(repo().products().listProducts(false, search)); };
    // The index is built lazily here, and the later checks show that it is then kept in step with
    // every write.
    EXPECT_TRUE(found("кефир").empty());  // builds the search index on an empty catalogue

    ProductInput in = milk();
    in.name = "Кефир 1%";
    const Product kefir = repo().products().saveProduct(in);
    EXPECT_EQ(found("КЕФИР"), std::vector<std::string>{"Кефир 1%"});
    // A search that is a substring of the barcode finds the card.
    EXPECT_EQ(found("0000000017"), std::vector<std::string>{"Кефир 1%"});

    in.id = kefir.id();
    in.name = "Ряженка";
    in.barcode = "2900000000012";
    in.sku = "RZH";
    repo().products().saveProduct(in);
    // After the edit, the old name and the old barcode no longer find the card, and the new name
    // and SKU do.
    EXPECT_TRUE(found("кефир").empty());
    EXPECT_TRUE(found("0000000017").empty());
    EXPECT_EQ(found("ряж"), std::vector<std::string>{"Ряженка"});
    EXPECT_EQ(found("rzh"), std::vector<std::string>{"Ряженка"});

    repo().products().archiveProduct(kefir.id());
    // Archiving removes the card from active searches only; it is still found among archived ones.
    EXPECT_TRUE(found("ряж").empty());
    EXPECT_EQ(names(repo().products().listProducts(true, "ряж")), std::vector<std::string>{"Ряженка"});
    repo().products().deleteProducts({kefir.id()});
    // Deleting removes it from archived searches too.
    EXPECT_TRUE(repo().products().listProducts(true, "ряж").empty());

    // A product added and then rolled back leaves no trace in the search either.
    EXPECT_THROW(databaseService().transaction([&] {
        ProductInput tea = milk();
        tea.name = "Чай зелёный";
        repo().products().saveProduct(tea);
        // Inside the transaction, the search already sees the uncommitted card.
        EXPECT_EQ(found("зелён"), std::vector<std::string>{"Чай зелёный"});
        throw FormatException("отмена");
    }),
                 FormatException);
    EXPECT_TRUE(found("зелён").empty());
}

TEST_F(ProductsTest, SearchSeesProductsWrittenByAnotherConnection) {
    insertProduct("Сыр российский");
    EXPECT_EQ(names(repo().products().listProducts(false, "сыр")), std::vector<std::string>{"Сыр российский"});

    {
        // A second connection writes straight to the file, bypassing the repository, and is closed
        // at the end of the block.
        SqliteConnection other(db().path());
        other.execute("INSERT INTO products (name) VALUES ('Сырок глазированный')");
        other.execute("UPDATE products SET name = 'Брынза' WHERE name = 'Сыр российский'");
    }
    // The inserted name is found and the renamed one is not, so the search reflects the other
    // connection's writes.
    EXPECT_EQ(names(repo().products().listProducts(false, "СЫР")), std::vector<std::string>{"Сырок глазированный"});
}

TEST(ProductSearchIndexTest, ASearchIsItsFoldedTextBetweenTheWildcards) {
    test::TempDir dir;
    SqliteConnection db(dir.file("x.db"));
    struct Case {
        const char* text;
        std::vector<std::string> runs;
        std::size_t anyCharacters;
    };
    for (const Case& c : std::vector<Case>{
             {"МОЛ", {"мол"}, 0},
             {"м", {"м"}, 0},
             {"", {}, 0},
             {"%", {}, 0},
             {"Хлеб%г", {"хлеб", "г"}, 0},
             {"abc_DEF", {"abc", "def"}, 1},
             {"_%_", {}, 2},
             {"a\"b c", {"a\"b c"}, 0},
             {"ЁЖИК", {"ёжик"}, 0},
             {"Straße", {"strasse"}, 0},
         }) {
        const ProductSearchIndex::Search search = ProductSearchIndex::searchFor(db, c.text);
        // The LIKE pattern is always the raw text wrapped in "%", not the folded text.
        EXPECT_EQ(search.pattern, std::string("%") + c.text + "%");
        // runs are the case-folded pieces between wildcards, with empty pieces dropped, and
        // anyCharacters counts the "_" characters.
        EXPECT_EQ(search.runs, c.runs) << c.text;
        EXPECT_EQ(search.anyCharacters, c.anyCharacters) << c.text;
    }
}

TEST_F(ProductsTest, ListsAreOrderedByNameIgnoringCyrillicCase) {
    for (const char* name : {"вишня", "Банан", "апельсин", "Ананас", "банан"}) insertProduct(name);
    insertProduct("Абрикос", 0, 1);
    const std::vector<std::string> listed = names(repo().products().listProducts());
    // Five, because the archived Абрикос is left out of the default active list.
    ASSERT_EQ(listed.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(listed.begin(), listed.begin() + 2),
              (std::vector<std::string>{"Ананас", "апельсин"}));
    EXPECT_EQ(listed.back(), "вишня");
    EXPECT_EQ(names(repo().products().listProducts(true)), std::vector<std::string>{"Абрикос"});
}

TEST_F(ProductsTest, ListsFollowTheRussianAlphabetWithYoAmongYe) {
    for (const char* name : {"Яблоко", "Молоко", "Кефир", "молоко", "Ёжик", "Milk", "Ежевика"}) insertProduct(name);
    EXPECT_EQ(names(repo().products().listProducts()),
              (std::vector<std::string>{"Ежевика", "Ёжик", "Кефир", "Молоко", "молоко", "Яблоко", "Milk"}));
    EXPECT_EQ(names(repo().products().listProducts(false, "о")),
              (std::vector<std::string>{"Молоко", "молоко", "Яблоко"}));
}

TEST_F(ProductsTest, FindByBarcodeMatchesExactlyActiveFirst) {
    // Files whose barcodes were shared when they were upgraded have no unique index.
    db().exec("DROP INDEX idx_products_barcode_unique");
    db().execute("INSERT INTO products (name, barcode, archived) VALUES ('Старый', '4600001', 1)");
    db().execute("INSERT INTO products (name, barcode) VALUES ('Первый', '4600001')");
    db().execute("INSERT INTO products (name, barcode) VALUES ('Второй', '4600001')");
    db().execute("INSERT INTO products (name, barcode) VALUES ('Другой', '46000012')");

    // The lookup trims spaces and the newline. It returns the first active holder rather than the
    // archived one inserted earlier.
    const std::optional<Product> found = repo().products().productByBarcode(" 4600001\n");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name(), "Первый");
    EXPECT_EQ(names(repo().products().productsByBarcode("4600001")),
              (std::vector<std::string>{"Первый", "Второй", "Старый"}));
    // A prefix of a barcode does not match.
    EXPECT_FALSE(repo().products().productByBarcode("460000"));

    db().execute("UPDATE products SET archived = 1 WHERE archived = 0 AND barcode = '4600001'");
    EXPECT_FALSE(repo().products().productByBarcode("4600001"));
    // With every holder archived, the single lookup finds nothing, while the list still returns
    // all three.
    EXPECT_EQ(repo().products().productsByBarcode("4600001").size(), 3u);
}

TEST_F(ProductsTest, BlankBarcodeFindsNothingEvenWhenAnOldRowHasAnEmptyOne) {
    db().execute("INSERT INTO products (name, barcode) VALUES ('Без кода', '')");
    db().execute("INSERT INTO products (name, barcode, archived) VALUES ('Старый без кода', '', 1)");
    for (const char* code : {"", " ", "\t\n "}) {
        SCOPED_TRACE(testing::PrintToString(code));
        // Blank or whitespace-only input is never looked up, so the rows with an empty barcode are
        // not returned.
        EXPECT_FALSE(repo().products().productByBarcode(code));
        EXPECT_TRUE(repo().products().productsByBarcode(code).empty());
    }
}

TEST_F(ProductsTest, UniqueCodeSkipsBarcodesAnyProductHolds) {
    AppClock::FixedNow clock(1'767'225'600);  // 1767225600000000 microseconds
    const std::string first = repo().products().generateUniqueProductCode();
    // U followed by the last thirteen digits of the sixteen-digit microsecond count.
    EXPECT_EQ(first, "U7225600000000");
    // Generating a code does not store it, so the same code comes back until some product holds
    // it.
    EXPECT_EQ(repo().products().generateUniqueProductCode(), first);  // nothing holds it yet

    db().execute("INSERT INTO products (name, barcode, archived) VALUES ('А', ?, 1)", {first});
    // An archived holder still counts as taken, so the first free suffix, 1, is appended.
    EXPECT_EQ(repo().products().generateUniqueProductCode(), first + "1");
    db().execute("INSERT INTO products (name, barcode) VALUES ('Б', ?)", {first + "1"});
    EXPECT_EQ(repo().products().generateUniqueProductCode(), first + "2");
}

TEST_F(ProductsTest, UniqueCodeGivesUpAfterAThousandAttempts) {
    AppClock::FixedNow clock(1'767'225'600);
    db().execute("INSERT INTO products (name, barcode) VALUES ('0', 'U7225600000000')");
    // Together with the row above, this fills the base code and every suffix from 1 to 999: a
    // thousand taken codes in all.
    db().exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 999) "
        "INSERT INTO products (name, barcode) SELECT i, 'U7225600000000' || i FROM n");
    try {
        repo().products().generateUniqueProductCode();
        FAIL() << "a code was found";
    } catch (const FormatException& e) {
        EXPECT_STREQ(e.what(), "Не удалось создать уникальный код");
    }
}

}  // namespace
}  // namespace kavro
