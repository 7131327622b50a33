#pragma once

#include <string>

#include "core/time/period.h"

namespace kavro {

class SqlRow;

// One row of the audit log as the audit-log dialog shows it; immutable.
class AuditEntry {
public:
    AuditEntry(Instant at, std::string employeeName, std::string action, std::string oldValue, std::string newValue,
               std::string reason);

    // Reads a row of audit_log: missing texts read as empty, a missing or unreadable time as now.
    static AuditEntry fromMap(const SqlRow& row);

    Instant at() const { return at_; }
    const std::string& employeeName() const { return employeeName_; }
    const std::string& action() const { return action_; }
    const std::string& oldValue() const { return oldValue_; }
    const std::string& newValue() const { return newValue_; }
    const std::string& reason() const { return reason_; }

    std::string title() const;
    // "old → new", or whichever of the two is not empty.
    std::string change() const;

private:
    Instant at_;
    std::string employeeName_;
    std::string action_;
    std::string oldValue_;
    std::string newValue_;
    std::string reason_;
};

}  // namespace kavro
