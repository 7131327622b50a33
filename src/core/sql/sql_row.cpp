#include "core/sql/sql_row.h"

namespace kavro {

namespace {
const SqlValue kNull;
}

void SqlRow::set(std::string name, SqlValue value) {
    for (auto& cell : cells_) {
        if (cell.first == name) {
            cell.second = std::move(value);
            return;
        }
    }
    cells_.emplace_back(std::move(name), std::move(value));
}

const SqlValue* SqlRow::find(std::string_view name) const {
    // Rows have a few dozen columns at most; a linear scan beats hashing here.
    for (auto it = cells_.rbegin(); it != cells_.rend(); ++it) {
        if (it->first == name) return &it->second;
    }
    return nullptr;
}

const SqlValue& SqlRow::operator[](std::string_view name) const {
    const SqlValue* v = find(name);
    return v ? *v : kNull;
}

}  // namespace kavro
