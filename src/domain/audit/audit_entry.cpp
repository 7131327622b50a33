/*
 * Holds one audit_log row for display. fromMap reads it through RowFields, title takes its wording
 * from AuditAction by the action code, and change folds the old and new values into one text.
 */
#include "domain/audit/audit_entry.h"

#include <utility>

#include "domain/audit/audit_action.h"
#include "domain/models/row_fields.h"

namespace kavro {

AuditEntry::AuditEntry(Instant at, std::string employeeName, std::string action, std::string oldValue,
                       std::string newValue, std::string reason)
    : at_(at),
      employeeName_(std::move(employeeName)),
      action_(std::move(action)),
      oldValue_(std::move(oldValue)),
      newValue_(std::move(newValue)),
      reason_(std::move(reason)) {}

AuditEntry AuditEntry::fromMap(const SqlRow& row) {
    const RowFields f(row);
    return AuditEntry(f.instantOrNow("at"), f.text("employee_name"), f.text("action"), f.text("old_value"),
                      f.text("new_value"), f.text("reason"));
}

std::string AuditEntry::title() const { return AuditAction::title(action_); }

// Both values empty gives an empty text; old "5" and new "7" give "5 → 7".
std::string AuditEntry::change() const {
    if (oldValue_.empty()) return newValue_;
    if (newValue_.empty()) return oldValue_;
    return oldValue_ + " → " + newValue_;
}

}  // namespace kavro
