#include "data/repositories/returns/returns_repository.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/errors/format_exception.h"
#include "core/text/number_text.h"
#include "core/text/russian_number.h"
#include "core/time/period.h"
#include "data/audit/audit_service.h"
#include "data/db/sqlite_connection.h"
#include "data/repositories/sales/sales_repository.h"
#include "data/repositories/shared/shared_steps.h"
#include "data/repositories/shifts/shifts_repository.h"
#include "data/services/database/database_service.h"
#include "data/stock/costing_service.h"
#include "domain/stock/counted_units.h"
#include "domain/stock/quantity_rounding.h"
#include "domain/stock/typed_quantity.h"

namespace kavro {

namespace {

// Below this a quantity left on a line is rounding noise.
constexpr double kQuantityTolerance = 1e-9;
const char* const kReturnReason = "Возврат чека";

// The receipt's whole amount split over its lines: the lines' own figures when they add up to it
// (as they do for every sale this program writes), otherwise the amount spread by their weights,
// so the lines of a fully returned receipt always give back exactly the receipt's amount.
std::vector<Money> splitOverLines(Money whole, const std::vector<Money>& byLine) {
    if (byLine.empty() || Money::sum(byLine) == whole) return byLine;
    std::vector<double> weights;
    weights.reserve(byLine.size());
    for (Money amount : byLine) weights.push_back(static_cast<double>(amount.minor()));
    return whole.allocateByWeights(weights);
}

// What one unit of a line cost the customer after the receipt discount, for the return line.
Money netUnitPrice(const SaleLine& line) {
    if (line.quantity() == 0) return line.priceMoney();
    const double net =
        static_cast<double>((line.priceMoney().multiply(line.quantity()) - line.discountMoney()).minor());
    return Money::fromMinor(static_cast<std::int64_t>(std::llround(net / line.quantity())));
}

// A sale line being returned, with what the whole line was paid and cost, and how much of it has
// been returned so far, this return's earlier records included.
struct LineAccount {
    SaleLine line;
    Money paid;
    Money cost;
    double returned;

