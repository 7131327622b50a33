#pragma once

#include <QObject>
#include <cstdint>
#include <optional>
#include <string>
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

// The suppliers page's state: the active suppliers and their open accounts, read off the UI thread,
// and the writes of the supplier dialogs, each followed by a fresh load.
class SuppliersViewModel : public QObject {
    Q_OBJECT
public:
    SuppliersViewModel(KavroRepository& repository, BackgroundReads& reads, QObject* parent = nullptr);

    // By name, without regard to case.
    const std::vector<Supplier>& suppliers() const { return suppliers_; }
    // Accounts whose balance is not zero, largest first.
    const std::vector<SupplierAccount>& debts() const { return debts_; }
    // Until the first load has arrived.
    bool loading() const { return loading_; }

    // What the shop owes: positive balances only, advances are not netted against them.
    Money totalDebt() const;
    Money totalOverdue() const;
    std::vector<SupplierAccount> overdue() const;

    // Reads both lists on the worker and notifies once they are in.
    void load();
    Supplier save(std::optional<std::int64_t> id, const std::string& name, const std::string& note,
                  const std::string& phone, const SupplierRequisites& requisites);
    void pay(Money amount, std::int64_t employeeId, SupplierPaymentKind kind, const std::string& method,
             const std::string& note, Instant paidAt, std::int64_t supplierId);
    // Computed anew on every call.
    SupplierAccount accountOf(std::int64_t supplierId);
    SupplierStatement statement(std::int64_t supplierId);

signals:
    void changed();

private:
    KavroRepository& repository_;
    BackgroundReads& reads_;
    std::vector<Supplier> suppliers_;
    std::vector<SupplierAccount> debts_;
    bool loading_ = true;
    // Only the newest load is taken; an older one that arrives later is dropped.
    int loadNumber_ = 0;
};

}  // namespace kavro
