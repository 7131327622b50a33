#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "domain/audit/audit_entry.h"

namespace kavro {

class SqliteConnection;

// The optional columns of one audit row; written with designated initializers at the call site.
// (The empty initializers keep -Wextra quiet about fields a call leaves out.)
struct AuditDetails {
    std::optional<std::int64_t> entityId{};
    std::string oldValue{};
    std::string newValue{};
    std::string reason{};
    std::optional<std::int64_t> documentId{};
};

// Appends rows to the audit log with the current actor and this computer's name, and reads the
// newest rows back.
class AuditService {
public:
    using ConnectionFunction = std::function<SqliteConnection&()>;

    // Entries returned by list at most.
    static constexpr int listLimit = 300;

    AuditService(ConnectionFunction connection, std::string device = hostName());

    // Inserts one row at once; inside the caller's transaction when there is one.
    void record(const std::string& action, const std::string& entity, const AuditDetails& details = {});
    // Without arguments clears the actor (logout).
    void setActor(std::optional<std::int64_t> id = std::nullopt, std::string name = {});
    // The newest entries, newest first; only those of the action when it is given and not empty.
    std::vector<AuditEntry> list(const std::optional<std::string>& action = std::nullopt);
    // Entries newest first from the offset, at most the limit, of the action when one is given: a
    // log of any length is read a page at a time.
    std::vector<AuditEntry> page(const std::optional<std::string>& action, std::int64_t offset, int limit);

    const std::string& device() const { return device_; }
    std::optional<std::int64_t> actorId() const { return actorId_; }
    const std::string& actorName() const { return actorName_; }

    // The computer's host name, read once per process.
    static const std::string& hostName();

private:
    SqliteConnection& _database() { return connection_(); }

    ConnectionFunction connection_;
    std::string device_;
    std::optional<std::int64_t> actorId_;
    std::string actorName_;
};

}  // namespace kavro
