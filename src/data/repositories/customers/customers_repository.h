#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/money/money.h"
#include "core/time/app_clock.h"
#include "domain/partners/customer.h"
#include "domain/partners/customer_account.h"
#include "domain/partners/customer_payment_kind.h"
#include "domain/partners/customer_statement_line.h"

namespace kavro {

class AuditService;
class DatabaseService;
class SettingsRepository;
class SharedSteps;
class ShiftsRepository;
class SqliteConnection;

// Regular customers with their discount and credit limit, what each owes the shop, their payments,
// and the setting that switches the module on.
class CustomersRepository {
public:
    CustomersRepository(DatabaseService& database, SharedSteps& steps, AuditService& audit, ShiftsRepository& shifts,
                        SettingsRepository& settings);

    // Active customers by name; a search keeps those whose name or phone contains it.
    std::vector<Customer> listCustomers(const std::string& search = {});
    // Archived or not.
    std::optional<Customer> customerById(std::int64_t customerId);
    // Inserts (no id) or updates the card; returns it read back.
    Customer saveCustomer(std::optional<std::int64_t> id, const std::string& name, const std::string& phone,
                          const std::string& inn, const std::string& address, double discountPercent, Money creditLimit,
                          const std::string& note);
    CustomerAccount customerAccount(std::int64_t customerId);
    // Credit sales and payments over the whole history with the running balance; empty for an unknown id.
    std::vector<CustomerStatementLine> customerStatement(std::int64_t customerId);
    // The accounts of the active customers whose balance is not zero, largest balance first.
    std::vector<CustomerAccount> customerDebts();
    // What customers owe, advances not netted against it.
    Money customerDebtTotal();
    // Records a repayment, advance or refund, with its cash movement when paid in cash; returns its id.
    std::int64_t payFromCustomer(Money amount, std::int64_t customerId, std::int64_t employeeId,
                                 CustomerPaymentKind kind, const std::string& method, const std::string& note);
    bool customersEnabled();
    void setCustomersEnabled(bool enabled);

private:
    // What the account of one customer adds up, as the aggregate queries give it.
    struct Sums {
        Money creditSales{};
        Money repayments{};
        Money advances{};
        Money refunds{};
    };

    SqliteConnection& _db();
    // The sums of one customer, or of every customer when none is given, one query per table.
    std::unordered_map<std::int64_t, Sums> _accountSums(std::optional<std::int64_t> customerId);
    static CustomerAccount _accountOf(const Customer& customer, const Sums& sums);

    DatabaseService& database_;
    SharedSteps& steps_;
    AuditService& audit_;
    ShiftsRepository& shifts_;
    SettingsRepository& settings_;
    AppClock clock_;
};

}  // namespace kavro
