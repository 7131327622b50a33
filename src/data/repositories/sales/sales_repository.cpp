/*
 * Records till sales and reads them back. createSale does all its work in one database
 * transaction. It checks the employee's open shift and their right to the current store, and
 * re-reads each cart product to check stock and minimum price. It spreads the receipt discount
 * over the paying lines, then writes the sale, its lines at the unit cost the costing service
 * issues, the new stock, stock movements, the cash due and, for a discount, an audit entry.
 * _eachSale streams a period's sales, highest id first, for listSales and newestSales; saleLines
 * and saleDetails read one sale's lines.
 */
#include "data/repositories/sales/sales_repository.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors/format_exception.h"
#include "core/money/typed_amount.h"
#include "core/text/number_text.h"
#include "core/text/russian_number.h"
#include "core/text/typed_text.h"
#include "core/time/app_clock.h"
#include "core/time/period.h"
#include "data/audit/audit_service.h"
#include "data/db/sqlite_connection.h"
#include "data/repositories/settings/settings_repository.h"
#include "data/repositories/shared/shared_steps.h"
#include "data/repositories/shifts/shifts_repository.h"
#include "data/repositories/stores/stores_repository.h"
#include "data/services/database/database_service.h"
#include "data/stock/costing_service.h"
#include "domain/stock/counted_units.h"
#include "domain/stock/quantity_rounding.h"
#include "domain/stock/typed_quantity.h"

