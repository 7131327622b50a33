/*
 * Builds a Store from a stores row: organization_id is truncated to a whole number, archived is
 * true only for a stored 1, and a non-integer id throws std::invalid_argument.
 */
#include "domain/org/store.h"

#include <utility>

#include "domain/models/row_fields.h"

namespace kavro {

Store::Store(std::int64_t id, std::int64_t organizationId, std::string name, std::string address, bool archived)
    : id_(id),
      organizationId_(organizationId),
      name_(std::move(name)),
      address_(std::move(address)),
      archived_(archived) {}

Store Store::fromMap(const SqlRow& row) {
    const RowFields f(row);
    return Store(f.id(), f.wholeNumber("organization_id"), f.text("name"), f.text("address"), f.flag("archived"));
}

}  // namespace kavro
