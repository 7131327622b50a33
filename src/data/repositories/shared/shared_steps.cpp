#include "data/repositories/shared/shared_steps.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <string_view>
#include <utility>

#include "core/text/number_text.h"
#include "data/db/sqlite_connection.h"
#include "data/services/database/database_service.h"

namespace kavro {

namespace {

constexpr Instant kSecondsPerDay = 24 * 60 * 60;

std::string_view documentNumberPrefix(std::string_view type) {
    static constexpr std::pair<std::string_view, std::string_view> kPrefixes[] = {
        {"receipt", "ПН"},        {"writeoff", "СП"},     {"inventory", "ИНВ"},
        {"return", "ВЗ"},         {"supplier_return", "ВП"}, {"transfer", "ПЕР"},
        {"internal_use", "ВП-Х"}, {"surplus", "ОПР"},     {"order", "ЗАК"},
    };
    for (const auto& [key, prefix] : kPrefixes) {
        if (key == type) return prefix;
    }
    return "ДОК";
}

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
    if (parseInt64(text, id) && !db.scalar("SELECT 1 FROM stores WHERE id = ? AND archived = 0", {id}).isNull()) {
        return id;
    }
    return 1;
}

std::int64_t SharedSteps::currentWarehouseId() { return warehouseOf(currentStoreId()); }

std::int64_t SharedSteps::warehouseOf(std::int64_t storeId) {
    const auto warehouse =
        database_.db()
            .scalar(std::string("SELECT id FROM warehouses WHERE archived = 0 AND store_id = ?") + warehouseOrder +
                        " LIMIT 1",
                    {storeId})
            .toInt();
    return warehouse.value_or(1);
}

void SharedSteps::recordMovement(std::int64_t productId, const std::string& type, const std::string& reason,
                                 const std::string& refType, std::optional<std::int64_t> refId, double qty,
                                 std::optional<std::int64_t> warehouseId) {
    const std::int64_t warehouse = warehouseId ? *warehouseId : currentWarehouseId();
    database_.db().execute(
        "INSERT INTO stock_movements (product_id, product_name, type, qty, reason, ref_type, ref_id, warehouse_id) "
        "VALUES (?, COALESCE((SELECT name FROM products WHERE id = ?), ''), ?, ?, ?, ?, ?, ?)",
        {productId, productId, type, qty, reason, refType, SqlValue(refId), warehouse});
}

void SharedSteps::recordCash(Money amount, std::optional<std::int64_t> employeeId, const std::string& note,
                             std::optional<std::int64_t> shiftId, const std::string& type, const std::string& refType,
                             std::optional<std::int64_t> refId) {
    database_.db().execute(
        "INSERT INTO cash_movements (type, amount_minor, note, employee_id, shift_id, ref_type, ref_id) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)",
        {type, amount.minor(), note, SqlValue(employeeId), SqlValue(shiftId), refType, SqlValue(refId)});
}

std::string SharedSteps::nextDocumentNumber(const std::string& type) {
    SqliteConnection& db = database_.db();
    const std::string prefix(documentNumberPrefix(type));
    const std::int64_t year = localTime(clock_.now()).tm_year + 1900;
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

Instant SharedSteps::paymentDueDate(std::int64_t supplierId, Instant date) {
    const std::int64_t days =
        database_.db().scalar("SELECT payment_days FROM suppliers WHERE id = ?", {supplierId}).toInt().value_or(0);
    return date + days * kSecondsPerDay;
}

std::int64_t SharedSteps::documentWarehouseId(std::int64_t documentId) {
    const auto warehouse =
        database_.db().scalar("SELECT warehouse_id FROM documents WHERE id = ?", {documentId}).toInt();
    return warehouse ? *warehouse : currentWarehouseId();
}

bool SharedSteps::isInnFormat(const std::string& inn) {
    return (inn.size() == 10 || inn.size() == 12) &&
           std::all_of(inn.begin(), inn.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string SharedSteps::quantityText(double qty) { return kavro::quantityText(qty); }

std::optional<Product> SharedSteps::productOrNull(std::int64_t productId) {
    if (auto row = database_.db().queryOne("SELECT * FROM products WHERE id = ?", {productId})) {
        return Product::fromMap(*row);
    }
    return std::nullopt;
}

std::optional<Employee> SharedSteps::employeeOrNull(std::int64_t employeeId) {
    if (auto row = database_.db().queryOne("SELECT * FROM employees WHERE id = ?", {employeeId})) {
        return Employee::fromMap(*row);
    }
    return std::nullopt;
}

}  // namespace kavro