namespace kavro {

namespace {

// A cart line that passed the checks, with the product as read inside the sale's transaction.
struct CheckedLine {
    Product product;
    double quantity;
    // The product's price times the line's quantity, before any share of the receipt discount.
    Money amount;
};

// Chosen by which parts are above zero: both give "mixed", cashless alone gives "card", and no
// cashless part gives "cash", so a receipt discounted to zero is recorded as "cash".
std::string paymentMethodOf(Money cashDue, Money cashless) {
    if (cashless > Money::zero) return cashDue > Money::zero ? "mixed" : "card";
    return "cash";
}

}  // namespace

SalesRepository::SalesRepository(DatabaseService& database, SharedSteps& steps, AuditService& audit,
                                 CostingService& costing, ShiftsRepository& shifts, StoresRepository& stores,
                                 SettingsRepository& settings)
    : database_(database),
      steps_(steps),
      audit_(audit),
      costing_(costing),
      shifts_(shifts),
      stores_(stores),
      settings_(settings) {}

SqliteConnection& SalesRepository::_db() { return database_.db(); }

Sale SalesRepository::createSale(Money cashReceived, Money cashless, Money discount, const std::string& discountReason,
                                 std::int64_t employeeId, const std::vector<CartItem>& items) {
    // Inputs are checked before the transaction opens, so a rejected cart touches no table.
    if (items.empty()) throw FormatException("Корзина пуста");
    if (discount < Money::zero) throw FormatException("Скидка не может быть отрицательной");
    if (cashReceived < Money::zero || cashless < Money::zero) {
        throw FormatException("Сумма оплаты не может быть отрицательной");
    }
    for (Money typed : {cashReceived, cashless, discount}) requireTypedAmount(typed);
    requireTypedText(discountReason, "Причина скидки");

    return database_.transaction([&]() -> Sale {
        // A sale needs the employee's open shift; its id goes on the sale row and on the cash
        // movement.
        const std::optional<std::int64_t> shift = shifts_.openShiftIdFor(employeeId);
        if (!shift) throw FormatException("Смена закрыта. Откройте смену, чтобы продавать");
        const std::int64_t shiftId = *shift;

        const Store store = stores_.currentStore();
        if (!stores_.employeeCanWorkAt(employeeId, store.id())) {
            throw FormatException("Сотруднику не разрешено работать в точке «" + store.name() + "»");
        }

        // Every line is checked against the stock as it stood before this sale. A product on two
        // lines is checked with both quantities together, so the lines cannot oversell it.
        std::vector<CheckedLine> lines;
        lines.reserve(items.size());
        std::map<std::int64_t, double> quantityByProduct;
        // Each product's stock as this sale leaves it, line by line.
        std::map<std::int64_t, double> stockLeft;
        Money subtotal;
        for (const CartItem& item : items) {
            if (!(item.quantity() > 0)) throw FormatException("Количество должно быть больше нуля");
            requireTypedQuantity(item.quantity());
            const double quantity = roundedQuantity(item.quantity());
            // The product is read afresh rather than taken from the cart, so price, stock and unit
            // are as stored now; an archived or missing product stops the whole sale.
            const std::optional<SqlRow> row =
                _db().queryOne("SELECT * FROM products WHERE id = ? AND archived = 0", {item.product().id()});
            if (!row) throw FormatException("Товар «" + item.product().name() + "» больше недоступен");
            Product product = Product::fromMap(*row);
            requireWholeIfCounted(product.unit(), quantity);

            // wanted is the running total of this product over the lines so far. For example, with
            // stock 5 and two lines of 3, the second line makes wanted 6, which exceeds 5 and
            // fails, though each line alone would fit.
            double& wanted = quantityByProduct[product.id()];
            wanted = roundedQuantity(wanted + quantity);
            // try_emplace keeps the stock read on the product's first line, so every later line is
            // compared against the same starting figure.
            stockLeft.try_emplace(product.id(), roundedQuantity(product.stock()));
            if (wanted > stockLeft.at(product.id())) {
                throw FormatException("Недостаточно «" + product.name() + "»: доступно " +
                                      russianQuantity(product.stock()));
            }
            const Money amount = product.priceMoney().multiply(quantity);
            // Tested on the full line amount, before the receipt discount is shared out below.
            _checkMinimumPrice(product, amount, quantity);
            subtotal += amount;
            lines.push_back({std::move(product), quantity, amount});
        }

        // This bound keeps the total from going below zero and guarantees a line with a positive
        // amount to carry the discount.
        if (discount > subtotal) throw FormatException("Скидка больше суммы чека");
        std::vector<Money> shares(lines.size());
        if (discount != Money::zero) {
            // Spread over the lines that cost something: a free line handed a left-over kopeck
            // would be sold below nothing. The discount is at most the subtotal, so one such line exists.
            std::vector<std::size_t> paying;
            std::vector<double> weights;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                if (lines[i].amount <= Money::zero) continue;
                paying.push_back(i);
                weights.push_back(static_cast<double>(lines[i].amount.minor()));
            }
            // The shares follow the line amounts in kopecks. For example, 10.00 over lines of
            // 30.00 and 10.00 uses weights 3000 and 1000, about 7.50 and 2.50.
            const std::vector<Money> spread = discount.allocateByWeights(weights);
            // Lines skipped as free keep the zero share they were created with.
            for (std::size_t k = 0; k < paying.size(); ++k) shares[paying[k]] = spread[k];
        }
        const Money total = subtotal - discount;

        if (cashless > total) throw FormatException("Безналичная часть больше суммы чека");
        const Money cashDue = total - cashless;
        if (cashReceived < cashDue) throw FormatException("Недостаточно оплаты: требуется " + cashDue.format(true));
        // For example, a total of 100.00 with 40.00 cashless gives cashDue 60.00; handing over
        // 100.00 cash leaves 40.00 change, and paid_minor is stored as 140.00.
        const Money change = cashReceived - cashDue;

        // cost_total_minor starts at 0 because the cost is known only after each line is issued
        // below; it is set once the loop ends.
        _db().execute(
            "INSERT INTO sales (total_minor, cost_total_minor, payment_method, paid_minor, change_due_minor, "
            "employee_id, shift_id, discount_minor, cash_minor, cashless_minor, customer_id, credit_minor, store_id) "
            "VALUES (?, 0, ?, ?, ?, ?, ?, ?, ?, ?, NULL, 0, ?)",
            {total.minor(), paymentMethodOf(cashDue, cashless), (cashless + cashReceived).minor(), change.minor(),
             employeeId, shiftId, discount.minor(), cashDue.minor(), cashless.minor(), store.id()});
        // Needed before the lines, since costing, sale_items and movements all refer to the sale's
        // id.
        const std::int64_t saleId = _db().lastInsertRowid();

        // Resolved once: every line of the receipt leaves the same warehouse at the same costing method.
        const std::int64_t warehouseId = steps_.warehouseOf(store.id());
        const CostingMethod method = costing_.method();
        Money costTotal;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const CheckedLine& line = lines[i];
            const std::int64_t productId = line.product.id();
            // Takes the quantity out under the chosen method; the unit cost goes on the sale line
            // and the total adds up to the sale's cost.
            const CostOfGoods cost = costing_.issue(productId, saleId, "sale", line.quantity, method);
            costTotal += cost.total;
            _db().execute(
                "INSERT INTO sale_items (sale_id, product_id, name, price_minor, cost_minor, qty, discount_minor, "
                "discount_reason) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                {saleId, productId, line.product.name(), line.product.priceMoney().minor(), cost.unit.minor(),
                 line.quantity, shares[i].minor(), discountReason});
            // stockLeft starts at the stock first read and each line subtracts from it. For one
            // product on two lines, the second update writes what both lines leave.
            double& left = stockLeft.at(productId);
            left = roundedQuantity(left - line.quantity);
            _db().execute("UPDATE products SET stock = ? WHERE id = ?", {left, productId});
            // The quantity is stored negative for goods going out.
            steps_.recordMovement(productId, StockMovementType::out, "Продажа", MovementRef::sale, saleId,
                                  -line.quantity, warehouseId);
        }
        _db().execute("UPDATE sales SET cost_total_minor = ? WHERE id = ?", {costTotal.minor(), saleId});

