/*
 * Builds a benchmark shop database in a scratch folder and fills it, inside one transaction, with
 * products, receipt documents whose lines become stock batches and "in" movements, and sales whose
 * lines consume those batches with "out" movements and consumption rows. A fixed-seed generator
 * drives every random choice, and times are drawn relative to the current clock. SeededDatabase
 * owns the DatabaseService and a KavroRepository built over it; shared keeps one built instance
 * per size, and close and open release and reacquire the connection on the same folder.
 * keptSeededShop seeds once into the system temporary folder and reuses that result across runs,
 * copyKeptShop gives a run its own flushed copy, and openScratchDatabase points HOME at the folder
 * only for the duration of the open.
 */
#include "seeded_database.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "core/time/app_clock.h"
#include "core/time/period.h"
#include "data/db/sqlite_connection.h"
#include "data/repositories/kavro_repository.h"
#include "data/services/database/database_service.h"

namespace kavro::bench {

namespace {

// About a hundred kinds of goods, so a typical three-letter start of a word hits a few percent of them.
constexpr std::array kGoods = {"Молоко",
                               "Кефир",
                               "Ряженка",
                               "Йогурт питьевой",
                               "Творог",
                               "Сметана",
                               "Сыр полутвёрдый",
                               "Сырок глазированный",
                               "Масло сливочное",
                               "Хлеб ржаной",
                               "Хлеб пшеничный",
                               "Батон нарезной",
                               "Булочка сдобная",
                               "Лаваш",
                               "Печенье",
                               "Пряники",
                               "Вафли",
                               "Шоколад",
                               "Конфеты",
                               "Зефир",
                               "Мармелад",
                               "Чай чёрный",
                               "Чай зелёный",
                               "Кофе молотый",
                               "Кофе в зёрнах",
                               "Какао",
                               "Сахар",
                               "Соль",
                               "Мука пшеничная",
                               "Рис",
                               "Гречка",
                               "Пшено",
                               "Макароны",
                               "Вермишель",
                               "Овсяные хлопья",
                               "Подсолнечное масло",
                               "Оливковое масло",
                               "Уксус",
                               "Колбаса варёная",
                               "Колбаса копчёная",
                               "Сосиски",
                               "Сардельки",
                               "Ветчина",
                               "Бекон",
                               "Пельмени",
                               "Вареники",
                               "Котлеты",
                               "Фарш",
                               "Куриное филе",
                               "Яйца куриные",
                               "Сок яблочный",
                               "Сок апельсиновый",
                               "Нектар персиковый",
                               "Вода минеральная",
                               "Вода питьевая",
                               "Лимонад",
                               "Квас",
                               "Морс клюквенный",
                               "Компот",
                               "Мороженое",
                               "Майонез",
                               "Кетчуп",
                               "Горчица",
                               "Соус томатный",
                               "Горошек зелёный",
                               "Кукуруза",
                               "Фасоль",
                               "Тушёнка",
                               "Шпроты",
                               "Сельдь",
                               "Скумбрия",
                               "Креветки",
                               "Огурцы",
                               "Томаты",
                               "Картофель",
                               "Морковь",
                               "Лук репчатый",
                               "Капуста",
                               "Яблоки",
                               "Бананы",
                               "Апельсины",
                               "Лимоны",
                               "Изюм",
                               "Орехи грецкие",
                               "Семечки",
                               "Сухарики",
                               "Чипсы",
                               "Попкорн",
                               "Зубная паста",
                               "Зубная щётка",
                               "Мыло",
                               "Шампунь",
                               "Гель для душа",
                               "Стиральный порошок",
                               "Средство для посуды",
                               "Салфетки",
                               "Бумага туалетная",
                               "Пакеты для мусора",
                               "Батарейки",
                               "Спички",
                               "Свечи"};
// Each product name takes one entry from kGoods, kKinds and kMakers and one from kSizes, in that
// order, so a seed with more products than the product of the list lengths must repeat names;
// nothing here requires names to be unique.
constexpr std::array kKinds = {"классический", "отборный",   "домашний",   "фермерский",   "детский",
                               "с ванилью",    "клубничный", "без сахара", "традиционный", "премиум",
                               "лёгкий",       "нежный",     "к завтраку", "экономный",    "особый"};
constexpr std::array kMakers = {"Северная ферма",  "Золотое поле", "Весёлый луг",       "Вкусный двор",
                                "Сибирская марка", "Добрый край",  "Волжские просторы", "Уральский дом",
                                "Лесная поляна",   "Кубанское"};
constexpr std::array kSizes = {"1 л", "0,5 л", "0,9 л", "200 г", "400 г", "900 г", "1 кг", "5 кг", "10 шт", "120 г"};
// The category is drawn independently of the good, so it need not match the product's kind.
constexpr std::array kCategories = {"Молочное", "Бакалея", "Хлеб", "Напитки", "Кондитерское", "Мясное", "Бытовое"};

template <typename T, std::size_t N>
const T& pick(const std::array<T, N>& items, std::mt19937_64& rng) {
    // One draw from rng per call, uniform over indices 0 to N - 1; the result refers into the
    // constexpr array, so it stays valid for the whole program.
    return items[std::uniform_int_distribution<std::size_t>(0, N - 1)(rng)];
}

// A prepared insert run once per row.
class Inserter {
public:
    // The statement is prepared once and reused for every row; the connection is held by reference
    // and must outlive the Inserter.
    Inserter(SqliteConnection& db, const std::string& sql) : db_(db), statement_(db.prepare(sql)) {}
    // Resetting after the step leaves the statement ready to be bound again for the next row. The
    // returned rowid is only meaningful for an INSERT; the UPDATE run through an Inserter further
    // down ignores it.
    std::int64_t operator()(const std::vector<SqlValue>& values) {
        statement_.bindAll(values);
        statement_.step();
        statement_.reset();
        return db_.lastInsertRowid();
    }

private:
    SqliteConnection& db_;
    SqliteStatement statement_;
};

// In-memory copy of one stock_batches row: its id, its unit cost and its qty_left. It is kept in
// step with the SQL updates, so sales can pick batches without reading the table back.
struct OpenBatch {
    std::int64_t id;
    std::int64_t costMinor;
    double left;
};

}  // namespace

// Compares all five fields lexicographically so SeedSize can key the map in shared(); sizes that
// differ in any field, including archivedShare, get separate databases.
bool operator<(const SeedSize& a, const SeedSize& b) {
    return std::tie(a.products, a.batchesPerProduct, a.receiptsPerProduct, a.linesPerReceipt, a.archivedShare) <
           std::tie(b.products, b.batchesPerProduct, b.receiptsPerProduct, b.linesPerReceipt, b.archivedShare);
}

// The whole seed runs here, so constructing one is the expensive step. folder_ is declared before
// database_, so it exists before the open and is destroyed only after the database is released.
SeededDatabase::SeededDatabase(const SeedSize& size) : size_(size), folder_("kavro-bench") {
    database_ = openScratchDatabase(folder_.path());
    repository_ = std::make_unique<KavroRepository>(*database_);
    seed();
}

SeededDatabase::~SeededDatabase() { close(); }

// repository_ was built over *database_, so it is released first; calling close twice is harmless
// because resetting an empty pointer does nothing.
void SeededDatabase::close() {
    repository_.reset();
    database_.reset();
}

// Does nothing while a database is open; otherwise it reopens the same seeded file, and counts_
// keep the figures from the original seed.
void SeededDatabase::open() {
    if (database_) return;
    database_ = openScratchDatabase(folder_.path());
    repository_ = std::make_unique<KavroRepository>(*database_);
}

// The map lives for the whole program, and each instance sits behind a unique_ptr, so a returned
// reference stays valid across later calls for other sizes.
SeededDatabase& SeededDatabase::shared(const SeedSize& size) {
    static std::map<SeedSize, std::unique_ptr<SeededDatabase>> built;
    std::unique_ptr<SeededDatabase>& slot = built[size];
    if (!slot) slot = std::make_unique<SeededDatabase>(size);
    return *slot;
}

void SeededDatabase::seed() {
    // A fixed seed makes the product, batch and sale choices repeatable from one build to the
    // next.
    std::mt19937_64 rng(20260101);
    const Instant now = AppClock().now();
    // Instant counts seconds here: 365 × 24 × 3600 = 31 536 000.
    const Instant yearAgo = now - 365 * 24 * 3600;
    // Draws a time uniformly from the closed range [from, to] and formats it as the SQL text
    // stored in created_at-style columns.
    const auto at = [&](Instant from, Instant to) {
        return Period::formatForSql(std::uniform_int_distribution<Instant>(from, to)(rng));
    };

    // All inserts run in one transaction, so the seed commits once rather than once per row.
    database_->transaction([&] {
        SqliteConnection& db = database_->db();
        db.execute("INSERT INTO suppliers (name) VALUES ('ООО «Северная ферма»'), ('ИП Петров'), ('ООО «Опт-Торг»')");

        Inserter product(db,
                         "INSERT INTO products (name, barcode, sku, category, unit, price_minor, cost_minor, "
                         "avg_cost_minor, stock, min_stock, archived) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?)");
        // Receipt documents are written with total_minor 0, and nothing below recomputes it; only
        // the sales totals are filled in afterwards.
        Inserter document(
            db,
            "INSERT INTO documents (type, status, supplier_id, number, total_minor, created_at, posted_at) "
            "VALUES ('receipt', 'posted', ?, ?, 0, ?, ?)");
        Inserter documentLine(
            db,
            "INSERT INTO document_items (document_id, product_id, name, qty, cost_minor, price_minor) "
            "VALUES (?, ?, ?, ?, ?, ?)");
        Inserter batch(db,
                       "INSERT INTO stock_batches (product_id, document_id, supplier_id, received_at, cost_minor, "
                       "qty, qty_left) VALUES (?, ?, ?, ?, ?, ?, ?)");
        Inserter movement(db,
                          "INSERT INTO stock_movements (product_id, product_name, type, qty, reason, ref_type, ref_id, "
                          "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        // Sales start with zero totals; the two UPDATEs after the loops derive them from their
        // lines.
        Inserter sale(db,
                      "INSERT INTO sales (total_minor, cost_total_minor, payment_method, paid_minor, cash_minor, "
                      "created_at) VALUES (0, 0, ?, 0, 0, ?)");
        Inserter saleLine(db,
                          "INSERT INTO sale_items (sale_id, product_id, name, price_minor, cost_minor, qty) "
                          "VALUES (?, ?, ?, ?, ?, ?)");
        Inserter consumption(db,
                             "INSERT INTO stock_batch_consumption (batch_id, product_id, ref_type, ref_id, qty, "
                             "cost_minor) VALUES (?, ?, 'sale', ?, ?, ?)");

        // The seeding loops' private view of a product: its batches in the order they were
        // inserted and a running stock figure, so sales can be generated without querying the
        // database.
        struct Card {
            std::int64_t id;
            std::string name;
            std::int64_t priceMinor;
            std::int64_t costMinor;
            bool archived;
            std::vector<OpenBatch> batches;
            double stock = 0;
        };
        std::vector<Card> cards;
        cards.reserve(static_cast<std::size_t>(size_.products));
        std::bernoulli_distribution archived(size_.archivedShare);
        std::bernoulli_distribution hasSku(0.6);
        for (int i = 0; i < size_.products; ++i) {
            std::string name = std::string(pick(kGoods, rng)) + " " + pick(kKinds, rng) + " «" + pick(kMakers, rng) +
                               "» " + pick(kSizes, rng);
            const std::int64_t cost = std::uniform_int_distribution<std::int64_t>(1'000, 150'000)(rng);
            // Marks the cost up by 15 to 60 percent, with integer division truncating: cost 10 000
            // and a draw of 37 give 10 000 + 370 000 / 100 = 13 700.
            const std::int64_t price = cost + cost * std::uniform_int_distribution<std::int64_t>(15, 60)(rng) / 100;
            const bool isArchived = archived(rng);
            // EAN-13 of a Russian maker: "46", ten digits unique to the product, a check digit.
            std::string barcode = "46" + std::to_string(1'000'000'000LL + (i * 7'919LL) % 9'000'000'000LL);
            int sum = 0;
            // Weights alternate 1, 3, 1, … over the twelve digits. For i = 0 the barcode is
            // 461000000000, so the sum is 4 + 18 + 1 = 23 and the check digit is (10 − 3) % 10 =
            // 7.
            for (std::size_t d = 0; d < barcode.size(); ++d) sum += (barcode[d] - '0') * (d % 2 == 0 ? 1 : 3);
            barcode += static_cast<char>('0' + (10 - sum % 10) % 10);
            // About 60 percent of products get an SKU of "A-" followed by 100 000 + i, and the
            // rest get NULL; min_stock cycles from 0 to 6 with i.
            const std::int64_t id =
                product({name, barcode, hasSku(rng) ? SqlValue("A-" + std::to_string(100'000 + i)) : SqlValue(),
                         std::string(pick(kCategories, rng)), "шт", price, cost, cost, static_cast<double>(i % 7),
                         isArchived ? 1 : 0});
            // stock starts at 0 to match the inserted row; the receipt loop adds to it and the
            // sale loop subtracts from it.
            cards.push_back({id, std::move(name), price, cost, isArchived, {}});
        }
        counts_.products = size_.products;

        // Receipts of goods: documents of 20 lines, each line a batch and an "in" movement.
        const auto batchCount = static_cast<std::int64_t>(size_.batchesPerProduct * size_.products);
        // Batch b joins the document opened at the last multiple of 20, so batches 0 to 19 share
        // the first document, and documentAt gives all of them the same receipt time.
        std::int64_t documentId = 0;
        std::string documentAt;
        for (std::int64_t b = 0; b < batchCount; ++b) {
            // Supplier ids 1 to 3 rely on the three supplier rows above getting rowids 1 to 3 in a
            // fresh table.
            const std::int64_t supplier = 1 + b % 3;
            if (b % 20 == 0) {
                // Receipts fall between a year ago and 30 days ago, while sales fall within the
                // last 29 days, so every batch exists before any sale that consumes it.
                documentAt = at(yearAgo, now - 30 * 24 * 3600);
                documentId =
                    document({supplier, "ПН-2025-" + std::to_string(100'000 + b / 20), documentAt, documentAt});
                ++counts_.documents;
            }
            // Products are picked uniformly with repetition, so some get several batches and some
            // none; archived products can receive batches too.
            Card& card =
                cards[static_cast<std::size_t>(std::uniform_int_distribution<int>(0, size_.products - 1)(rng))];
            const double qty = std::uniform_int_distribution<int>(5, 50)(rng);
            // The batch cost varies by up to 10 percent around the product's cost, truncated: 1
            // 000 with a draw of 95 gives 950.
            const std::int64_t cost = card.costMinor * std::uniform_int_distribution<std::int64_t>(90, 110)(rng) / 100;
            documentLine({documentId, card.id, card.name, qty, cost, card.priceMinor});
            const std::int64_t batchId = batch({card.id, documentId, supplier, documentAt, cost, qty, qty});
            movement({card.id, card.name, "in", qty, "Поступление", "document", documentId, documentAt});
            // The batch's remaining quantity starts equal to its received quantity, matching the
            // qty_left column just inserted.
            card.batches.push_back({batchId, cost, qty});
            card.stock += qty;
            ++counts_.batches;
            ++counts_.movements;
        }

        // A year of sales, a few lines each, consuming batches oldest first.
        const auto receiptCount = static_cast<std::int64_t>(size_.receiptsPerProduct * size_.products);
        std::bernoulli_distribution cash(0.55);
        for (std::int64_t r = 0; r < receiptCount; ++r) {
            // Sale times are drawn separately for each receipt, so rows in the sales table are not
            // in time order.
            const std::string soldAt = at(now - 29 * 24 * 3600, now);
            const std::int64_t saleId = sale({cash(rng) ? "cash" : "card", soldAt});
            ++counts_.receipts;
            // A skipped line is not replaced, so a receipt can end up with fewer lines than
            // linesPerReceipt, even none; counts_.saleLines counts only the lines actually
            // written.
            for (int l = 0; l < size_.linesPerReceipt; ++l) {
                Card& card =
                    cards[static_cast<std::size_t>(std::uniform_int_distribution<int>(0, size_.products - 1)(rng))];
                // Every quantity here is a whole number, so a stock below 1 means the product has
                // run out.
                if (card.archived || card.stock < 1) continue;
                // Sells 1 to 3 units, capped by what is left: a stock of 2 with a draw of 3 sells
                // 2.
                const double qty =
                    std::min(card.stock, static_cast<double>(std::uniform_int_distribution<int>(1, 3)(rng)));
                // The sale line records the product's list cost, while each consumption row
                // records the cost of the batch it came from.
                saleLine({saleId, card.id, card.name, card.priceMinor, card.costMinor, qty});
                movement({card.id, card.name, "out", -qty, "Продажа", "sale", saleId, soldAt});
                double remaining = qty;
                // Batches are drained in the order they were inserted. With batches holding 2 and
                // 5 and a sale of 3, the first gives 2 and the second 1; emptied batches are
                // passed over by the take <= 0 check.
                for (OpenBatch& open : card.batches) {
                    if (remaining <= 0) break;
                    const double take = std::min(open.left, remaining);
                    if (take <= 0) continue;
                    // Keeps qty_left in the table equal to open.left, so the database and the
                    // in-memory batches agree after every sale.
                    db.execute("UPDATE stock_batches SET qty_left = qty_left - ? WHERE id = ?", {take, open.id});
                    consumption({open.id, card.id, saleId, take, open.costMinor});
                    open.left -= take;
                    remaining -= take;
                }
                // qty never exceeds stock, and stock equals the sum of the batches' remaining
                // quantities, so the loop above always covers the full quantity.
                card.stock -= qty;
                ++counts_.saleLines;
                ++counts_.movements;
            }
        }
        // Receipt totals follow their lines, and every card's stock equals its journal.
        db.exec(
            "UPDATE sales SET total_minor = (SELECT COALESCE(SUM(CAST(ROUND(price_minor * qty) AS INTEGER)), 0) "
            "FROM sale_items WHERE sale_id = sales.id), cost_total_minor = (SELECT COALESCE(SUM(CAST(ROUND("
            "cost_minor * qty) AS INTEGER)), 0) FROM sale_items WHERE sale_id = sales.id)");
        // Runs after the totals have been set: every sale counts as paid in full, with the whole
        // amount in either the cash or the cashless column according to payment_method.
        db.exec(
            "UPDATE sales SET paid_minor = total_minor, cash_minor = CASE payment_method WHEN 'cash' "
            "THEN total_minor ELSE 0 END, cashless_minor = CASE payment_method WHEN 'cash' THEN 0 "
            "ELSE total_minor END");
        // The Inserter is reused for an UPDATE; the rowid it returns is ignored.
        Inserter stock(db, "UPDATE products SET stock = ? WHERE id = ?");
        for (const Card& card : cards) {
            // Products were inserted with stock 0, so only products left with nonzero stock need a
            // write.
            if (card.stock != 0) stock({card.stock, card.id});
        }
    });
    // A file in daily use has its pages in the database itself, not in a write-ahead log this large.
    database_->db().exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

// receiptsPerProduct ≈ 1.111 gives 300 000 × 1.111 ≈ 333 333 receipts, and at the default 3 lines
// each that is about 10^6 sale lines attempted, fewer once skipped lines are counted.
SeedSize largestShop() { return {.products = 300'000, .receiptsPerProduct = 1'000'000.0 / 3.0 / 300'000}; }

std::filesystem::path keptSeededShop(const SeedSize& size, const std::string& make) {
    namespace fs = std::filesystem;
    // The folder name holds only the product count and make, so sizes that differ in other fields
    // must use different makes to avoid sharing a shop.
    const fs::path folder = fs::temp_directory_path() / ("kavro-kept-" + std::to_string(size.products) + "-" + make);
    // The presence of the final file is taken as proof of a finished seed.
    if (fs::exists(folder / "Kavro" / "kavro.db")) return folder;
    std::fprintf(stderr, "seeding a shop of %d products into %s\n", size.products, folder.c_str());
    // The shop is seeded into its own temporary folder; closing it lets the file be copied, and
    // the folder is removed when shop goes out of scope at the end of the function.
    SeededDatabase shop(size);
    shop.close();
    // Named only once whole, so that a run stopped half-way seeds it again.
    const fs::path building = folder.string() + ".building";
    // Clears any leftover from a run that stopped during the copy.
    fs::remove_all(building);
    copyKeptShop(shop.folder(), building);
    // building sits beside folder, so the rename stays within one directory.
    fs::rename(building, folder);
    return folder;
}

// Copies only the main database file; this relies on seed ending with a truncating checkpoint, so
// the write-ahead log holds nothing more.
void copyKeptShop(const std::filesystem::path& kept, const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    fs::create_directories(folder / "Kavro");
    const fs::path copy = folder / "Kavro" / "kavro.db";
    fs::copy_file(kept / "Kavro" / "kavro.db", copy, fs::copy_options::overwrite_existing);
    // On the disk before the run, as a shop's file is: otherwise the run's first flush of the file
    // writes the whole copy out of the system's cache, and a commit made meanwhile waits for it.
    const int file = ::open(copy.c_str(), O_RDWR);
    // Throws when the copy cannot be opened or flushed.
    if (file < 0 || ::fsync(file) != 0) throw std::runtime_error("cannot flush " + copy.string());
    ::close(file);
}

std::unique_ptr<DatabaseService> openScratchDatabase(const std::filesystem::path& folder) {
    const char* home = getenv("HOME");
    // Copies the old value before setenv, because the pointer returned by getenv may not survive a
    // change to the environment.
    const std::optional<std::string> previous = home ? std::optional<std::string>(home) : std::nullopt;
    setenv("HOME", folder.c_str(), 1);
    auto database = DatabaseService::open(folder.string());
    // Puts HOME back exactly as it was, unsetting it if it had no value before.
    if (previous)
        setenv("HOME", previous->c_str(), 1);
    else
        unsetenv("HOME");
    return database;
}

}  // namespace kavro::bench
