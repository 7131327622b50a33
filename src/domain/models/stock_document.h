#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "core/money/money.h"
#include "core/time/period.h"
#include "domain/models/document_status.h"

namespace kavro {

class SqlRow;

// A warehouse document as the document lists show it; immutable.
class StockDocument {
public:
    struct Fields {
        std::int64_t id = 0;
        std::string type{};
        std::string note{};
        Money totalMoney{};
        Instant createdAt = 0;
        std::string supplierName{};
        DocumentStatus status{};
        std::string number{};
        std::string externalNumber{};
    };

    StockDocument() = default;
    explicit StockDocument(Fields fields) : f_(std::move(fields)) {}

    // Reads a documents row with the supplier's name joined as supplier_name.
    static StockDocument fromMap(const SqlRow& row);

    std::int64_t id() const { return f_.id; }
    // The document type code.
    const std::string& type() const { return f_.type; }
    const std::string& note() const { return f_.note; }
    Money totalMoney() const { return f_.totalMoney; }
    Instant createdAt() const { return f_.createdAt; }
    // '' for a document without a supplier.
    const std::string& supplierName() const { return f_.supplierName; }
    DocumentStatus status() const { return f_.status; }
    // '' for documents made before numbering; those are shown by their id.
    const std::string& number() const { return f_.number; }
    // The supplier's own number.
    const std::string& externalNumber() const { return f_.externalNumber; }

private:
    Fields f_;
};

}  // namespace kavro
