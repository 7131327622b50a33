/*
 * Loads the tax figures for the page's period in the background and keeps the latest result, and
 * writes tax settings synchronously before reloading. readFigures reads the profile first and
 * then, by its regime, only the figures that regime needs. refusable turns a FormatException from
 * one figure into refusal text, while any other exception aborts the whole read. first_ and last_
 * are copied into each request, so a later period change does not alter a read already running.
 * loadsPending_ counts reads in flight, and only the success that brings it back to zero publishes
 * figures.
 */
#include "ui/view_models/taxes_view_model.h"

#include <cstdio>
#include <ctime>

#include "core/errors/error_text.h"
#include "core/errors/format_exception.h"
#include "core/time/app_clock.h"
#include "data/db/sqlite_error_text.h"
#include "data/repositories/export/export_file.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/tax/tax_service.h"
#include "data/services/database/database_service.h"
#include "domain/tax/tax_calendar.h"
#include "ui/view_models/background_reads.h"

namespace kavro {

namespace {

// Takes the year of the instant in local time and returns January 1 of that year; tm_year counts
// from 1900, hence the addition.
Instant firstOfYear(Instant instant) { return localInstant(localTime(instant).tm_year + 1900, 1, 1); }

// A figure's refusal is kept in its place; any other failure ends the load.
template <class Read>
auto refusable(Read read) -> Refusable<decltype(read())> {
    // A successful read yields the value with an empty refusal.
    try {
        return {read(), {}};
    } catch (const FormatException& refusal) {
        // Only FormatException is caught: its what() becomes the refusal and the value stays
        // empty.
        return {std::nullopt, refusal.what()};
    }
}

TaxFigures readFigures(TaxService& tax, Instant first, Instant last) {
    TaxFigures figures;
    figures.profile = tax.profile();
    const TaxRegime regime = figures.profile.regime();
    // With no regime only the profile is filled; the calendar and income register stay empty as
    // well.
    if (regime == TaxRegime::none) return figures;
    if (regime == TaxRegime::usnIncome) {
        figures.usnIncome = refusable([&] { return tax.usnIncomeEstimate(first, last); });
    }
    if (regime == TaxRegime::usnIncomeExpense) {
        figures.usnExpense = refusable([&] { return tax.usnExpenseEstimate(first, last); });
    }
    if (regime == TaxRegime::psn) {
        // The calendar of patents is built from the patents read once here, not read again.
        figures.patents = refusable([&] { return tax.patentStatuses(); });
        // The calendar takes over the patents' refusal, since it cannot be built without them.
        figures.calendar.refusal = figures.patents.refusal;
        if (figures.patents.value) {
            // The calendar uses the clock's current year, not the year of the chosen period.
            const int year = localTime(AppClock().now()).tm_year + 1900;
            figures.calendar.value = taxCalendar(year, figures.profile, *figures.patents.value);
        }
    } else {
        figures.calendar = refusable([&] { return tax.calendar(); });
    }
    // This read is not wrapped in refusable, so its failure ends the whole load.
    figures.incomeRegister = tax.incomeRegister(first, last);
    return figures;
}

}  // namespace

TaxesViewModel::TaxesViewModel(KavroRepository& repository, BackgroundReads& reads, QObject* parent)
    : QObject(parent), repository_(repository), reads_(reads), last_(AppClock().now()) {
    first_ = firstOfYear(last_);
}

void TaxesViewModel::load(Failed failed) {
    // While the period follows the clock, each load stretches it to now.
    if (!periodChosen_) last_ = AppClock().now();
    // Copied so that a setPeriod during the read cannot change what this read asks for.
    const Instant first = first_;
    const Instant last = last_;
    ++loadsPending_;
    // Only the first overlapping load notifies, so listeners see loading() turn true once.
    if (loadsPending_ == 1) emit changed();
    reads_.run(
        this, [first, last](KavroRepository& repository) { return readFigures(repository.tax(), first, last); },
        [this](TaxFigures figures) {
            --loadsPending_;
            // A later load is on its way: only the last one shows.
            if (loadsPending_ > 0) return;
            figures_ = std::move(figures);
            loadError_.clear();
            emit changed();
        },
        [this, failed = std::move(failed)](std::exception_ptr error) {
            // A failure also counts down, but it reports even while newer loads are pending. The
            // earlier figures_ remain in place.
            --loadsPending_;
            if (failed) {
                failed(error);
                return;
            }
            loadError_ = errorMessageText(explainedErrorText(error));
            emit changed();
        });
}

void TaxesViewModel::showYearToDate() {
    periodChosen_ = false;
    // last_ is left alone here; load() resets it to now because periodChosen_ is false.
    first_ = firstOfYear(AppClock().now());
    load();
}

void TaxesViewModel::setPeriod(Instant first, Instant last) {
    first_ = first;
    last_ = last;
    // The flag is set before load() so the given last_ is not replaced by now.
    periodChosen_ = true;
    load();
}

TaxProfile TaxesViewModel::profile() { return repository_.tax().profile(); }

void TaxesViewModel::saveProfile(BusinessForm form, bool hasEmployees, TaxRegime regime) {
    repository_.tax().saveProfile(form, hasEmployees, regime);
    load();
}

void TaxesViewModel::recordContribution(Money amount, const std::string& note, Instant paidAt) {
    repository_.tax().recordContribution(amount, note, paidAt);
    load();
}

void TaxesViewModel::savePatent(Money cost, const std::string& name, const std::string& number, Instant validFrom,
                                Instant validTo) {
    repository_.tax().savePatent(cost, name, number, validFrom, validTo);
    load();
}

std::string TaxesViewModel::bookFileName(Instant first) {
    const std::tm local = localTime(first);
    char name[48];
    // The name "kudir-YYYY-MM.csv" is 17 characters for a four-digit year, well within the 48-byte
    // buffer. snprintf would truncate rather than overrun.
    std::snprintf(name, sizeof name, "kudir-%04d-%02d.csv", local.tm_year + 1900, local.tm_mon + 1);
    return name;
}

void TaxesViewModel::exportBook(QObject* receiver, std::function<void(const std::string&)> done,
                                std::function<void(std::exception_ptr)> failed) {
    const Instant first = first_;
    // The period as the page shows it, even while it follows the clock.
    const Instant last = periodChosen_ ? last_ : AppClock().now();
    reads_.run(
        receiver,
        [first, last](KavroRepository& repository) {
            // The text carries its own byte-order mark; it is written as it is.
            const std::string text = repository.tax().kudirCsv(first, last);
            const std::filesystem::path folder = exportsFolder(repository.database().directory());
            removeUnfinishedExports(folder, "kudir-####-##.csv");
            const std::filesystem::path file = folder / bookFileName(first);
            replaceFileWith(file, text);
            // This path string is what `done` receives on the UI thread.
            return file.string();
        },
        [done = std::move(done)](const std::string& path) { done(path); }, std::move(failed));
}

}  // namespace kavro
