#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/money/money.h"
#include "core/time/period.h"
#include "domain/models/cart_item.h"
#include "domain/models/product.h"
#include "domain/models/sale.h"
#include "domain/models/sale_details.h"
#include "domain/models/sale_line.h"

namespace kavro {

class AuditService;
class CostingService;
class DatabaseService;
class SettingsRepository;
class SharedSteps;
class ShiftsRepository;
class SqliteConnection;
class StoresRepository;

// Sales at the till: ringing up a receipt and reading receipts back.
class SalesRepository {
public:
    SalesRepository(DatabaseService& database, SharedSteps& steps, AuditService& audit, CostingService& costing,
                    ShiftsRepository& shifts, StoresRepository& stores, SettingsRepository& settings);

    // Checks the cart, the shift, the store right and the payment, then in one transaction writes
    // the receipt, its lines with their share of the receipt discount, the batch consumption, the
    // stock and its journal, the cash taken and the discount's audit row.
    Sale createSale(Money cashReceived, Money cashless, Money discount, const std::string& discountReason,
                    std::int64_t employeeId, const std::vector<CartItem>& items);
    // The receipt, its lines and the settings, for the receipt dialog and the printed receipt.
    SaleDetails saleDetails(std::int64_t saleId);
    // Sales created from the start of the first day to the end of the last, newest first.
    std::vector<Sale> listSales(Instant first, Instant last);
    // The same period's newest `listed` sales, with how many there are and their total: a busy
    // month's sales are counted and summed as they are read, never held.
    struct Newest {
        std::vector<Sale> sales;
        std::size_t count = 0;
        Money total = Money::zero;
    };
    Newest newestSales(Instant first, Instant last, std::size_t listed);
    // The sale's lines in id order.
    std::vector<SaleLine> saleLines(std::int64_t saleId);

private:
    SqliteConnection& _db();
    // The period's sales newest first: the first `whole` built and taken, each one after only
    // its total handed to `rest`.
    void _eachSale(Instant first, Instant last, const std::function<void(Sale&&)>& take,
                   std::size_t whole = std::numeric_limits<std::size_t>::max(),
                   const std::function<void(Money)>& rest = {});
    // Refuses a line amount below the product's minimum price for the quantity.
    void _checkMinimumPrice(const Product& product, Money lineAmount, double quantity);

    DatabaseService& database_;
    SharedSteps& steps_;
    AuditService& audit_;
    CostingService& costing_;
    ShiftsRepository& shifts_;
    StoresRepository& stores_;
    SettingsRepository& settings_;
};

}  // namespace kavro
