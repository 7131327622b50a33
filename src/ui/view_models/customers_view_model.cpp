/*
 * Keeps the customers page's list and debt total in step with the database. load() copies the
 * search text and reads both figures in one job on the BackgroundReads worker. The delivery or
 * failure then lands on the UI thread. Each load takes a new number, and only the delivery or
 * failure carrying the latest number is applied, so the results of earlier keystrokes, which
 * arrive first, are dropped. save and pay write on the UI thread's repository and then queue a
 * load. The account and statement reads also run there, synchronously.
 */
#include "ui/view_models/customers_view_model.h"

#include <utility>

#include "core/errors/error_text.h"
#include "data/db/sqlite_error_text.h"
#include "data/repositories/customers/customers_repository.h"
#include "data/repositories/kavro_repository.h"
#include "ui/view_models/background_reads.h"

namespace kavro {

namespace {

// The list and the total are read in one job and delivered together, so the page never shows the
// list of one load beside the total of another.
struct CustomerList {
    std::vector<Customer> customers;
    Money debtTotal;
};

}  // namespace

CustomersViewModel::CustomersViewModel(KavroRepository& repository, BackgroundReads& reads, QObject* parent)
    : QObject(parent), repository_(repository), reads_(reads) {}

void CustomersViewModel::setSearch(const std::string& text) {
    search_ = text;
    load();
}

void CustomersViewModel::load() {
    // The number and the search are copied now because the read runs later on the worker and must
    // not touch members.
    const int number = ++loadNumber_;
    const std::string search = search_;
    reads_.run(
        this,
        [search](KavroRepository& repository) {
            // Both queries run one after the other on the worker's connection within this single
            // job.
            return CustomerList{repository.customers().listCustomers(search),
                                repository.customers().customerDebtTotal()};
        },
        [this, number](CustomerList list) {
            // A keystroke that came later has its own load on the way.
            if (number != loadNumber_) return;
            customers_ = std::move(list.customers);
            debtTotal_ = list.debtTotal;
            loading_ = false;
            loadError_.clear();
            emit changed();
        },
        [this, number](std::exception_ptr error) {
            if (number != loadNumber_) return;
            loading_ = false;
            // A failure keeps the previous customers and total on screen and only sets the
            // message.
            loadError_ = errorMessageText(explainedErrorText(error));
            emit changed();
        });
}

// A refusal from saveCustomer propagates before any reload is queued.
Customer CustomersViewModel::save(std::optional<std::int64_t> id, const std::string& name, const std::string& phone,
                                  const std::string& inn, const std::string& address, double discountPercent,
                                  Money creditLimit, const std::string& note) {
    Customer saved =
        repository_.customers().saveCustomer(id, name, phone, inn, address, discountPercent, creditLimit, note);
    load();
    return saved;
}

void CustomersViewModel::pay(Money amount, std::int64_t customerId, std::int64_t employeeId, CustomerPaymentKind kind,
                             const std::string& method, const std::string& note) {
    repository_.customers().payFromCustomer(amount, customerId, employeeId, kind, method, note);
    // recorded is emitted once the reload is queued, before its result arrives.
    load();
    emit recorded();
}

// Read synchronously on the UI thread's repository, not through the worker.
CustomerAccount CustomersViewModel::accountOf(std::int64_t customerId) {
    return repository_.customers().customerAccount(customerId);
}

std::vector<CustomerStatementLine> CustomersViewModel::statement(std::int64_t customerId) {
    return repository_.customers().customerStatement(customerId);
}

}  // namespace kavro
