/*
 * Builds a Warehouse from a warehouses row. is_default counts only when it reads as exactly 1, so
 * 2 or "true" gives a warehouse that is not the default.
 */
#include "domain/org/warehouse.h"

#include <utility>

#include "domain/models/row_fields.h"

namespace kavro {

Warehouse::Warehouse(std::int64_t id, std::string name, bool isDefault)
    : id_(id), name_(std::move(name)), isDefault_(isDefault) {}

Warehouse Warehouse::fromMap(const SqlRow& row) {
    const RowFields f(row);
    return Warehouse(f.id(), f.text("name"), f.flag("is_default"));
}

}  // namespace kavro
