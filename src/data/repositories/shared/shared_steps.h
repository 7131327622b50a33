#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/money/money.h"
#include "core/time/app_clock.h"
#include "core/time/period.h"
#include "domain/models/employee.h"
#include "domain/models/product.h"

namespace kavro {

class DatabaseService;

// The steps several topics of the repository share: journal rows, document numbers, due dates,
// the current store and warehouse and plain lookups. Each topic receives it by reference.
// None of the steps opens a transaction: they run inside the caller's.
class SharedSteps {
public:
    explicit SharedSteps(DatabaseService& database);

    // The order of a store's warehouses: the default one first, then by name.
    static constexpr const char* warehouseOrder = " ORDER BY is_default DESC, name, id";

    // The store this computer works for: the "current_store_id" setting when it names an active
    // store, otherwise store 1.
    std::int64_t currentStoreId();
    // The current store's default (else first) active warehouse, or 1 when it has none.
    std::int64_t currentWarehouseId();
    // The same for a store already known.
    std::int64_t warehouseOf(std::int64_t storeId);

    // One stock-journal row; the warehouse defaults to the current one.
    void recordMovement(std::int64_t productId, const std::string& type, const std::string& reason,
                        const std::string& refType, std::optional<std::int64_t> refId, double qty,
                        std::optional<std::int64_t> warehouseId = std::nullopt);
    // One cash-journal row with the caller's sign; the store column keeps its default.
    void recordCash(Money amount, std::optional<std::int64_t> employeeId, const std::string& note,
                    std::optional<std::int64_t> shiftId, const std::string& type, const std::string& refType = "",
                    std::optional<std::int64_t> refId = std::nullopt);
    // The next number of a document type ("return" for a sale return), e.g. "ПН-2026-000003".
    std::string nextDocumentNumber(const std::string& type);
    // The date plus the supplier's payment days.
    Instant paymentDueDate(std::int64_t supplierId, Instant date);
    // The document's warehouse, or the current warehouse.
    std::int64_t documentWarehouseId(std::int64_t documentId);
    // An INN as the partner cards take it: 10 digits (an organisation) or 12 (an entrepreneur).
    static bool isInnFormat(const std::string& inn);
    // Quantity text of refusal messages: "3", "-2", "1.500".
    static std::string quantityText(double qty);
    // Archived or not.
    std::optional<Product> productOrNull(std::int64_t productId);
    std::optional<Employee> employeeOrNull(std::int64_t employeeId);

private:
    DatabaseService& database_;
    AppClock clock_;
};

}  // namespace kavro
