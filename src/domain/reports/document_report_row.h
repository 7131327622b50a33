#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/money/money.h"
#include "core/time/period.h"
#include "domain/models/document_status.h"
#include "domain/reports/unit_quantity.h"

namespace kavro {

// A warehouse document as the control report lists it; immutable.
class DocumentReportRow {
public:
    struct Fields {
        std::int64_t id = 0;
        std::string type{};
        Instant createdAt = 0;
        std::string supplier{};
        std::string note{};
        std::int64_t lines = 0;
        std::vector<UnitQuantity> quantities{};
        Money totalMoney{};
        // Kept so that a printed report can mark a cancelled document, whose total never came in.
        DocumentStatus status{};
    };

    DocumentReportRow() = default;
    explicit DocumentReportRow(Fields fields) : f_(std::move(fields)) {}

    std::int64_t id() const { return f_.id; }
    // The type code as stored.
    const std::string& type() const { return f_.type; }
    Instant createdAt() const { return f_.createdAt; }
    // The supplier's name, '' when none.
    const std::string& supplier() const { return f_.supplier; }
    const std::string& note() const { return f_.note; }
    // The number of lines.
    std::int64_t lines() const { return f_.lines; }
    // The absolute line quantities summed per unit, the units in the order of their first line;
    // empty without lines.
    const std::vector<UnitQuantity>& quantities() const { return f_.quantities; }
    Money totalMoney() const { return f_.totalMoney; }
    double total() const { return f_.totalMoney.toDouble(); }
    DocumentStatus status() const { return f_.status; }

private:
    Fields f_;
};

}  // namespace kavro
