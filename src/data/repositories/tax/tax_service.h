#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/money/money.h"
#include "core/time/app_clock.h"
#include "core/time/period.h"
#include "domain/tax/business_form.h"
#include "domain/tax/income_register_row.h"
#include "domain/tax/kudir_row.h"
#include "domain/tax/patent_status.h"
#include "domain/tax/tax_config_value.h"
#include "domain/tax/tax_deadline.h"
#include "domain/tax/tax_profile.h"
#include "domain/tax/tax_regime.h"
#include "domain/tax/usn_expense_estimate.h"
#include "domain/tax/usn_income_estimate.h"

namespace kavro {

class SqliteConnection;

// The tax profile, the dated tax rates and limits, patents and paid contributions, and the figures
// built on them: the income register, the estimates of the simplified tax, the patents against the
// income limit, the income-and-expense book and the tax calendar. The figures are read-only, cover
// every store and run outside a transaction; a period is Period::days of the dates given.
class TaxService {
public:
    // Returns the current connection; asked afresh for every statement so a restore is seen.
    using ConnectionSource = std::function<SqliteConnection&()>;

    explicit TaxService(ConnectionSource db);

    // ---- profile, rates and patents ----

    TaxProfile profile();
    void saveProfile(BusinessForm businessForm, bool hasEmployees, TaxRegime regime);
    // The value of the code in force at the instant: the latest valid_from not after it, compared
    // as UTC text; a code with none is refused.
    TaxConfigValue configOn(const std::string& code, Instant date);
    // Returns the new patent's id; its cost is kept for the record only.
    std::int64_t savePatent(Money cost, const std::string& name, const std::string& number, Instant validFrom,
                            Instant validTo);
    void recordContribution(Money amount, const std::string& note, Instant paidAt);
    Money contributionsPaid(Instant from, Instant to);

    // ---- figures ----

    // Takings per local day, cash apart from card (mixed receipts count as card in full), with the
    // day's refunds; only days with a sale or a return, by day.
    std::vector<IncomeRegisterRow> incomeRegister(Instant from, Instant to);
    // Sales less returns of the period.
    Money incomeTotal(Instant from, Instant to);
    UsnIncomeEstimate usnIncomeEstimate(Instant from, Instant to);
    UsnExpenseEstimate usnExpenseEstimate(Instant from, Instant to);
    // Every patent that is not archived, by start, with the whole shop's income in its days.
    std::vector<PatentStatus> patentStatuses();

    // ---- income-and-expense book and calendar ----

    // Sales and returns of the period by time (a sale before a return of the same instant), numbered.
    std::vector<KudirRow> kudirRows(Instant from, Instant to);
    std::string kudirCsv(Instant from, Instant to);
    // This year's deadlines for the profile (and, on patents, the patents ending this year).
    std::vector<TaxDeadline> calendar();

private:
    struct GoodsExpense {
        Money total{};
        Money paid{};
    };

    SqliteConnection& _db();
    // The local day of a stored time, "YYYY-MM-DD"; an unreadable time counts as now.
    std::string _dayKey(const SqlValue& stored) const;
    GoodsExpense _goodsExpense(const Period& period);
    // Over the whole history: the posted receipts that the money paid to their suppliers covers.
    std::unordered_set<std::int64_t> _paidReceiptDocuments();

    ConnectionSource db_;
    AppClock clock_;
};

}  // namespace kavro