    // The part of `whole` that the first `upTo` units of the line carry. Parts of consecutive
    // ranges are differences of these, so they add up to `whole` once the line is all returned.
    Money upTo(Money whole, double quantity) const {
        if (quantity >= line.quantity() - kQuantityTolerance) return whole;
        return whole.multiply(quantity / line.quantity());
    }
};

struct ReturnedPart {
    LineAccount* account;
    double quantity;
};

}  // namespace

ReturnsRepository::ReturnsRepository(DatabaseService& database, SharedSteps& steps, AuditService& audit,
                                     CostingService& costing, SalesRepository& sales, ShiftsRepository& shifts)
    : database_(database), steps_(steps), audit_(audit), costing_(costing), sales_(sales), shifts_(shifts) {}

SqliteConnection& ReturnsRepository::_db() { return database_.db(); }

void ReturnsRepository::returnSale(std::int64_t saleId, std::int64_t employeeId) {
    std::vector<ReturnLineInput> rest;
    for (const SaleLine& line : sales_.saleLines(saleId)) {
        const double left = roundedQuantity(std::max(0.0, line.quantity() - line.returnedQuantity()));
        if (left > kQuantityTolerance) rest.push_back({.quantity = left, .saleItemId = line.id()});
    }
    if (rest.empty()) throw FormatException("Этот чек уже возвращён");
    returnSaleItems(employeeId, rest, saleId);
}

std::int64_t ReturnsRepository::returnSaleItems(std::int64_t employeeId, const std::vector<ReturnLineInput>& items,
                                                std::int64_t saleId) {
    if (items.empty()) throw FormatException("Выберите, что возвращается");

    return database_.transaction([&]() -> std::int64_t {
        const std::optional<SqlRow> saleRow = _db().queryOne("SELECT * FROM sales WHERE id = ?", {saleId});
        if (!saleRow) throw FormatException("Продажа не найдена");
        const Sale sale = Sale::fromMap(*saleRow);

        const std::vector<SaleLine> lines = sales_.saleLines(saleId);
        std::vector<Money> paidByLine;
        std::vector<Money> costByLine;
        for (const SaleLine& line : lines) {
            paidByLine.push_back(line.priceMoney().multiply(line.quantity()) - line.discountMoney());
            costByLine.push_back(line.costMoney().multiply(line.quantity()));
        }
        paidByLine = splitOverLines(sale.totalMoney(), paidByLine);
        costByLine = splitOverLines(sale.costTotalMoney(), costByLine);
        std::map<std::int64_t, LineAccount> accounts;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            accounts.emplace(lines[i].id(),
                             LineAccount{lines[i], paidByLine[i], costByLine[i], lines[i].returnedQuantity()});
        }

        std::vector<ReturnedPart> parts;
        parts.reserve(items.size());
        Money refund;
        Money cost;
        for (const ReturnLineInput& item : items) {
            if (!(item.quantity > 0)) throw FormatException("Количество возврата должно быть больше нуля");
            requireTypedQuantity(item.quantity);
            const double quantity = roundedQuantity(item.quantity);
            const auto found = accounts.find(item.saleItemId);
            if (found == accounts.end()) throw FormatException("Позиция не найдена в этом чеке");
            LineAccount& account = found->second;
            const double sold = account.line.quantity();
            const double returnable = roundedQuantity(std::max(0.0, sold - account.returned));
            // Pieces come back whole; only what is left of a line sold in a fraction of a piece
            // (in an older file) comes back as it was sold, so that such a sale can still be returned.
            if (account.line.productId() && quantity != returnable) {
                const SqlValue unit =
                    _db().scalar("SELECT unit FROM products WHERE id = ?", {*account.line.productId()});
                requireWholeIfCounted(unit.isNull() ? std::string() : unit.text(), quantity);
            }
            if (quantity > returnable + kQuantityTolerance) {
                throw FormatException("По позиции «" + account.line.name() + "» можно вернуть не больше " +
                                      russianQuantity(returnable) + " — продано " + russianQuantity(sold) +
                                      ", уже возвращено " + russianQuantity(account.returned));
            }
            const double from = account.returned;
            const double to = roundedQuantity(from + quantity);
            refund += account.upTo(account.paid, to) - account.upTo(account.paid, from);
            cost += account.upTo(account.cost, to) - account.upTo(account.cost, from);
            account.returned = to;
            parts.push_back({&account, quantity});
        }

        if (sale.paymentMethod() == "cash" && shifts_.cashOnHand() < refund) {
            throw FormatException("В кассе недостаточно наличных для возврата");
        }
        const std::optional<std::int64_t> shiftId = shifts_.openShiftIdFor(employeeId);
        const std::string number = steps_.nextDocumentNumber("return");

        _db().execute(
            "INSERT INTO sale_returns (sale_id, number, total_minor, cost_total_minor, payment_method, reason, "
            "employee_id, shift_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {saleId, number, refund.minor(), cost.minor(), sale.paymentMethod(), kReturnReason, employeeId,
             SqlValue(shiftId)});
        const std::int64_t returnId = _db().lastInsertRowid();

        const std::string note = "Возврат по чеку №" + std::to_string(saleId);
        const std::int64_t warehouseId = steps_.currentWarehouseId();
        for (const ReturnedPart& part : parts) {
            const SaleLine& line = part.account->line;
            _db().execute(
                "INSERT INTO sale_return_items (return_id, sale_item_id, product_id, name, qty, price_minor, "
                "cost_minor) VALUES (?, ?, ?, ?, ?, ?, ?)",
                {returnId, line.id(), SqlValue(line.productId()), line.name(), part.quantity,
                 netUnitPrice(line).minor(), line.costMoney().minor()});
            // What the line has given back with all of this return's records.
            _db().execute("UPDATE sale_items SET returned_qty = ? WHERE id = ?", {part.account->returned, line.id()});
            // A deleted product has no stock to go back to; the return line keeps its name.
            if (!line.productId()) continue;
            const std::int64_t productId = *line.productId();
            const double stock =
                _db().scalar("SELECT stock FROM products WHERE id = ?", {productId}).toDouble().value_or(0.0);
            _db().execute("UPDATE products SET stock = ? WHERE id = ?",
                          {roundedQuantity(stock + part.quantity), productId});
            costing_.receive(line.costMoney(), productId, part.quantity,
                             CostingService::Arrival{.batchNumber = "Возврат покупателя", .stockBefore = stock});
            steps_.recordMovement(productId, StockMovementType::in, note, MovementRef::saleReturn, returnId,
                                  part.quantity, warehouseId);
        }

        const double left =
            _db()
                .scalar("SELECT COALESCE(SUM(qty - returned_qty), 0) FROM sale_items WHERE sale_id = ?", {saleId})
                .toDouble()
                .value_or(0.0);
        if (left <= kQuantityTolerance) {
            _db().execute("UPDATE sales SET returned_at = ? WHERE id = ?",
                          {Period::formatForSql(clock_.now()), saleId});
        }

        // Card and mixed sales are refunded outside the drawer.
        if (sale.paymentMethod() == "cash") {
            steps_.recordCash(-refund, employeeId, note, shiftId, CashMovementType::saleReturn, MovementRef::saleReturn,
                              returnId);
        }

        audit_.record("sale.returned", "sale",
                      {.entityId = saleId,
                       .oldValue = refund.format(true),
                       .newValue = std::to_string(parts.size()) + " поз.",
                       .reason = kReturnReason});
        return returnId;
    });
}

}  // namespace kavro
