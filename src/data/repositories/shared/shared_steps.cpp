/*
 * Helper steps that run on the database service's connection inside whatever transaction the
 * caller holds. They resolve the current store and warehouse, falling back to id 1, append stock
 * and cash journal rows, and issue document numbers from a counter kept per prefix and year. They
 * also look up products and refuse unknown employee, supplier and warehouse ids and unknown
 * payment codes with a readable FormatException.
 */
#include "data/repositories/shared/shared_steps.h"

#include <charconv>
#include <ctime>
#include <string_view>
#include <utility>

#include "core/errors/format_exception.h"
#include "core/text/number_text.h"
#include "data/db/sqlite_connection.h"
#include "data/services/database/database_service.h"

namespace kavro {

namespace {

// Linear search over the nine known types; any other type, including an empty one, gets the
// generic prefix "ДОК".
std::string_view documentNumberPrefix(std::string_view type) {
    static constexpr std::pair<std::string_view, std::string_view> kPrefixes[] = {
        {"receipt", "ПН"},        {"writeoff", "СП"},        {"inventory", "ИНВ"},
        {"return", "ВЗ"},         {"supplier_return", "ВП"}, {"transfer", "ПЕР"},
        {"internal_use", "ВП-Х"}, {"surplus", "ОПР"},        {"order", "ЗАК"},
    };
    for (const auto& [key, prefix] : kPrefixes) {
        if (key == type) return prefix;
    }
    return "ДОК";
}

// Writes the decimal digits with to_chars into a buffer large enough for any int64, then left-pads
// with zeros; a value already wider than `width` is kept whole. Example: 3 with width 6 gives
// "000003".
std::string zeroPadded(std::int64_t value, std::size_t width) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    std::string digits(buf, res.ptr);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return digits;
}

}  // namespace

SharedSteps::SharedSteps(DatabaseService& database) : database_(database) {}

std::int64_t SharedSteps::currentStoreId() {
    SqliteConnection& db = database_.db();
    const std::string text = db.scalar("SELECT value FROM settings WHERE key = 'current_store_id'").text();
    long long id = 0;
    // Falls back to store 1 when the setting is missing, does not parse, or names a store that is
    // missing or archived; store 1 itself is not checked.
    if (parseInt64(text, id) && !db.scalar("SELECT 1 FROM stores WHERE id = ? AND archived = 0", {id}).isNull()) {
        return id;
    }
    return 1;
}

std::int64_t SharedSteps::currentWarehouseId() { return warehouseOf(currentStoreId()); }

std::int64_t SharedSteps::warehouseOf(std::int64_t storeId) {
    // Only the store's active warehouses count, ordered by warehouseOrder, so the default one
    // wins, then the first by name and id; with none the result is warehouse 1.
    const auto warehouse = database_.db()
                               .scalar(std::string("SELECT id FROM warehouses WHERE archived = 0 AND store_id = ?") +
                                           warehouseOrder + " LIMIT 1",
                                       {storeId})
                               .toInt();
    return warehouse.value_or(1);
}

void SharedSteps::recordMovement(std::int64_t productId, std::string_view type, const std::string& reason,
                                 std::string_view refType, std::optional<std::int64_t> refId, double qty,
                                 std::optional<std::int64_t> warehouseId) {
    // With no warehouse given, the current one is resolved at call time, which means reading the
    // settings and the stores again.
    const std::int64_t warehouse = warehouseId ? *warehouseId : currentWarehouseId();
    // The product id is bound twice: once as the column and once for the subquery that copies the
    // name, which is empty when no product has that id.
    database_.db().execute(
        "INSERT INTO stock_movements (product_id, product_name, type, qty, reason, ref_type, ref_id, warehouse_id) "
        "VALUES (?, COALESCE((SELECT name FROM products WHERE id = ?), ''), ?, ?, ?, ?, ?, ?)",
        {productId, productId, std::string(type), qty, reason, std::string(refType), SqlValue(refId), warehouse});
}

void SharedSteps::recordCash(Money amount, std::optional<std::int64_t> employeeId, const std::string& note,
                             std::optional<std::int64_t> shiftId, std::string_view type, std::string_view refType,
                             std::optional<std::int64_t> refId) {
    // The amount goes in as minor units with the caller's sign; an absent employee, shift or
    // reference id is stored as NULL.
    database_.db().execute(
        "INSERT INTO cash_movements (type, amount_minor, note, employee_id, shift_id, ref_type, ref_id) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)",
        {std::string(type), amount.minor(), note, SqlValue(employeeId), SqlValue(shiftId), std::string(refType),
         SqlValue(refId)});
}

std::string SharedSteps::nextDocumentNumber(const std::string& type) {
    SqliteConnection& db = database_.db();
    const std::string prefix(documentNumberPrefix(type));
    // The year comes from the app clock's local time, so each prefix's counter starts again at 1
    // in a new year.
    const std::int64_t year = localTime(clock_.now()).tm_year + 1900;
    // Creates the prefix-year row at 1 or increments it; reading it back in the same transaction
    // returns the number just taken. Example: last_number 2 becomes 3, giving
    // "prefix-year-000003".
    db.execute(
        "INSERT INTO document_numbers (prefix, year, last_number) VALUES (?, ?, 1) "
        "ON CONFLICT(prefix, year) DO UPDATE SET last_number = last_number + 1",
        {prefix, year});
    const std::int64_t number =
        db.scalar("SELECT last_number FROM document_numbers WHERE prefix = ? AND year = ?", {prefix, year})
            .toInt()
            .value_or(0);
    return prefix + "-" + std::to_string(year) + "-" + zeroPadded(number, 6);
}

std::optional<Product> SharedSteps::productOrNull(std::int64_t productId) {
    // No archived filter, so archived products are returned too.
    if (auto row = database_.db().queryOne("SELECT * FROM products WHERE id = ?", {productId})) {
        return Product::fromMap(*row);
    }
    return std::nullopt;
}

void SharedSteps::requireEmployee(std::int64_t employeeId) {
    // Only existence is checked, so an employee id is accepted whatever the employee's other
    // fields hold.
    if (database_.db().scalar("SELECT 1 FROM employees WHERE id = ?", {employeeId}).isNull()) {
        throw FormatException("Сотрудник не найден");
    }
}

void SharedSteps::requireSupplier(std::int64_t supplierId) {
    if (database_.db().scalar("SELECT 1 FROM suppliers WHERE id = ?", {supplierId}).isNull()) {
        throw FormatException("Поставщик не найден");
    }
}

void SharedSteps::requireWarehouse(std::int64_t warehouseId) {
    if (database_.db().scalar("SELECT 1 FROM warehouses WHERE id = ?", {warehouseId}).isNull()) {
        throw FormatException("Склад не найден");
    }
}

void SharedSteps::requirePaymentMethod(std::string_view method) {
    // Exact, case-sensitive comparison against the three codes.
    if (method != "cash" && method != "card" && method != "bank") throw FormatException("Неизвестный способ оплаты");
}

}  // namespace kavro
