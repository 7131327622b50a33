/*
 * Builds a semicolon-separated text of the sales created in a period and writes it with
 * replaceFileWith under a name stamped with today's local date, then records the export in the
 * audit log. exportSalesCsv first clears leftover temporaries of that name pattern, then _csvText
 * reads the sales table row by row and formats each one, counting them for the audit reason. An
 * export repeated on the same day replaces the earlier file.
 */
#include "data/repositories/export/sales_export_repository.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "core/money/money.h"
#include "core/sql/sql_value.h"
#include "data/audit/audit_service.h"
#include "data/db/sqlite_connection.h"
#include "data/db/sqlite_statement.h"
#include "data/repositories/export/export_file.h"
#include "data/services/database/database_service.h"

namespace kavro {

namespace fs = std::filesystem;

namespace {

constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";
// Seven columns, each line fills them in this order separated by ';', with the line ending after
// the seventh.
constexpr const char* kHeader = "Номер;Дата;Сумма;Себестоимость;Прибыль;Оплата;Возврат\n";

// Enclosed in double quotes, a quote inside doubled.
std::string quoted(const std::string& text) {
    // For example ab"c becomes "ab""c", so a quote inside the value cannot end the field.
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

}  // namespace

SalesExportRepository::SalesExportRepository(DatabaseService& database, AuditService& audit)
    : database_(database), audit_(audit) {}

SqliteConnection& SalesExportRepository::_db() { return database_.db(); }

std::string SalesExportRepository::_todayStamp() const {
    const std::tm t = localTime(clock_.today());
    char buf[40];
    // The buffer is far larger than the ten characters of a four-digit year, so a wider year still
    // fits without truncation.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    return buf;
}

std::string SalesExportRepository::_csvText(const Period& period, std::int64_t& sales) {
    const Instant now = clock_.now();
    std::string text = kByteOrderMark;
    text += kHeader;
    // The period is half-open (start included, end excluded), and ordering by id keeps receipts in
    // creation order.
    SqliteStatement statement = _db().prepare(
        "SELECT id, created_at, total_minor, cost_total_minor, payment_method, returned_at "
        "FROM sales WHERE created_at >= ? AND created_at < ? ORDER BY id");
    statement.bindAll({period.sqlStart(), period.sqlEnd()});
    // The count is reset here, so the caller's starting value does not matter.
    sales = 0;
    while (statement.step()) {
        const Money total = Money::fromSql(statement.column(2));
        const Money cost = Money::fromSql(statement.column(3));
        text += statement.column(0).text();
        text += ';';
        // A created_at that does not parse is written as the current moment instead of being left
        // empty.
        text += quoted(localIsoText(Period::parseSql(statement.column(1)).value_or(now)));
        text += ';';
        text += total.format();
        text += ';';
        text += cost.format();
        text += ';';
        // The profit column is total minus cost and may be negative.
        text += (total - cost).format();
        text += ';';
        // Any payment method other than "cash" is written as card.
        text += statement.column(4).text() == "cash" ? "Наличные" : "Карта";
        text += ';';
        // The last column stays empty unless returned_at is set.
        if (!statement.column(5).isNull()) text += "Да";
        text += '\n';
        ++sales;
    }
    return text;
}

std::string SalesExportRepository::exportSalesCsv(Instant from, Instant to) {
    const fs::path folder = exportsFolder(database_.directory());
    // This pattern must keep matching the name built on the next line, or stale temporaries stay.
    removeUnfinishedExports(folder, "sales-####-##-##.csv");
    const fs::path file = folder / ("sales-" + _todayStamp() + ".csv");

    std::int64_t sales = 0;
    const std::string text = _csvText(Period::days(from, to), sales);
    replaceFileWith(file, text);

    // Only once the file stands under its name; outside any transaction, like the write itself. A
    // damaged file, which takes no writes, is still exported.
    if (database_.writeRefusal().empty()) {
        audit_.record("data.exported", "sales",
                      {.newValue = file.string(), .reason = std::to_string(sales) + " чеков"});
    }
    return file.string();
}

}  // namespace kavro
