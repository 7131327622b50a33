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
    // Adds a cell without looking for an earlier one of the same name (a query's columns);
    // when a name repeats, the later cell is the one read.
    void append(std::string name, SqlValue value) { cells_.emplace_back(std::move(name), std::move(value)); }
    void reserve(std::size_t n) { cells_.reserve(n); }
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
