/*
 * Implements TaxService over a connection fetched afresh for every statement: it keeps the
 * single-row tax profile, dated rate values, patents and contributions, and derives the figures
 * from sales, sale returns, expenses, supplier payments and stock consumption. incomeTotal (sales
 * less returns) feeds both simplified-tax estimates and every patent status, while configOn
 * supplies the rates and limits and throws when a code has no value in force. The goods expense
 * marks which stock batches came with a receipt covered by supplier payments, then prices the
 * period's consumption. kudirCsv streams a merge of sales and returns, and falls back to kudirRows
 * plus kudirCsvText when a stored time is unreadable or out of order.
 */
#include "data/repositories/tax/tax_service.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/errors/format_exception.h"
#include "core/sql/sql_value.h"
#include "core/text/trim.h"
#include "core/text/typed_text.h"
#include "core/time/typed_date.h"
#include "data/db/sqlite_connection.h"
#include "data/db/sqlite_statement.h"
#include "domain/tax/kudir_csv.h"
#include "domain/tax/supplier_goods_pool.h"
#include "domain/tax/tax_calendar.h"

namespace kavro {

namespace {

// Instants count seconds, as the 36-hour step in BookDates also relies on, so this is one day.
constexpr Instant kDay = 86400;

// Every money column and every SUM in this file is read through here.
Money kopecks(const SqlValue& value) { return Money::fromSql(value); }

// The consumption of a sale is written in the sale's transaction, a moment after the sale row, so
// a day's margin before the period catches every sale whose consumption falls inside it.
constexpr Instant kConsumptionLag = kDay;

}  // namespace

TaxService::TaxService(ConnectionSource db) : db_(std::move(db)) {
    // Every _db() call invokes the source, so an empty function is refused here, at construction,
    // rather than at the first query.
    if (!db_) throw std::invalid_argument("TaxService needs a connection source");
}

// The reference is not cached; each call asks the source again.
SqliteConnection& TaxService::_db() { return db_(); }

// ---- profile, rates and patents ----

TaxProfile TaxService::profile() {
    // The profile lives in the single row with id 1; without it a default TaxProfile is returned.
    const std::optional<SqlRow> row = _db().queryOne("SELECT * FROM tax_profile WHERE id = 1");
    return row ? TaxProfile::fromMap(*row) : TaxProfile();
}

void TaxService::saveProfile(BusinessForm businessForm, bool hasEmployees, TaxRegime regime) {
    // Only row 1 is updated, so nothing is written if it is missing. COALESCE keeps the first
    // configured_at, updated_at moves on every save, and region_code is always cleared.
    _db().execute(
        "UPDATE tax_profile SET business_form = ?, tax_regime = ?, has_employees = ?, region_code = '', "
        "configured_at = COALESCE(configured_at, datetime('now')), updated_at = datetime('now') WHERE id = 1",
        {businessFormCode(businessForm), taxRegimeCode(regime), hasEmployees ? 1 : 0});
}

TaxConfigValue TaxService::configOn(const std::string& code, Instant date) {
    // Text comparison: a valid_from of "2026-01-01" sorts before every time of that day, a
    // valid_to written as a bare date therefore ends with the day before.
    const std::string at = Period::formatForSql(date);
    // When several rows share the latest valid_from, the one with the highest id wins.
    const std::optional<SqlRow> row = _db().queryOne(
        "SELECT value FROM tax_configs WHERE code = ? AND valid_from <= ? AND (valid_to IS NULL OR valid_to >= ?) "
        "ORDER BY valid_from DESC, id DESC LIMIT 1",
        {code, at, at});
    // The estimates, patentStatuses and calendar on the patent system all let this exception
    // through.
    if (!row) {
        throw FormatException("Для «" + code +
                              "» нет значения, действующего на выбранную дату. Обновите налоговые настройки.");
    }
    return TaxConfigValue((*row)["value"].text());
}

std::int64_t TaxService::savePatent(Money cost, const std::string& name, const std::string& number, Instant validFrom,
                                    Instant validTo) {
    const std::string trimmedName = trim(name);
    // The blank check comes before the typed-text checks so an empty name gets its own message.
    if (looksBlank(trimmedName)) throw FormatException("Назовите патент");
    const std::string trimmedNumber = trim(number);
    requireTypedText(trimmedName, "Вид деятельности");
    requireTypedText(trimmedNumber, "Номер патента");
    requireTypedDate(validFrom, clock_);
    // A patent is granted for a year at most.
    if (validTo <= validFrom || validTo >= yearAfter(validFrom)) throw FormatException("Период патента задан неверно");
    _db().execute(
        "INSERT INTO patents (name, number, valid_from, valid_to, cost_minor) VALUES (?, ?, ?, ?, ?)",
        {trimmedName, trimmedNumber, Period::formatForSql(validFrom), Period::formatForSql(validTo), cost.minor()});
    return _db().lastInsertRowid();
}

void TaxService::recordContribution(Money amount, const std::string& note, Instant paidAt) {
    // Zero and negative amounts are both refused, since one minor unit is the smallest
    // contribution.
    if (amount.minor() < 1) throw FormatException("Введите сумму взноса");
    const std::string trimmedNote = trim(note);
    requireTypedLines(trimmedNote, "Комментарий");
    requireTypedDate(paidAt, clock_);
    _db().execute("INSERT INTO tax_payments (kind, amount_minor, paid_at, note) VALUES ('contribution', ?, ?, ?)",
                  {amount.minor(), Period::formatForSql(paidAt), trimmedNote});
}

Money TaxService::contributionsPaid(Instant from, Instant to) {
    // The start bound is inclusive and the end bound exclusive, as the >= and < in the query show.
    const Period period = Period::days(from, to);
    return kopecks(_db().scalar(
        "SELECT SUM(amount_minor) FROM tax_payments WHERE kind = 'contribution' AND paid_at >= ? AND paid_at < ?",
        {period.sqlStart(), period.sqlEnd()}));
}

// ---- figures ----

std::string TaxService::_dayKey(const SqlValue& stored) const {
    // Parsed to local time, so a sale stored late at night in UTC can fall on the next local day.
    const std::tm tm = localTime(Period::parseSql(stored).value_or(clock_.now()));
    char key[40];
    // Zero padding makes the text order of the map match calendar order.
    std::snprintf(key, sizeof key, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return key;
}

std::vector<IncomeRegisterRow> TaxService::incomeRegister(Instant from, Instant to) {
    const Period period = Period::days(from, to);
    // Keyed by the day's text, which sorts chronologically.
    std::map<std::string, IncomeRegisterRow::Fields> days;

    SqliteStatement sales = _db().prepare(
        "SELECT created_at, payment_method, total_minor FROM sales WHERE created_at >= ? AND created_at < ?");
    sales.bindAll({period.sqlStart(), period.sqlEnd()});
    // Only a payment_method of exactly "cash" counts as cash; any other method, mixed ones
    // included, adds the whole total to cardMoney.
    while (sales.step()) {
        IncomeRegisterRow::Fields& day = days[_dayKey(sales.column(0))];
        (sales.column(1).text() == "cash" ? day.cashMoney : day.cardMoney) += kopecks(sales.column(2));
    }
    SqliteStatement returns =
        _db().prepare("SELECT created_at, total_minor FROM sale_returns WHERE created_at >= ? AND created_at < ?");
    returns.bindAll({period.sqlStart(), period.sqlEnd()});
    while (returns.step()) days[_dayKey(returns.column(0))].refundsMoney += kopecks(returns.column(1));

    std::vector<IncomeRegisterRow> out;
    out.reserve(days.size());
    for (auto& [key, fields] : days) {
        int y = 0, m = 0, d = 0;
        // The key is parsed back so the row's day becomes the instant localInstant gives for that
        // local date.
        std::sscanf(key.c_str(), "%d-%d-%d", &y, &m, &d);
        fields.day = localInstant(y, m, d);
        out.emplace_back(fields);
    }
    return out;
}

Money TaxService::incomeTotal(Instant from, Instant to) {
    // The register's rows summed, without building them: every sale of the period less every return.
    const Period period = Period::days(from, to);
    // Returns in the period may belong to earlier sales, so the result can be negative;
    // usnExpenseEstimate clamps it, the other callers take it as it is.
    return kopecks(_db().scalar("SELECT SUM(total_minor) FROM sales WHERE created_at >= ? AND created_at < ?",
                                {period.sqlStart(), period.sqlEnd()})) -
           kopecks(_db().scalar("SELECT SUM(total_minor) FROM sale_returns WHERE created_at >= ? AND created_at < ?",
                                {period.sqlStart(), period.sqlEnd()}));
}

UsnIncomeEstimate TaxService::usnIncomeEstimate(Instant from, Instant to) {
    // Rates are taken as in force at the end of the period, not at its start.
    const double rate = configOn("usn_income_rate", to).asNumber();
    const double reductionLimit = configOn("usn_employee_reduction_limit", to).asNumber();
    const Money income = incomeTotal(from, to);
    const Money contributions = contributionsPaid(from, to);
    return UsnIncomeEstimate::compute(income, rate, contributions, profile().hasEmployees(), reductionLimit);
}

UsnExpenseEstimate TaxService::usnExpenseEstimate(Instant from, Instant to) {
    const double rate = configOn("usn_expense_rate", to).asNumber();
    const double minRate = configOn("usn_min_tax_rate", to).asNumber();
    const Period period = Period::days(from, to);
    const Money income = incomeTotal(from, to);
    const GoodsExpense goods = _goodsExpense(period);
    // An aggregate without GROUP BY always yields one row, so dereferencing is sound. An expense
    // counts as undocumented when both its document number and its attachment path are empty.
    const SqlRow expenses = *_db().queryOne(
        "SELECT SUM(amount_minor) AS amount, "
        "COUNT(CASE WHEN document_number = '' AND attachment_path = '' THEN 1 END) AS undocumented "
        "FROM expenses WHERE spent_at >= ? AND spent_at < ?",
        {period.sqlStart(), period.sqlEnd()});
    return UsnExpenseEstimate({
        .incomeMoney = income < Money::zero ? Money::zero : income,
        .goodsTotalMoney = goods.total,
        .goodsPaidMoney = goods.paid,
        .otherExpensesMoney = kopecks(expenses["amount"]),
        .rate = rate,
        .minRate = minRate,
        .undocumentedCount = expenses["undocumented"].toInt().value_or(0),
    });
}

std::unordered_set<std::int64_t> TaxService::_paidReceiptDocuments() {
    SupplierGoodsPool pool;
    // All supplier payments ever recorded are read, of every kind; a missing supplier_id becomes
    // 0.
    SqliteStatement payments = _db().prepare("SELECT supplier_id, kind, amount_minor FROM supplier_payments");
    while (payments.step()) {
        pool.add(payments.column(0).toInt().value_or(0), payments.column(1).text(), kopecks(payments.column(2)));
    }
    std::vector<SupplierGoodsPool::Receipt> receipts;
    // Only posted receipts with a supplier are included, in order of document date (creation time
    // when that is missing), then id, and handed to the pool in that order.
    SqliteStatement documents = _db().prepare(
        "SELECT id, supplier_id, total_minor FROM documents "
        "WHERE type = 'receipt' AND status = 'posted' AND supplier_id IS NOT NULL "
        "ORDER BY COALESCE(document_date, created_at), id");
    while (documents.step()) {
        receipts.push_back({.id = documents.column(0).integer(),
                            .supplierId = documents.column(1).toInt().value_or(0),
                            .total = kopecks(documents.column(2))});
    }
    return pool.pay(receipts);
}

TaxService::GoodsExpense TaxService::_goodsExpense(const Period& period) {
    const std::unordered_set<std::int64_t> paidReceipts = _paidReceiptDocuments();
    // The batches received with a paid receipt, looked up in memory rather than joined per row;
    // batch ids are the table's row ids, dense enough to index a flag per batch.
    std::vector<bool> paidBatch;
    // For example, paid batches 3 and 10 give a vector of size 11 with only entries 3 and 10 set.
    SqliteStatement batches = _db().prepare("SELECT id, document_id FROM stock_batches WHERE document_id IS NOT NULL");
    while (batches.step()) {
        const std::optional<std::int64_t> documentId = batches.column(1).toInt();
        const std::int64_t batchId = batches.column(0).integer();
        // Batches with no document, an unpaid document or a negative id leave no flag.
        if (!documentId || !paidReceipts.contains(*documentId) || batchId < 0) continue;
        const auto index = static_cast<std::size_t>(batchId);
        if (index >= paidBatch.size()) paidBatch.resize(index + 1);
        paidBatch[index] = true;
    }
    // An id that is null, negative or beyond the vector counts as unpaid.
    const auto isPaid = [&paidBatch](std::optional<std::int64_t> batchId) {
        return batchId && *batchId >= 0 && static_cast<std::size_t>(*batchId) < paidBatch.size() &&
               paidBatch[static_cast<std::size_t>(*batchId)];
    };
    // Driven by the period's sales through the consumption index on (ref_type, ref_id), rather than
    // by a scan of every sale's consumption; CROSS JOIN keeps SQLite to that order.
    SqliteStatement consumption = _db().prepare(
        "SELECT c.qty, c.cost_minor, c.batch_id FROM sales s "
        "CROSS JOIN stock_batch_consumption c ON c.ref_type = 'sale' AND c.ref_id = s.id "
        "WHERE s.created_at >= ? AND s.created_at < ? AND c.created_at >= ? AND c.created_at < ?");
    // Sales are admitted from one day before the period, but consumption must itself fall inside
    // it. A sale at 23:59:59 just before the period whose consumption was written at midnight is
    // therefore counted, by its consumption time.
    consumption.bindAll(
        {Period::formatForSql(period.start() - kConsumptionLag), period.sqlEnd(), period.sqlStart(), period.sqlEnd()});
    GoodsExpense out;
    while (consumption.step()) {
        // cost_minor is scaled by the consumed qty, read as a double and taken as 0 when
        // unreadable.
        const Money cost = kopecks(consumption.column(1)).multiply(consumption.column(0).toDouble().value_or(0.0));
        out.total += cost;
        // Opening stock has no batch document; a consumed batch that is gone has no batch.
        if (isPaid(consumption.column(2).toInt())) out.paid += cost;
    }
    return out;
}

std::vector<PatentStatus> TaxService::patentStatuses() {
    // One limit, the one in force now, is applied to every patent whatever its period.
    const Money limit = configOn("psn_income_limit", clock_.now()).asMoney();
    // A patent with an unreadable validity date is still listed, with this fixed instant in its
    // place.
    const Instant unreadable = localInstant(2000, 1, 1);
    std::vector<PatentStatus> out;
    for (const SqlRow& row : _db().query("SELECT * FROM patents WHERE archived = 0 ORDER BY valid_from, id")) {
        const Instant validFrom = Period::parseSql(row["valid_from"]).value_or(unreadable);
        const Instant validTo = Period::parseSql(row["valid_to"]).value_or(unreadable);
        out.emplace_back(PatentStatus::Fields{
            .name = row["name"].text(),
            .number = row["number"].text(),
            .validFrom = validFrom,
            .validTo = validTo,
            .incomeMoney = incomeTotal(validFrom, validTo),
            .limitMoney = limit,
        });
    }
    return out;
}

// ---- income-and-expense book and calendar ----

std::vector<KudirRow> TaxService::kudirRows(Instant from, Instant to) {
    const Period period = Period::days(from, to);
    std::vector<KudirRow::Fields> entries;

    SqliteStatement sales = _db().prepare(
        "SELECT id, created_at, payment_method, total_minor FROM sales "
        "WHERE created_at >= ? AND created_at < ? ORDER BY created_at, id");
    sales.bindAll({period.sqlStart(), period.sqlEnd()});
    while (sales.step()) {
        // An unreadable sale time is replaced by the current time.
        entries.push_back({
            .date = Period::parseSql(sales.column(1)).value_or(clock_.now()),
            .document = "Чек №" + sales.column(0).text(),
            .description = sales.column(2).text() == "cash"
                               ? "Выручка от розничной продажи, наличные"
                               : "Выручка от розничной продажи, безналичная оплата (сверьте дату с банковской "
                                 "выпиской)",
            .incomeMoney = kopecks(sales.column(3)),
        });
    }
    // The sales occupy the first saleCount entries, and the returns follow them.
    const std::size_t saleCount = entries.size();
    SqliteStatement returns = _db().prepare(
        "SELECT sale_id, number, created_at, total_minor FROM sale_returns "
        "WHERE created_at >= ? AND created_at < ? ORDER BY created_at, id");
    returns.bindAll({period.sqlStart(), period.sqlEnd()});
    while (returns.step()) {
        const std::string number = returns.column(1).text();
        entries.push_back({
            .date = Period::parseSql(returns.column(2)).value_or(clock_.now()),
            .document = number.empty() ? "Возврат к чеку №" + returns.column(0).text() : number,
            .description = "Возврат покупателю — уменьшение дохода",
            .incomeMoney = -kopecks(returns.column(3)),
        });
    }

    // Stable: at one instant the sales stay before the returns. Each list comes in time order
    // already unless a stored time was unreadable, so merging the two is usually enough.
    const auto byDate = [](const KudirRow::Fields& a, const KudirRow::Fields& b) { return a.date < b.date; };
    const auto firstReturn = entries.begin() + static_cast<std::ptrdiff_t>(saleCount);
    if (std::is_sorted(entries.begin(), firstReturn, byDate) && std::is_sorted(firstReturn, entries.end(), byDate)) {
        // inplace_merge is stable, so at equal instants the sales, which come first, stay ahead of
        // the returns.
        std::inplace_merge(entries.begin(), firstReturn, entries.end(), byDate);
    } else {
        std::stable_sort(entries.begin(), entries.end(), byDate);
    }
    std::vector<KudirRow> out;
    out.reserve(entries.size());
    // Rows are numbered from 1 in their final order.
    std::int64_t number = 0;
    for (KudirRow::Fields& entry : entries) {
        entry.number = ++number;
        out.emplace_back(std::move(entry));
    }
    return out;
}

namespace {

// The local date of an instant as the book writes it, "dd.MM.yyyy", worked out once a day: a
// year's book has hundreds of thousands of rows on a few hundred days.
class BookDates {
public:
    const std::string& of(Instant at) {
        // The initial range [0, 0) is empty, so the first call always formats a date.
        if (at < dayStart_ || at >= dayEnd_) {
            const std::tm tm = localTime(at);
            char text[48];
            std::snprintf(text, sizeof text, "%02d.%02d.%04d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
            text_ = text;
            dayStart_ = localStartOfDay(at);
            // A day lasts 23 to 25 hours: from its middle on, the next day is reached.
            dayEnd_ = localStartOfDay(dayStart_ + 36 * 60 * 60);
        }
        return text_;
    }

private:
    Instant dayStart_ = 0;
    Instant dayEnd_ = 0;
    std::string text_;
};

std::optional<Instant> storedTime(const SqliteStatement& row, int column) {
    // The column's text view is parsed when it has one; otherwise the column value is parsed.
    if (const std::optional<std::string_view> text = row.textView(column)) return Period::parseSql(*text);
    return Period::parseSql(row.column(column));
}

}  // namespace

std::string TaxService::kudirCsv(Instant from, Instant to) {
    // The book's lines written as the sales and returns are read, both in time order and merged,
    // without a row kept: what kudirRows gives and kudirCsvText writes. A stored time that cannot
    // be read, or lists out of order, leave that to the two of them.
    const Period period = Period::days(from, to);
    // Both statements get the same bounds.
    const std::vector<SqlValue> bounds{period.sqlStart(), period.sqlEnd()};
    SqliteStatement sales = _db().prepare(
        "SELECT id, created_at, payment_method, total_minor FROM sales "
        "WHERE created_at >= ? AND created_at < ? ORDER BY created_at, id");
    SqliteStatement returns = _db().prepare(
        "SELECT sale_id, number, created_at, total_minor FROM sale_returns "
        "WHERE created_at >= ? AND created_at < ? ORDER BY created_at, id");
    sales.bindAll(bounds);
    returns.bindAll(bounds);
    // The text opens with a UTF-8 byte order mark, then a warning line and the column header,
    // separated by semicolons.
    std::string out =
        "\uFEFFПредварительный расчёт. Перед отправкой проверьте данные с бухгалтером или налоговым "
        "консультантом.\n"
        "№;Дата;Документ;Содержание операции;Доход\n";
    BookDates dates;
    Money total;
    std::int64_t number = 0;
    // Starting from the lowest Instant means the first row can never be out of order.
    Instant last = std::numeric_limits<Instant>::min();
    bool saleNext = sales.step();
    bool returnNext = returns.step();
    while (saleNext || returnNext) {
        // An exhausted side gets a placeholder 0 that is never used, since saleNext and returnNext
        // guard the choice.
        const std::optional<Instant> saleAt = saleNext ? storedTime(sales, 1) : std::optional<Instant>(0);
        const std::optional<Instant> returnAt = returnNext ? storedTime(returns, 2) : std::optional<Instant>(0);
        // Any unreadable time throws away what was written so far and rebuilds the whole text from
        // kudirRows, which puts the current time in its place.
        if (!saleAt || !returnAt) return kudirCsvText(kudirRows(from, to));
        // At one instant the sales go first.
        const bool sale = saleNext && (!returnNext || saleAt.value() <= returnAt.value());
        const Instant at = sale ? saleAt.value() : returnAt.value();
        // The same fallback applies when a time goes backwards, where kudirRows sorts instead of
        // merging.
        if (at < last) return kudirCsvText(kudirRows(from, to));
        last = at;
        out += std::to_string(++number);
        out += ';';
        out += dates.of(at);
        // The document and the description are each written inside double quotes.
        out += ";\"";
        Money income;
        if (sale) {
            out += "Чек №";
            out += sales.text(0);
            out += sales.text(2) == "cash" ? "\";\"Выручка от розничной продажи, наличные\";"
                                           : "\";\"Выручка от розничной продажи, безналичная оплата (сверьте дату с "
                                             "банковской выпиской)\";";
            income = kopecks(sales.column(3));
            saleNext = sales.step();
        } else {
            const std::optional<std::string_view> returnNumber = returns.textView(1);
            if (returnNumber && !returnNumber->empty()) {
                out += *returnNumber;
            } else {
                out += "Возврат к чеку №";
                out += returns.text(0);
            }
            out += "\";\"Возврат покупателю — уменьшение дохода\";";
            income = -kopecks(returns.column(3));
            returnNext = returns.step();
        }
        // Each line's income adds to the total written on the closing Итого line.
        out += income.format();
        out += '\n';
        total += income;
    }
    out += ";;;Итого;" + total.format() + "\n";
    return out;
}

std::vector<TaxDeadline> TaxService::calendar() {
    // The calendar always covers the current local year.
    const int year = localTime(clock_.now()).tm_year + 1900;
    const TaxProfile taxProfile = profile();
    // The patents are read only on the patent system: reading them needs an income limit in force.
    std::vector<PatentStatus> patents;
    // On other regimes, calling patentStatuses would need psn_income_limit, and configOn would
    // throw if it had no value in force.
    if (taxProfile.regime() == TaxRegime::psn) patents = patentStatuses();
    return taxCalendar(year, taxProfile, patents);
}

}  // namespace kavro
