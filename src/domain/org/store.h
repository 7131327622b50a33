#pragma once

#include <cstdint>
#include <string>

namespace kavro {

class SqlRow;

// A point of sale of the business, with its own warehouses and cash registers; immutable.
class Store {
public:
    Store(std::int64_t id, std::int64_t organizationId, std::string name, std::string address, bool archived);

    // Reads a row of stores; the id must be an integer.
    static Store fromMap(const SqlRow& row);

    std::int64_t id() const { return id_; }
    std::int64_t organizationId() const { return organizationId_; }
    const std::string& name() const { return name_; }
    const std::string& address() const { return address_; }
    bool archived() const { return archived_; }

    friend bool operator==(const Store&, const Store&) = default;

private:
    std::int64_t id_;
    std::int64_t organizationId_;
    std::string name_;
    std::string address_;
    bool archived_;
};

}  // namespace kavro
