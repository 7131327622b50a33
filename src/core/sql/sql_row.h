#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/sql/sql_value.h"

namespace kavro {

// A result row addressed by column name; a missing column reads as NULL.
class SqlRow {
public:
    SqlRow() = default;
    SqlRow(std::initializer_list<std::pair<std::string, SqlValue>> cells) : cells_(cells) {}

    void set(std::string name, SqlValue value);
    bool has(std::string_view name) const { return find(name) != nullptr; }
    // The cell under the name, or a NULL value when there is none.
    const SqlValue& operator[](std::string_view name) const;
    const std::vector<std::pair<std::string, SqlValue>>& cells() const { return cells_; }
    bool empty() const { return cells_.empty(); }

private:
    const SqlValue* find(std::string_view name) const;
    std::vector<std::pair<std::string, SqlValue>> cells_;
};

}  // namespace kavro
