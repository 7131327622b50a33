#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/money/money.h"
#include "core/time/app_clock.h"
#include "data/db/sqlite_connection.h"
#include "data/repositories/kavro_repository.h"
#include "data/services/database/database_service.h"
#include "domain/models/cart_item.h"
#include "domain/models/product.h"
#include "domain/models/sale.h"
#include "support/temp_dir.h"

namespace kavro::test {

// Kopecks, to keep the figures of a scenario readable: rub(290) is 290,00 ₽.
constexpr Money kop(std::int64_t minor) { return Money::fromMinor(minor); }
constexpr Money rub(std::int64_t roubles) { return Money::fromMinor(roubles * 100); }

// A shop at 2026-03-10 12:00 Moscow time with a logged-in cashier in an open shift (nothing in the
// drawer yet) and two products in stock:
// - coffee at 200,00 ₽: a batch of 2 at 100,00 ₽, then a batch of 3 at 130,00 ₽ (average 118,00 ₽);
// - tea at 150,00 ₽ with a minimum price of 120,00 ₽: one batch of 10 at 90,00 ₽.
// Its members are public so that tables of cases can drive it.
class TillFixture : public ::testing::Test {
public:
    static constexpr Instant kNow = 1773133200;  // 2026-03-10 09:00:00 UTC

    void SetUp() override;

    SqliteConnection& db() { return database_->db(); }
    KavroRepository& repo() { return *repo_; }

    // A cashier row written directly (no PIN hashing) and made the audit actor, as a login does.
    std::int64_t addCashier(const std::string& name);
    // Receives a batch the way a posted receipt does: the batch, the stock and its journal row.
    void receiveBatch(std::int64_t productId, double qty, Money unitCost);
    Product product(std::int64_t id);
    std::vector<CartItem> cart(const std::vector<std::pair<std::int64_t, double>>& lines);
    // A cash sale paid exactly.
    Sale sellForCash(const std::vector<std::pair<std::int64_t, double>>& lines, Money discount = Money::zero);

    std::int64_t count(const std::string& sql, const std::vector<SqlValue>& params = {});
    std::vector<SqlRow> rows(const std::string& sql, const std::vector<SqlValue>& params = {});

    // The refusal's message, or "(accepted)".
    template <typename F>
    static std::string refusal(F&& action);

    std::int64_t cashierId = 0;
    std::int64_t shiftId = 0;
    std::int64_t coffeeId = 0;
    std::int64_t teaId = 0;

private:
    TempDir home_;
    ScopedEnv homeEnv_{"HOME", home_.path().c_str()};  // no older installation to take over
    ScopedEnv tz_{"TZ", "Europe/Moscow"};
    AppClock::FixedNow now_{kNow};
    TempDir dir_;
    std::unique_ptr<DatabaseService> database_;
    std::unique_ptr<KavroRepository> repo_;
};

template <typename F>
std::string TillFixture::refusal(F&& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(accepted)";
}

}  // namespace kavro::test
