#include "data/repositories/export/sales_export_repository.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "core/money/money.h"
#include "core/sql/sql_value.h"
#include "data/audit/audit_service.h"
#include "data/db/sqlite_connection.h"
#include "data/db/sqlite_statement.h"
#include "data/services/database/database_service.h"

namespace kavro {

namespace fs = std::filesystem;

namespace {

constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";
constexpr const char* kHeader = "Номер;Дата;Сумма;Себестоимость;Прибыль;Оплата;Возврат\n";

// Enclosed in double quotes, a quote inside doubled.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

[[noreturn]] void failWith(const char* what, const fs::path& path) {
    throw fs::filesystem_error(what, path, std::error_code(errno, std::generic_category()));
}

// Writes the text to a temporary file beside the target, forces it to disk and renames it over the
// target, so that a full disk or a crash never leaves a cut-off file under the target's name.
void replaceFileWith(const fs::path& target, const std::string& text) {
    fs::path temp = target;
    temp += ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) failWith("cannot create the export file", temp);
    const auto discard = [&](const char* what) {
        const int saved = errno;
        ::close(fd);
        std::error_code ignored;
        fs::remove(temp, ignored);
        errno = saved;
        failWith(what, temp);
    };
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            discard("cannot write the export file");
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (::fsync(fd) != 0) discard("cannot write the export file to disk");
    if (::close(fd) != 0) {
        const int saved = errno;
        std::error_code ignored;
        fs::remove(temp, ignored);
        errno = saved;
        failWith("cannot write the export file", temp);
    }
    std::error_code renamed;
    fs::rename(temp, target, renamed);
    if (renamed) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        throw fs::filesystem_error("cannot put the export file in place", temp, target, renamed);
    }
}

// "sales-YYYY-MM-DD.csv.tmp": what replaceFileWith leaves when the program is stopped mid-write.
bool isUnfinishedExport(const std::string& name) {
    constexpr std::string_view prefix = "sales-";
    constexpr std::string_view suffix = ".csv.tmp";
    if (name.size() != prefix.size() + 10 + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix)) {
        return false;
    }
    for (std::size_t i = 0; i < 10; ++i) {
        const char c = name[prefix.size() + i];
        if (i == 4 || i == 7 ? c != '-' : (c < '0' || c > '9')) return false;
    }
    return true;
}

// Exports run one at a time, so any unfinished one found here was cut off by a stopped program.
void removeUnfinishedExports(const fs::path& folder) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        if (isUnfinishedExport(entry.path().filename().string())) fs::remove(entry.path(), ignored);
    }
}

}  // namespace

SalesExportRepository::SalesExportRepository(DatabaseService& database, AuditService& audit)
    : database_(database), audit_(audit) {}

SqliteConnection& SalesExportRepository::_db() { return database_.db(); }

std::string SalesExportRepository::_todayStamp() const {
    const std::tm t = localTime(clock_.today());
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    return buf;
}

std::string SalesExportRepository::_csvText(const Period& period, std::int64_t& sales) {
    const Instant now = clock_.now();
    std::string text = kByteOrderMark;
    text += kHeader;
    SqliteStatement statement = _db().prepare(
        "SELECT id, created_at, total_minor, cost_total_minor, payment_method, returned_at "
        "FROM sales WHERE created_at >= ? AND created_at < ? ORDER BY id");
    statement.bindAll({period.sqlStart(), period.sqlEnd()});
    sales = 0;
    while (statement.step()) {
        const Money total = Money::fromSql(statement.column(2));
        const Money cost = Money::fromSql(statement.column(3));
        text += statement.column(0).text();
        text += ';';
        text += quoted(localIsoText(Period::parseSql(statement.column(1)).value_or(now)));
        text += ';';
        text += total.format();
        text += ';';
        text += cost.format();
        text += ';';
        text += (total - cost).format();
        text += ';';
        text += statement.column(4).text() == "cash" ? "Наличные" : "Карта";
        text += ';';
        if (!statement.column(5).isNull()) text += "Да";
        text += '\n';
        ++sales;
    }
    return text;
}

std::string SalesExportRepository::exportSalesCsv(Instant from, Instant to) {
    const fs::path folder = fs::path(database_.directory()) / "exports";
    fs::create_directories(folder);
    removeUnfinishedExports(folder);
    const fs::path file = folder / ("sales-" + _todayStamp() + ".csv");

    std::int64_t sales = 0;
    const std::string text = _csvText(Period::days(from, to), sales);
    replaceFileWith(file, text);

    // Only once the file stands under its name; outside any transaction, like the write itself.
    audit_.record("data.exported", "sales", {.newValue = file.string(), .reason = std::to_string(sales) + " чеков"});
    return file.string();
}

}  // namespace kavro
