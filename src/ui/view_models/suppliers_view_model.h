#pragma once

#include <QObject>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/money/money.h"
#include "core/time/period.h"
#include "domain/models/supplier.h"
#include "domain/models/supplier_requisites.h"
#include "domain/partners/supplier_account.h"
#include "domain/partners/supplier_payment_kind.h"
#include "domain/partners/supplier_statement.h"

namespace kavro {

class BackgroundReads;
class KavroRepository;

// The one list of active suppliers that every page and dialog shows (the suppliers page, the
// warehouse page's quick list, a document's supplier choice), with their open accounts, read off
// the UI thread; and the writes of the supplier dialogs, each followed by a fresh load.
class SuppliersViewModel : public QObject {
    Q_OBJECT
public:
    SuppliersViewModel(KavroRepository& repository, BackgroundReads& reads, QObject* parent = nullptr);

    // By name, without regard to case.
    const std::vector<Supplier>& suppliers() const { return suppliers_; }
    // Accounts whose balance is not zero, largest first.
    const std::vector<SupplierAccount>& debts() const { return debts_; }
    using Failed = std::function<void(std::exception_ptr)>;

    // Until the first load has arrived or failed.
    bool loading() const { return loading_; }
    // The message of the last load when it failed; empty once a load succeeds.
    const std::string& loadError() const { return loadError_; }

    // What the shop owes: positive balances only, advances are not netted against them.
    Money totalDebt() const;
    Money totalOverdue() const;
    std::vector<SupplierAccount> overdue() const;

    // Reads both lists on the worker and notifies once they are in. A failure goes to `failed`, or
    // without one into loadError() with a notification.
    void load(Failed failed = nullptr);
    Supplier save(std::optional<std::int64_t> id, const std::string& name, const std::string& note,
                  const std::string& phone, const SupplierRequisites& requisites);
    void pay(Money amount, std::int64_t employeeId, SupplierPaymentKind kind, const std::string& method,
             const std::string& note, Instant paidAt, std::int64_t supplierId);
    // Hides the supplier from every list; its documents and account stay.
    void archive(std::int64_t supplierId);
    // Computed anew on every call.
    SupplierAccount accountOf(std::int64_t supplierId);
    // The account as the last load read it with the list, so that the list's rows agree with the
    // list and cost no read each; computed anew for a supplier the load did not list.
    SupplierAccount listedAccountOf(std::int64_t supplierId);
    SupplierStatement statement(std::int64_t supplierId);

signals:
    void changed();
    // A payment was written, so the reports' cash figures have changed; sent before the reload.
    void recorded();

private:
    KavroRepository& repository_;
    BackgroundReads& reads_;
    std::vector<Supplier> suppliers_;
    std::vector<SupplierAccount> debts_;
    std::unordered_map<std::int64_t, SupplierAccount> accounts_;
    bool loading_ = true;
    std::string loadError_;
    // Only the newest load is taken; an older one that arrives later is dropped.
    int loadNumber_ = 0;
};

}  // namespace kavro
