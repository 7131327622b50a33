#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

namespace kavro {
class DatabaseService;
class KavroRepository;
}  // namespace kavro

namespace kavro::bench {

// The shop the tax benchmarks run in, on Moscow time: 2 000 products, 50 suppliers with 5 000
// receipts (a few cancelled) and 10 000 payments, advances, refunds and adjustments, 20 000 batches
// (a tenth of them opening stock), 200 000 sales in 2026 and 50 000 in 2025 with four consumption
// rows each (1 000 000 rows of sales) plus 50 000 rows of documents, 2 000 returns and 3 000
// expenses. Built once with bulk SQL in one transaction and kept in a folder under /tmp between
// runs, since its content never depends on the clock.
class TaxShop {
public:
    static constexpr std::int64_t kSales2026 = 200'000;
    static constexpr std::int64_t kSales2025 = 50'000;
    static constexpr std::int64_t kLinesPerSale = 4;

    static TaxShop& shared();

    DatabaseService& database() { return *database_; }
    KavroRepository& repository() { return *repository_; }

    ~TaxShop();

private:
    TaxShop();
    void seed();

    std::filesystem::path folder_;
    std::unique_ptr<DatabaseService> database_;
    std::unique_ptr<KavroRepository> repository_;
};

}  // namespace kavro::bench
