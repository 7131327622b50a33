#pragma once

#include <string>

namespace kavro {

class AuditEntry;

// What changed in an audit entry, in the words the screens use: a setting by the name of its field
// with its value as the screen shows it ("Работа с покупателями: выкл. → вкл."), a role and the
// permissions by their titles, a file by its name rather than its path. Entries of every age read
// so, since the log keeps the stored codes.
class AuditEntryText {
public:
    static std::string change(const AuditEntry& entry);
    // The entry's reason, a file in it by its name.
    static std::string reason(const AuditEntry& entry);
};

}  // namespace kavro
