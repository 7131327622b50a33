#pragma once

#include <cstdint>
#include <string>

#include "core/sql/sql_row.h"
#include "domain/models/stock_document.h"

namespace kavro::test {

// A document line map as the documents topic hands it to the forms; without a unit the map has
// no "unit" key at all.
inline SqlRow documentLine(const std::string& name, double quantity, std::int64_t costMinor,
                           std::int64_t priceMinor = 0, const std::string& unit = "") {
    SqlRow line{{"name", name}, {"qty", quantity}, {"cost_minor", costMinor}, {"price_minor", priceMinor}};
    if (!unit.empty()) line.set("unit", unit);
    return line;
}

inline StockDocument stockDocument(std::int64_t id, const std::string& type, const std::string& number,
                                   Instant createdAt, const std::string& note = "",
                                   const std::string& externalNumber = "") {
    StockDocument::Fields f;
    f.id = id;
    f.type = type;
    f.number = number;
    f.createdAt = createdAt;
    f.note = note;
    f.externalNumber = externalNumber;
    return StockDocument(f);
}

}  // namespace kavro::test
