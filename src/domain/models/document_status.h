#pragma once

#include <string_view>

namespace kavro {

class SqlValue;

// The state of a warehouse document, stored in documents.status by name.
class DocumentStatus {
public:
    enum Value { draft, posted, cancelled, corrected };

    constexpr DocumentStatus(Value value = posted) : value_(value) {}  // implicit: reads like the enum
    constexpr operator Value() const { return value_; }

    // "draft", "cancelled" and "corrected" read as themselves; anything else, NULL and codes
    // of older files ("done") included, is posted.
    static DocumentStatus parse(const SqlValue& value);
    // The stored name: "draft", "posted", "cancelled" or "corrected".
    std::string_view name() const;

private:
    Value value_;
};

}  // namespace kavro
