/*
 * Keeps the store's customers and their running accounts. Saving validates every field before any
 * write, then reads the row back. An account comes from `_accountSums`, which totals credit sales
 * and each kind of payment per customer in two grouped queries, and `_accountOf`, which turns
 * those totals into a `CustomerAccount`; the single account, the debt list and the debt total are
 * all built on that pair. `payFromCustomer` does its insert, its cash movement and its audit row
 * inside one `database_.transaction` call. Whether customers are enabled at all lives in the
 * settings table.
 */
#include "data/repositories/customers/customers_repository.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/errors/format_exception.h"
#include "core/money/typed_amount.h"
#include "core/text/trim.h"
#include "core/text/typed_text.h"
#include "core/time/period.h"
#include "data/audit/audit_service.h"
#include "data/db/sqlite_connection.h"
#include "data/repositories/settings/settings_repository.h"
#include "data/repositories/shared/open_balances.h"
#include "data/repositories/shared/shared_steps.h"
#include "data/repositories/shared/statement_entries.h"
#include "data/repositories/shared/summed_kopecks.h"
#include "data/repositories/shifts/shifts_repository.h"
#include "data/services/database/database_service.h"
#include "domain/models/row_fields.h"
#include "domain/partners/inn.h"

namespace kavro {

namespace {

// Settings key for the feature switch: only the value "1" turns it on, and a missing key reads as
// off.
const char* const kSetting = "customers_enabled";

// Bound parameters for `_accountSums`: one id when a customer is given, for its `?1`, and none for
// the `IS NOT NULL` form, which has no placeholder.
std::vector<SqlValue> onlyOne(std::optional<std::int64_t> id) {
    return id ? std::vector<SqlValue>{*id} : std::vector<SqlValue>{};
}

}  // namespace

CustomersRepository::CustomersRepository(DatabaseService& database, SharedSteps& steps, AuditService& audit,
                                         ShiftsRepository& shifts, SettingsRepository& settings)
    : database_(database), steps_(steps), audit_(audit), shifts_(shifts), settings_(settings) {}

SqliteConnection& CustomersRepository::_db() { return database_.db(); }

std::vector<Customer> CustomersRepository::listCustomers(const std::string& search) {
    const std::string text = trim(search);
    // Russian order ignoring case, and a search that folds Cyrillic case too, as the product list.
    std::string sql = "SELECT * FROM customers WHERE archived = 0";
    std::vector<SqlValue> params;
    // A search that is empty after trimming adds no filter and lists every customer that is not
    // archived.
    if (!text.empty()) {
        // `?1` is used twice, so the one bound pattern matches name or phone; the `%` on both
        // sides makes it a match anywhere in the text.
        sql += " AND (ulike(?1, name) OR ulike(?1, phone))";
        params.emplace_back("%" + text + "%");
    }
    // `id` breaks ties between equal names, so the order is the same on every call.
    sql += " ORDER BY name COLLATE RUNOCASE, id";
    std::vector<Customer> customers;
    for (const SqlRow& row : _db().query(sql, params)) customers.push_back(Customer::fromMap(row));
    return customers;
}

std::optional<Customer> CustomersRepository::customerById(std::int64_t customerId) {
    if (const std::optional<SqlRow> row = _db().queryOne("SELECT * FROM customers WHERE id = ?", {customerId})) {
        return Customer::fromMap(*row);
    }
    return std::nullopt;
}

Customer CustomersRepository::saveCustomer(std::optional<std::int64_t> id, const std::string& name,
                                           const std::string& phone, const std::string& inn, const std::string& address,
                                           double discountPercent, Money creditLimit, const std::string& note) {
    const std::string trimmedName = trim(name);
    if (looksBlank(trimmedName)) throw FormatException("Введите имя");
    // Written as a negation so that NaN is rejected too: both of its comparisons are false.
    if (!(discountPercent >= 0 && discountPercent <= 100)) throw FormatException("Скидка должна быть от 0 до 100 %");
    if (creditLimit < Money::zero) throw FormatException("Лимит долга не может быть отрицательным");
    requireTypedAmount(creditLimit);
    for (const auto& [text, field] :
         {std::pair{&trimmedName, "Имя"}, std::pair{&phone, "Телефон"}, std::pair{&address, "Адрес"}}) {
        requireTypedText(trim(*text), field);
    }
    requireTypedLines(trim(note), "Комментарий");
    const std::string trimmedInn = trim(inn);
    // An empty INN is allowed; any other value must have a valid INN format.
    if (!trimmedInn.empty() && !isInnFormat(trimmedInn)) {
        throw FormatException("ИНН содержит 10 или 12 цифр");
    }

    // Order matches the column lists of both the INSERT and the UPDATE; for the update, the id is
    // appended last for `WHERE id = ?`.
    std::vector<SqlValue> values = {trimmedName,     trim(phone),         trimmedInn, trim(address),
                                    discountPercent, creditLimit.minor(), trim(note)};
    std::int64_t savedId = 0;
    if (!id) {
        _db().execute(
            "INSERT INTO customers (name, phone, inn, address, discount_percent, credit_limit_minor, note) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)",
            values);
        savedId = _db().lastInsertRowid();
    } else {
        values.emplace_back(*id);
        _db().execute(
            "UPDATE customers SET name = ?, phone = ?, inn = ?, address = ?, discount_percent = ?, "
            "credit_limit_minor = ?, note = ? WHERE id = ?",
            values);
        savedId = *id;
    }
    // Read back so the caller gets the stored, trimmed values. An UPDATE of an id with no row
    // changes nothing and then throws here.
    std::optional<Customer> saved = customerById(savedId);
    if (!saved) throw FormatException("Покупатель не найден");
    return std::move(*saved);
}

// Totals per customer across all customers, or one customer when `customerId` is given. A customer
// with no credit sales and no payments gets no entry, so callers must default to zero. Example:
// credit sales of 500 and 300 and one repayment of 200 for customer 7 give sums[7] = {creditSales
// 800, repayments 200}.
std::unordered_map<std::int64_t, CustomersRepository::Sums> CustomersRepository::_accountSums(
    std::optional<std::int64_t> customerId) {
    const std::string which = customerId ? "customer_id = ?1" : "customer_id IS NOT NULL";
    std::unordered_map<std::int64_t, Sums> sums;
    for (const SqlRow& row : _db().query(
             "SELECT customer_id, TOTAL(credit_minor) AS credit FROM sales WHERE " + which + " GROUP BY customer_id",
             onlyOne(customerId))) {
        // `TOTAL` yields a floating value, which `summedKopecks` turns back into money.
        sums[row["customer_id"].integer()].creditSales = summedKopecks(row["credit"]);
    }
    for (const SqlRow& row :
         _db().query("SELECT customer_id, kind, TOTAL(amount_minor) AS amount FROM customer_payments "
                     "WHERE " +
                         which + " GROUP BY customer_id, kind",
                     onlyOne(customerId))) {
        Sums& s = sums[row["customer_id"].integer()];
        const Money amount = summedKopecks(row["amount"]);
        // Each (customer, kind) group adds to exactly one of the three payment totals.
        switch (CustomerPaymentKind::parse(row["kind"].text())) {
            case CustomerPaymentKind::repayment:
                s.repayments += amount;
                break;
            case CustomerPaymentKind::advance:
                s.advances += amount;
                break;
            case CustomerPaymentKind::refund:
                s.refunds += amount;
                break;
        }
    }
    return sums;
}

CustomerAccount CustomersRepository::_accountOf(const Customer& customer, const Sums& sums) {
    return CustomerAccount({.name = customer.name(),
                            .creditSalesMoney = sums.creditSales,
                            .repaymentsMoney = sums.repayments,
                            .advancesMoney = sums.advances,
                            .refundsMoney = sums.refunds,
                            .creditLimitMoney = customer.creditLimitMoney()});
}

CustomerAccount CustomersRepository::customerAccount(std::int64_t customerId) {
    const std::optional<Customer> customer = customerById(customerId);
    // Throws for a missing customer before any summing, so an unknown id never shows up as an
    // empty account.
    if (!customer) throw FormatException("Покупатель не найден");
    const std::unordered_map<std::int64_t, Sums> sums = _accountSums(customerId);
    const auto it = sums.find(customerId);
    // A customer with no rows in either table gets an all-zero `Sums`.
    return _accountOf(*customer, it == sums.end() ? Sums{} : it->second);
}

std::vector<CustomerAccount> CustomersRepository::customerDebts() {
    return openBalances(listCustomers(), _accountSums(std::nullopt),
                        [](const Customer& partner, const Sums& sums) { return _accountOf(partner, sums); });
}

// Only accounts in debt count; a customer whose advances exceed their purchases does not lower the
// total.
Money CustomersRepository::customerDebtTotal() {
    Money total;
    for (const CustomerAccount& account : customerDebts()) {
        if (account.isInDebt()) total += account.balanceMoney();
    }
    return total;
}

// Credit sales and refunds go in the charged column, repayments and advances in the paid column,
// and `balanced` orders them into lines with a running balance that starts at zero. The unbounded
// period keeps the same date-range SQL that a bounded statement would use.
std::vector<CustomerStatementLine> CustomersRepository::customerStatement(std::int64_t customerId) {
    const Period& period = Period::unbounded();
    StatementEntries entries;
    // Sales paid in full (`credit_minor` 0) are left out of the statement.
    for (const SqlRow& row :
         _db().query("SELECT id, credit_minor, created_at FROM sales WHERE customer_id = ? AND credit_minor > 0 "
                     "AND created_at >= ? AND created_at < ? ORDER BY id",
                     {customerId, period.sqlStart(), period.sqlEnd()})) {
        const RowFields cells(row);
        entries.add(cells.instantOrNow("created_at"), "Покупка в долг", "Чек №" + std::to_string(cells.id()),
                    cells.money("credit"), Money::zero);
    }
    for (const SqlRow& row :
         _db().query("SELECT kind, amount_minor, note, paid_at FROM customer_payments WHERE customer_id = ? "
                     "AND paid_at >= ? AND paid_at < ? ORDER BY id",
                     {customerId, period.sqlStart(), period.sqlEnd()})) {
        const RowFields cells(row);
        const CustomerPaymentKind kind = CustomerPaymentKind::parse(cells.text("kind"));
        const Money amount = cells.money("amount");
        // A refund hands money back to the customer, so it is shown as a charge; every other kind
        // is shown as a payment.
        const bool refund = kind == CustomerPaymentKind::refund;
        entries.add(cells.instantOrNow("paid_at"), std::string(kind.title()), cells.text("note"),
                    refund ? amount : Money::zero, refund ? Money::zero : amount);
    }
    std::vector<CustomerStatementLine> lines;
    for (StatementEntries::Entry& e : std::move(entries).balanced(Money::zero)) {
        lines.emplace_back(CustomerStatementLine::Fields{.date = e.date,
                                                         .title = std::move(e.title),
                                                         .reference = std::move(e.reference),
                                                         .chargedMoney = e.raises,
                                                         .paidMoney = e.lowers,
                                                         .balanceMoney = e.balance});
    }
    return lines;
}

std::int64_t CustomersRepository::payFromCustomer(Money amount, std::int64_t customerId, std::int64_t employeeId,
                                                  CustomerPaymentKind kind, const std::string& method,
                                                  const std::string& note) {
    // The smallest accepted amount is one minor unit; zero and negative amounts are refused before
    // the transaction starts.
    if (amount < Money::fromMinor(1)) throw FormatException("Введите сумму");
    requireTypedAmount(amount);
    const std::string trimmedNote = trim(note);
    requireTypedLines(trimmedNote, "Комментарий");
    SharedSteps::requirePaymentMethod(method);

    return database_.transaction([&]() -> std::int64_t {
        const std::optional<Customer> customer = customerById(customerId);
        if (!customer) throw FormatException("Покупатель не найден");
        steps_.requireEmployee(employeeId);
        // An employee with no open shift can still take a payment; the shift id is then the empty
        // optional.
        const std::optional<std::int64_t> shiftId = shifts_.openShiftIdFor(employeeId);
        _db().execute(
            "INSERT INTO customer_payments (customer_id, kind, amount_minor, method, note, employee_id, shift_id, "
            "paid_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {customerId, std::string(kind.name()), amount.minor(), method, trimmedNote, employeeId, SqlValue(shiftId),
             Period::formatForSql(clock_.now())});
        const std::int64_t paymentId = _db().lastInsertRowid();

        const std::string title(kind.title());
        // Only cash goes through the till. Other methods record the payment and its audit row but
        // no cash movement.
        if (method == "cash") {
            const bool refund = kind == CustomerPaymentKind::refund;
            // The cash check comes after the insert, inside the same `database_.transaction` call.
            // A refund is signed negative and recorded as a collection; every other kind is a
            // positive deposit.
            if (refund && shifts_.cashOnHand() < amount) throw FormatException("В кассе недостаточно наличных");
            steps_.recordCash(refund ? -amount : amount, employeeId, title + ": " + customer->name(), shiftId,
                              refund ? CashMovementType::collection : CashMovementType::deposit,
                              MovementRef::customerPayment, paymentId);
        }
        // The audit row is written inside the same transaction call as the payment it describes.
        audit_.record("customer.payment", "customer",
                      {.entityId = customerId, .newValue = title + " " + amount.format(true), .reason = trimmedNote});
        return paymentId;
    });
}

bool CustomersRepository::customersEnabled() {
    // All settings are read on every call; nothing is cached.
    const std::map<std::string, std::string> settings = settings_.getSettings();
    const auto it = settings.find(kSetting);
    return it != settings.end() && it->second == "1";
}

void CustomersRepository::setCustomersEnabled(bool enabled) {
    settings_.saveSettings({{kSetting, enabled ? "1" : "0"}});
}

}  // namespace kavro
