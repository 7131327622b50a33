#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/money/money.h"
#include "domain/models/product.h"
#include "domain/reports/top_product.h"

namespace kavro {

// The figures of a period: sales and returns, the stock now, low stock and best sellers; immutable.
class ReportSummary {
public:
    struct Fields {
        Money salesRevenue{};
        Money salesCost{};
        std::int64_t receiptCount = 0;
        Money stockValue{};
        std::int64_t productCount = 0;
        std::vector<Product> lowStock{};
        std::vector<TopProduct> topProducts{};
        Money returnsRevenue{};
        Money returnsCost{};
        // How many products are low in all, when lowStock holds only the first; none: as many as it holds.
        std::size_t lowStockCount = 0;
    };

    ReportSummary() = default;
    explicit ReportSummary(Fields fields) : f_(std::move(fields)) {}

    Money salesRevenue() const { return f_.salesRevenue; }
    Money salesCost() const { return f_.salesCost; }
    std::int64_t receiptCount() const { return f_.receiptCount; }
    // The value of the stock now, whatever the period.
    Money stockValue() const { return f_.stockValue; }
    // Active products.
    std::int64_t productCount() const { return f_.productCount; }
    // Active products at or below their minimum, lowest stock first, and how many there are.
    const std::vector<Product>& lowStock() const { return f_.lowStock; }
    std::size_t lowStockCount() const { return std::max(f_.lowStockCount, f_.lowStock.size()); }
    const std::vector<TopProduct>& topProducts() const { return f_.topProducts; }
    Money returnsRevenue() const { return f_.returnsRevenue; }
    Money returnsCost() const { return f_.returnsCost; }

    // Sales less returns.
    Money revenueMoney() const { return f_.salesRevenue - f_.returnsRevenue; }
    double revenue() const { return revenueMoney().toDouble(); }
    Money costMoney() const { return f_.salesCost - f_.returnsCost; }
    double cost() const { return costMoney().toDouble(); }
    Money profitMoney() const { return revenueMoney() - costMoney(); }
    double profit() const { return profitMoney().toDouble(); }
    // The average receipt before returns, to the nearest kopeck (halves away from zero);
    // zero without receipts.
    Money avgCheckMoney() const;
    double avgCheck() const { return avgCheckMoney().toDouble(); }

private:
    Fields f_;
};

}  // namespace kavro
