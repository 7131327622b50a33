#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace kavro {

class SqlRow;

// A category an expense is booked under; immutable.
class ExpenseCategory {
public:
    ExpenseCategory(std::int64_t id, std::string name) : id_(id), name_(std::move(name)) {}

    static ExpenseCategory fromMap(const SqlRow& row);

    std::int64_t id() const { return id_; }
    const std::string& name() const { return name_; }

private:
    std::int64_t id_;
    std::string name_;
};

}  // namespace kavro
