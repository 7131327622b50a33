#pragma once

#include <string>
#include <string_view>

namespace kavro {

// The audit action codes and the Russian titles the audit-log dialog shows for them.
class AuditAction {
public:
    // The title of a code; a code the program does not know is shown as the code itself.
    static std::string title(std::string_view code);
};

}  // namespace kavro
