#pragma once

#include <QObject>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/money/money.h"
#include "core/time/period.h"
#include "domain/tax/business_form.h"
#include "domain/tax/income_register_row.h"
#include "domain/tax/patent_status.h"
#include "domain/tax/tax_deadline.h"
#include "domain/tax/tax_profile.h"
#include "domain/tax/tax_regime.h"
#include "domain/tax/usn_expense_estimate.h"
#include "domain/tax/usn_income_estimate.h"

namespace kavro {

class BackgroundReads;
class KavroRepository;

// A figure of the taxes page, or the refusal that kept it from being built (a tax setting with no
// value in force for the period, say): the page shows the refusal in the figure's place.
template <class T>
struct Refusable {
    std::optional<T> value;
    std::string refusal;
};

// Everything the taxes page shows for its period, read at once; a figure that does not belong to
// the profile's regime is not read at all.
struct TaxFigures {
    TaxProfile profile;
    Refusable<UsnIncomeEstimate> usnIncome;
    Refusable<UsnExpenseEstimate> usnExpense;
    Refusable<std::vector<TaxDeadline>> calendar;
    Refusable<std::vector<PatentStatus>> patents;
    // By day ascending.
    std::vector<IncomeRegisterRow> incomeRegister;
};

// The taxes page's state: its period and the tax figures of the profile for it, read off the UI
// thread; the profile, patents and contributions are written on the UI thread, then it reloads.
// The period runs from the first of January to the moment of each load until the user picks one.
class TaxesViewModel : public QObject {
    Q_OBJECT
public:
    TaxesViewModel(KavroRepository& repository, BackgroundReads& reads, QObject* parent = nullptr);

    Instant first() const { return first_; }
    Instant last() const { return last_; }
    const std::optional<TaxFigures>& figures() const { return figures_; }
    bool loading() const { return loadsPending_ > 0; }
    // The message of the last load when it failed for another reason than a figure's refusal.
    const std::string& loadError() const { return loadError_; }

    using Failed = std::function<void(std::exception_ptr)>;

    // Reads the figures of the period. A failure goes to `failed`, or without one into loadError()
    // with a notification.
    void load(Failed failed = nullptr);
    // Back to the year to date, following the clock; then loads.
    void showYearToDate();
    // Stored as given; from now on the period no longer follows the clock.
    void setPeriod(Instant first, Instant last);

    // The stored profile, read afresh.
    TaxProfile profile();
    // The writes: a refusal propagates before anything is reloaded.
    void saveProfile(BusinessForm form, bool hasEmployees, TaxRegime regime);
    void recordContribution(Money amount, const std::string& note, Instant paidAt);
    void savePatent(Money cost, const std::string& name, const std::string& number, Instant validFrom, Instant validTo);

    // The income-and-expense book of the period, written off the UI thread as exports/kudir-YYYY-MM.csv
    // (the year and month of the period's first day) beside the database, replacing a file of that
    // name. `done` gets the file's full path, `failed` the error, on the UI thread while `receiver`
    // lives.
    void exportBook(QObject* receiver, std::function<void(const std::string&)> done,
                    std::function<void(std::exception_ptr)> failed);
    // "kudir-2026-05.csv" for a period starting in May 2026.
    static std::string bookFileName(Instant first);

signals:
    void changed();

private:
    KavroRepository& repository_;
    BackgroundReads& reads_;
    Instant first_ = 0;
    Instant last_ = 0;
    bool periodChosen_ = false;
    std::optional<TaxFigures> figures_;
    int loadsPending_ = 0;
    std::string loadError_;
};

}  // namespace kavro
