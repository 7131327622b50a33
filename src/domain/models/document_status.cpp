/*
 * Reads and writes the status names stored in documents.status.
 */
#include "domain/models/document_status.h"

#include "core/sql/sql_value.h"

namespace kavro {

DocumentStatus DocumentStatus::parse(const SqlValue& value) {
    const std::string code = value.text();
    if (code == "draft") return draft;
    if (code == "cancelled") return cancelled;
    if (code == "corrected") return corrected;
    // Any other code reads as posted rather than failing.
    return posted;
}

std::string_view DocumentStatus::name() const {
    switch (value_) {
        case draft:
            return "draft";
        case posted:
            return "posted";
        case cancelled:
            return "cancelled";
        case corrected:
            return "corrected";
    }
    // Reached only for a value outside the four enumerators; it reads as posted, like parse.
    return "posted";
}

}  // namespace kavro