        // Cash beyond what is due goes back as change and never stays in the drawer.
        if (cashDue > Money::zero) {
            steps_.recordCash(cashDue, employeeId, "Продажа наличными", shiftId, CashMovementType::sale,
                              MovementRef::sale, saleId);
        }
        if (discount != Money::zero) {
            audit_.record("sale.discount", "sale",
                          {.entityId = saleId,
                           .oldValue = subtotal.format(true),
                           .newValue = total.format(true),
                           .reason = discountReason});
        }
        // Read back so the caller gets the stored row, including columns the insert did not set.
        return Sale::fromMap(*_db().queryOne("SELECT * FROM sales WHERE id = ?", {saleId}));
    });
}

SaleDetails SalesRepository::saleDetails(std::int64_t saleId) {
    std::optional<SqlRow> sale = _db().queryOne("SELECT * FROM sales WHERE id = ?", {saleId});
    if (!sale) throw FormatException("Продажа не найдена");
    // The sale row, its lines and the current settings are returned together.
    return {std::move(*sale),  // Each line with its product's unit, "шт" for a product since deleted.
            _db().query("SELECT si.*, COALESCE(p.unit, 'шт') AS unit FROM sale_items si "
                        "LEFT JOIN products p ON p.id = si.product_id WHERE si.sale_id = ? ORDER BY si.id",
                        {saleId}),
            settings_.getSettings()};
}

// Calls take for at most `whole` sales, highest id first, then hands each further sale's total
// alone to rest. Period::days covers the local days from first to last.
void SalesRepository::_eachSale(Instant first, Instant last, const std::function<void(Sale&&)>& take, std::size_t whole,
                                const std::function<void(Money)>& rest) {
    const Period period = Period::days(first, last);
    // What Sale holds, read by position: a month of a busy till is tens of thousands of rows.
    CachedStatement row = _db().cached(
        "SELECT id, total_minor, cost_total_minor, payment_method, change_due_minor, created_at, returned_at "
        "FROM sales WHERE created_at >= ? AND created_at < ? ORDER BY id DESC");
    row->bindAll({period.sqlStart(), period.sqlEnd()});
    // Times are read where they lie: nearly every one is text.
    const auto timeAt = [&row](int index) {
        const std::optional<std::string_view> text = row->textView(index);
        return text ? Period::parseSql(*text) : Period::parseSql(row->column(index));
    };
    // Once taken reaches whole, the remaining rows are only totalled, so no Sale is built for
    // them.
    for (std::size_t taken = 0; row->step();) {
        if (taken == whole) {
            rest(Money::fromSql(row->column(1)));
            continue;
        }
        ++taken;
        // If the created time does not parse, the sale gets the current time instead; an unparsed
        // returned time stays empty.
        const std::optional<Instant> createdAt = timeAt(5);
        take(Sale(Sale::Fields{
            .id = row->column(0).integer(),
            .totalMoney = Money::fromSql(row->column(1)),
            .costTotalMoney = Money::fromSql(row->column(2)),
            .paymentMethod = row->isNull(3) ? std::string("cash") : row->text(3),
            .changeDueMoney = Money::fromSql(row->column(4)),
            .createdAt = createdAt ? *createdAt : AppClock().now(),
            .returnedAt = timeAt(6),
        }));
    }
}

std::vector<Sale> SalesRepository::listSales(Instant first, Instant last) {
    std::vector<Sale> sales;
    _eachSale(first, last, [&sales](Sale&& sale) { sales.push_back(std::move(sale)); });
    return sales;
}

SalesRepository::Newest SalesRepository::newestSales(Instant first, Instant last, std::size_t listed) {
    Newest newest;
    // Past the listed ones only the totals count: no sale is built and no time parsed for them.
    const auto count = [&newest](Money total) {
        ++newest.count;
        newest.total += total;
    };
    _eachSale(
        first, last,
        [&](Sale&& sale) {
            count(sale.totalMoney());
            newest.sales.push_back(std::move(sale));
        },
        listed, count);
    return newest;
}

// Lines come in the order they were written; the returns code pairs them by position with the
// amounts it splits over them.
std::vector<SaleLine> SalesRepository::saleLines(std::int64_t saleId) {
    std::vector<SaleLine> lines;
    for (const SqlRow& row : _db().query("SELECT * FROM sale_items WHERE sale_id = ? ORDER BY id", {saleId})) {
        lines.push_back(SaleLine::fromMap(row));
    }
    return lines;
}

void SalesRepository::_checkMinimumPrice(const Product& product, Money lineAmount, double quantity) {
    const Money minPrice = product.minPriceMoney();
    // A zero minimum price means the product has no minimum.
    if (minPrice == Money::zero) return;
    // Compared over the whole line. For example, a minimum of 50.00 on 2 units fails for any line
    // amount under 100.00.
    if (lineAmount < minPrice.multiply(quantity)) {
        throw FormatException("Цена «" + product.name() + "» со скидкой ниже минимальной " + minPrice.format(true));
    }
}

}  // namespace kavro
