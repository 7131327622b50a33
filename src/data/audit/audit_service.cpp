/*
 * Writes audit rows through a connection obtained from the stored function on each call. Each row
 * carries the actor last set with setActor and a device name that defaults to the host name. list
 * and page read rows back newest first by id.
 */
#include "data/audit/audit_service.h"

#include <climits>
#include <utility>

#include <unistd.h>

#include "core/time/period.h"
#include "data/db/sqlite_connection.h"

namespace kavro {

namespace {

std::string readHostName() {
#ifdef HOST_NAME_MAX
    // The zeroed buffer and the size one less than its length leave a final NUL even if
    // gethostname truncates.
    char buf[HOST_NAME_MAX + 1] = {};
#else
    char buf[256] = {};
#endif
    // A failed lookup gives an empty device name.
    if (gethostname(buf, sizeof buf - 1) != 0) return {};
    return std::string(buf);
}

}  // namespace

AuditService::AuditService(ConnectionFunction connection, std::string device)
    : connection_(std::move(connection)), device_(std::move(device)) {}

const std::string& AuditService::hostName() {
    // A function-local static, so it is initialized once and thread-safely.
    static const std::string name = readHostName();
    return name;
}

void AuditService::record(const std::string& action, const std::string& entity, const AuditDetails& details) {
    // Details left out by the caller bind as empty text or as a null optional id.
    _database().execute(
        "INSERT INTO audit_log (employee_id, employee_name, action, entity, entity_id, old_value, "
        "new_value, reason, document_id, device) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {SqlValue(actorId_), actorName_, action, entity, SqlValue(details.entityId), details.oldValue, details.newValue,
         details.reason, SqlValue(details.documentId), device_});
}

void AuditService::setActor(std::optional<std::int64_t> id, std::string name) {
    actorId_ = id;
    actorName_ = std::move(name);
}

std::vector<AuditEntry> AuditService::list(const std::optional<std::string>& action) {
    const Period& all = Period::unbounded();
    // The unbounded period turns the time condition into a range that matches every stored time.
    std::string sql = "SELECT * FROM audit_log WHERE at >= ? AND at < ?";
    std::vector<SqlValue> params{all.sqlStart(), all.sqlEnd()};
    if (action && !action->empty()) {
        sql += " AND action = ?";
        params.emplace_back(*action);
    }
    sql += " ORDER BY id DESC LIMIT ?";
    // Caps the result at listLimit rows.
    params.emplace_back(listLimit);

    std::vector<AuditEntry> entries;
    for (const SqlRow& row : _database().query(sql, params)) entries.push_back(AuditEntry::fromMap(row));
    return entries;
}

std::vector<AuditEntry> AuditService::page(const std::optional<std::string>& action, std::int64_t offset, int limit) {
    // No time condition: an index on the time would then be chosen over the id order.
    std::string sql = "SELECT * FROM audit_log";
    std::vector<SqlValue> params;
    if (action && !action->empty()) {
        sql += " WHERE action = ?";
        params.emplace_back(*action);
    }
    // OFFSET skips the rows of earlier pages in the same id order; rows inserted meanwhile shift
    // later pages.
    sql += " ORDER BY id DESC LIMIT ? OFFSET ?";
    params.emplace_back(limit);
    params.emplace_back(offset);

    std::vector<AuditEntry> entries;
    for (const SqlRow& row : _database().query(sql, params)) entries.push_back(AuditEntry::fromMap(row));
    return entries;
}

}  // namespace kavro
