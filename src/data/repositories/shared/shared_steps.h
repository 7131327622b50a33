#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/money/money.h"
#include "core/time/app_clock.h"
#include "domain/models/movement_codes.h"
#include "domain/models/product.h"

namespace kavro {

class DatabaseService;

// The steps several topics of the repository share: journal rows, document numbers, the current
// store and warehouse and the product lookup. Each topic receives it by reference.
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
    void recordMovement(std::int64_t productId, std::string_view type, const std::string& reason,
                        std::string_view refType, std::optional<std::int64_t> refId, double qty,
                        std::optional<std::int64_t> warehouseId = std::nullopt);
    // One cash-journal row with the caller's sign; the store column keeps its default.
    void recordCash(Money amount, std::optional<std::int64_t> employeeId, const std::string& note,
                    std::optional<std::int64_t> shiftId, std::string_view type,
                    std::string_view refType = MovementRef::none, std::optional<std::int64_t> refId = std::nullopt);
    // The next number of a document type ("return" for a sale return), e.g. "ПН-2026-000003".
    std::string nextDocumentNumber(const std::string& type);
    // Archived or not.
    std::optional<Product> productOrNull(std::int64_t productId);

    // Refusals of ids and codes that came from a caller, before anything is written, so the owner
    // reads what is wrong instead of the engine's foreign-key failure.
    void requireEmployee(std::int64_t employeeId);    // "Сотрудник не найден"
    void requireSupplier(std::int64_t supplierId);    // "Поставщик не найден"; archived ones pass
    void requireWarehouse(std::int64_t warehouseId);  // "Склад не найден"; archived ones pass
    // "cash", "card" or "bank", else "Неизвестный способ оплаты".
    static void requirePaymentMethod(std::string_view method);

private:
    DatabaseService& database_;
    AppClock clock_;
};

}  // namespace kavro
