#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/money/money.h"
#include "core/time/app_clock.h"
#include "core/time/period.h"
#include "domain/models/supplier.h"
#include "domain/models/supplier_requisites.h"
#include "domain/partners/supplier_account.h"
#include "domain/partners/supplier_payment_kind.h"
#include "domain/partners/supplier_statement.h"

namespace kavro {

// The longest payment term a supplier may be given: ten years.
inline constexpr std::int64_t kMaxPaymentDays = 3650;

class AuditService;
class DatabaseService;
class SharedSteps;
class ShiftsRepository;
class SqliteConnection;

// Supplier cards and what the shop owes each supplier: accounts, statements, the open balances
// and the payments, advances, refunds and adjustments recorded against them.
class SuppliersRepository {
public:
    SuppliersRepository(DatabaseService& database, SharedSteps& steps, AuditService& audit, ShiftsRepository& shifts);

    // Active suppliers by name.
    std::vector<Supplier> listSuppliers();
    // Archived or not; none for no id or an unknown one.
    std::optional<Supplier> supplierById(std::optional<std::int64_t> supplierId);
    // Inserts (no id) or replaces all the card's columns, requisites included; returns the row read back.
    Supplier saveSupplier(std::optional<std::int64_t> id, const std::string& name, const std::string& note,
                          const std::string& phone, const SupplierRequisites& requisites = {});
    // Leaves the lists; documents, payments and the account stay readable by id.
    void archiveSupplier(std::int64_t supplierId);

    SupplierAccount supplierAccount(std::int64_t supplierId);
    // Every receipt, return and payment over the whole history with the running balance; its
    // closing balance is the account's balance.
    SupplierStatement supplierStatement(std::int64_t supplierId);
    // The accounts of the active suppliers whose balance is not zero, largest balance first.
    std::vector<SupplierAccount> supplierDebts();
    // The active suppliers by name, each one's account in the same order, and the open accounts
    // as supplierDebts gives them: the cards and the sums read once, in one snapshot.
    struct Book {
        std::vector<Supplier> suppliers;
        std::vector<SupplierAccount> accounts;
        std::vector<SupplierAccount> debts;
    };
    Book supplierBook();
    // Records a payment, advance, refund or adjustment, with its cash movement when paid in cash;
    // returns the supplier_payments id.
    std::int64_t paySupplier(Money amount, std::int64_t employeeId, SupplierPaymentKind kind, const std::string& method,
                             const std::string& note, Instant paidAt, std::int64_t supplierId);

private:
    // What the account of one supplier adds up, as the aggregate queries give it.
    struct Sums {
        Money receipts{};
        Money returns{};
        Money payments{};  // less refunds
        Money advances{};
        Money adjustments{};
        Money pastDue{};
        std::optional<Instant> oldestDue{};
    };

    SqliteConnection& _db();
    // The account sums of one supplier, or of every supplier when none is given, in one pass over
    // the documents and one over the payments.
    std::unordered_map<std::int64_t, Sums> _accountSums(std::optional<std::int64_t> supplierId);
    static SupplierAccount _accountOf(const Supplier& supplier, const Sums& sums);
    Supplier _requireSupplier(std::int64_t supplierId);

    DatabaseService& database_;
    SharedSteps& steps_;
    AuditService& audit_;
    ShiftsRepository& shifts_;
    AppClock clock_;
};

}  // namespace kavro
