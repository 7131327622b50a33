#pragma once

#include <cstdint>
#include <string>

namespace kavro {

class SqlRow;

// A warehouse of a store; stock rows of the store go to its default warehouse. Immutable.
class Warehouse {
public:
    Warehouse(std::int64_t id, std::string name, bool isDefault);

    // Reads a row of warehouses; the id must be an integer.
    static Warehouse fromMap(const SqlRow& row);

    std::int64_t id() const { return id_; }
    const std::string& name() const { return name_; }
    bool isDefault() const { return isDefault_; }

    friend bool operator==(const Warehouse&, const Warehouse&) = default;

private:
    std::int64_t id_;
    std::string name_;
    bool isDefault_;
};

}  // namespace kavro
