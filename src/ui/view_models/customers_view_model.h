#pragma once

#include <QObject>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/money/money.h"
#include "domain/partners/customer.h"
#include "domain/partners/customer_account.h"
#include "domain/partners/customer_payment_kind.h"
#include "domain/partners/customer_statement_line.h"

namespace kavro {

class BackgroundReads;
class KavroRepository;

// The customers page's state: the active customers that match the search and what customers owe
// in all, read off the UI thread, and the writes of the customer dialogs, each followed by a load.
class CustomersViewModel : public QObject {
    Q_OBJECT
public:
    CustomersViewModel(KavroRepository& repository, BackgroundReads& reads, QObject* parent = nullptr);

    const std::vector<Customer>& customers() const { return customers_; }
    Money debtTotal() const { return debtTotal_; }
    const std::string& search() const { return search_; }
    // Until the first load has arrived or failed.
    bool loading() const { return loading_; }
    // The message of the last load when it failed; empty once a load succeeds.
    const std::string& loadError() const { return loadError_; }

    // Lists the customers whose name or phone holds the text; an empty text lists all.
    void setSearch(const std::string& text);
    void load();
    Customer save(std::optional<std::int64_t> id, const std::string& name, const std::string& phone,
                  const std::string& inn, const std::string& address, double discountPercent, Money creditLimit,
                  const std::string& note);
    void pay(Money amount, std::int64_t customerId, std::int64_t employeeId, CustomerPaymentKind kind,
             const std::string& method, const std::string& note);
    CustomerAccount accountOf(std::int64_t customerId);
    std::vector<CustomerStatementLine> statement(std::int64_t customerId);

signals:
    void changed();
    // A payment was written, so the reports' cash figures have changed; sent before the reload.
    void recorded();

private:
    KavroRepository& repository_;
    BackgroundReads& reads_;
    std::vector<Customer> customers_;
    Money debtTotal_ = Money::zero;
    std::string search_;
    bool loading_ = true;
    std::string loadError_;
    int loadNumber_ = 0;
};

}  // namespace kavro
