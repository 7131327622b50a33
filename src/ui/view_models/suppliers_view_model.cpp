/*
 * Keeps the supplier list, the accounts with a non-zero balance and a per-supplier account map,
 * all filled from one background read of the supplier book, and passes the dialogs' writes to the
 * suppliers repository. Each write (save, pay, archive) goes to the repository synchronously and
 * then calls load() with no failure handler, so the lists refresh and changed() fires once the
 * read lands. load() numbers each request, and its callbacks compare that number with loadNumber_,
 * so only the most recent read touches the state. The totals and overdue() work on debts_ as last
 * loaded; accountOf and statement read the repository on every call.
 */
#include "ui/view_models/suppliers_view_model.h"

#include <cstddef>
#include <utility>

#include "core/errors/error_text.h"
#include "data/db/sqlite_error_text.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/suppliers/suppliers_repository.h"
#include "ui/view_models/background_reads.h"

namespace kavro {

SuppliersViewModel::SuppliersViewModel(KavroRepository& repository, BackgroundReads& reads, QObject* parent)
    : QObject(parent), repository_(repository), reads_(reads) {}

// Only positive balances are summed: balances of 500, -200 and 300 give 800, not 600.
Money SuppliersViewModel::totalDebt() const {
    Money total = Money::zero;
    for (const SupplierAccount& account : debts_) {
        if (account.balanceMoney() > Money::zero) total += account.balanceMoney();
    }
    return total;
}

Money SuppliersViewModel::totalOverdue() const {
    Money total = Money::zero;
    // Unlike totalDebt, there is no sign filter here: each account's overdue amount is added as it
    // is.
    for (const SupplierAccount& account : debts_) total += account.overdueMoney();
    return total;
}

std::vector<SupplierAccount> SuppliersViewModel::overdue() const {
    std::vector<SupplierAccount> found;
    for (const SupplierAccount& account : debts_) {
        // Copies each account with a positive overdue amount, keeping the order of debts_.
        if (account.overdueMoney() > Money::zero) found.push_back(account);
    }
    return found;
}

void SuppliersViewModel::load(Failed failed) {
    // The number is taken before the read starts so both callbacks can tell whether another load
    // began since. With loads 1 and 2 started, load 1 arriving after load 2 finds 1 != 2 and is
    // dropped.
    const int number = ++loadNumber_;
    reads_.run(
        this, [](KavroRepository& repository) { return repository.suppliers().supplierBook(); },
        [this, number](SuppliersRepository::Book book) {
            // A stale result is dropped before any state is touched.
            if (number != loadNumber_) return;
            accounts_.clear();
            // Suppliers and accounts are paired by index, so book.accounts needs at least as many
            // entries as book.suppliers. A repeated supplier id keeps the last account.
            for (std::size_t i = 0; i < book.suppliers.size(); ++i) {
                accounts_.insert_or_assign(book.suppliers[i].id(), std::move(book.accounts[i]));
            }
            // Moved only after the loop, which still reads book.suppliers for the ids.
            suppliers_ = std::move(book.suppliers);
            debts_ = std::move(book.debts);
            // loading_ turns false with the first result that is kept, and stays false afterwards.
            loading_ = false;
            loadError_.clear();
            emit changed();
        },
        [this, number, failed = std::move(failed)](std::exception_ptr error) {
            if (number != loadNumber_) return;
            // A caller's handler takes the error instead: loading_ and loadError_ stay as they
            // were and changed() is not emitted.
            if (failed) {
                failed(error);
                return;
            }
            loading_ = false;
            loadError_ = errorMessageText(explainedErrorText(error));
            emit changed();
        });
}

Supplier SuppliersViewModel::save(std::optional<std::int64_t> id, const std::string& name, const std::string& note,
                                  const std::string& phone, const SupplierRequisites& requisites) {
    // If the write throws, the exception leaves here before load() runs, so nothing is reloaded.
    Supplier saved = repository_.suppliers().saveSupplier(id, name, note, phone, requisites);
    load();
    return saved;
}

void SuppliersViewModel::pay(Money amount, std::int64_t employeeId, SupplierPaymentKind kind, const std::string& method,
                             const std::string& note, Instant paidAt, std::int64_t supplierId) {
    repository_.suppliers().paySupplier(amount, employeeId, kind, method, note, paidAt, supplierId);
    load();
    emit recorded();
}

void SuppliersViewModel::archive(std::int64_t supplierId) {
    repository_.suppliers().archiveSupplier(supplierId);
    load();
}

SupplierAccount SuppliersViewModel::accountOf(std::int64_t supplierId) {
    return repository_.suppliers().supplierAccount(supplierId);
}

SupplierAccount SuppliersViewModel::listedAccountOf(std::int64_t supplierId) {
    const auto found = accounts_.find(supplierId);
    // A hit returns the copy kept by the last load; a miss falls back to a fresh repository read
    // through accountOf.
    return found != accounts_.end() ? found->second : accountOf(supplierId);
}

SupplierStatement SuppliersViewModel::statement(std::int64_t supplierId) {
    return repository_.suppliers().supplierStatement(supplierId);
}

}  // namespace kavro
