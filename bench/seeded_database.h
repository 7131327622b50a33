#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "support/temp_dir.h"

namespace kavro {
class DatabaseService;
class KavroRepository;
}  // namespace kavro

namespace kavro::bench {

// How big a seeded shop is; the other figures follow the product count in a small shop's proportions.
struct SeedSize {
    int products = 100'000;
    double batchesPerProduct = 2.0;   // receipts of goods, 20 lines to a receipt document
    double receiptsPerProduct = 0.5;  // sales receipts
    int linesPerReceipt = 3;
    double archivedShare = 0.03;

    friend bool operator<(const SeedSize& a, const SeedSize& b);
};

// The largest shop the program is made for: 3·10^5 products and 10^6 sale lines.
SeedSize largestShop();
// The make of a kept shop of 10^6 sale lines (of any product count); bumped whenever the seed changes.
inline constexpr const char* kMillionSaleLinesMake = "million-sale-lines-1";

// The folder of a shop seeded for `size` once and kept in the system's temporary folder between
// runs, for a shop that takes minutes to seed: an application-support directory, the file being
// Kavro/kavro.db in it. A folder per product count and `make`, which names the rest of the size
// and is bumped whenever it changes; a run that needs the shop as seeded works on a copy. Delete
// the folders by hand when done.
std::filesystem::path keptSeededShop(const SeedSize& size, const std::string& make);

// A copy of the kept shop's file in `folder` (as its Kavro/kavro.db), for a run that writes to it.
void copyKeptShop(const std::filesystem::path& kept, const std::filesystem::path& folder);

// A database file built by code in a temporary folder: products with Russian names, barcodes and
// SKUs, receipt documents with their batches and "in" movements, and a year of sales consuming
// those batches with their "out" movements, so stock and journal agree. Removed with its folder.
// Opens a database in the folder with HOME pointed into it, so no older installation is taken over.
std::unique_ptr<DatabaseService> openScratchDatabase(const std::filesystem::path& folder);

class SeededDatabase {
public:
    struct Counts {
        std::int64_t products = 0;
        std::int64_t batches = 0;
        std::int64_t documents = 0;
        std::int64_t receipts = 0;
        std::int64_t saleLines = 0;
        std::int64_t movements = 0;
    };

    explicit SeededDatabase(const SeedSize& size);
    ~SeededDatabase();
    SeededDatabase(const SeededDatabase&) = delete;
    SeededDatabase& operator=(const SeededDatabase&) = delete;

    // One database per size for the whole run, built on first use, so benchmarks share the cost.
    static SeededDatabase& shared(const SeedSize& size = {});

    // Closes the database, so that another process (one program per data folder) may open it;
    // database() and repository() are not to be used until it is opened again.
    void close();
    void open();

    DatabaseService& database() { return *database_; }
    KavroRepository& repository() { return *repository_; }
    const SeedSize& size() const { return size_; }
    const Counts& counts() const { return counts_; }
    const std::filesystem::path& folder() const { return folder_.path(); }

private:
    void seed();

    SeedSize size_;
    Counts counts_;
    test::TempDir folder_;
    std::unique_ptr<DatabaseService> database_;
    std::unique_ptr<KavroRepository> repository_;
};

}  // namespace kavro::bench
