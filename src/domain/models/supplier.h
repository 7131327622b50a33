#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "domain/models/supplier_requisites.h"

namespace kavro {

class SqlRow;

// A supplier with its requisites; immutable.
class Supplier {
public:
    struct Fields {
        std::int64_t id = 0;
        std::string name{};
        std::string phone{};
        std::string note{};
        SupplierRequisites requisites{};
    };

    Supplier() = default;
    explicit Supplier(Fields fields) : f_(std::move(fields)) {}

    // Reads a suppliers row, the requisites from the same row.
    static Supplier fromMap(const SqlRow& row);

    std::int64_t id() const { return f_.id; }
    const std::string& name() const { return f_.name; }
    const std::string& phone() const { return f_.phone; }
    const std::string& note() const { return f_.note; }
    const SupplierRequisites& requisites() const { return f_.requisites; }

private:
    Fields f_;
};

}  // namespace kavro
