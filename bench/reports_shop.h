#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "core/time/period.h"

namespace kavro {
class DatabaseService;
class KavroRepository;
}  // namespace kavro

namespace kavro::bench {

// Years of a busy shop for the report benchmarks: 10 000 products by default, or as many as
// KAVRO_BENCH_REPORT_PRODUCTS says (the last 5 % never sold, every 33rd archived), a year of
// 2025 with 1 000 000 sale lines on 333 334 receipts of random products, 2 000 000 stock
// movements (one out per sale line, one receipt or other movement between), the cash journal of
// the cash sales, documents with lines, expenses and returns. Seeded with bulk SQL in one
// transaction and kept in the system's temporary folder between runs (a folder per catalogue
// size), since it takes a while to build.
class ReportsShop {
public:
    // "Now" of the benchmarks: 2026-01-01 00:00 UTC, just after the seeded year.
    static constexpr Instant kNow = 1767225600;
    static constexpr int kDefaultProducts = 10'000;
    static constexpr int kSaleLines = 1'000'000;
    static constexpr int kMovements = 2'000'000;

    static ReportsShop& shared();
    ~ReportsShop();

    DatabaseService& database() { return *database_; }
    KavroRepository& repository() { return *repository_; }
    // Closes the shop's own connection, and with it the data folder's lock, so that a start of the
    // program can open the folder; database() and repository() are then gone.
    void release();
    // The home folder the database lives under, as start-up is given it.
    const std::filesystem::path& folder() const { return folder_; }
    int products() const { return products_; }

private:
    ReportsShop();
    void seed();
    std::string seedVersion() const;

    int products_;
    std::filesystem::path folder_;
    std::unique_ptr<DatabaseService> database_;
    std::unique_ptr<KavroRepository> repository_;
};

}  // namespace kavro::bench
