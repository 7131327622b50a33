#pragma once

#include <string>
#include <string_view>

struct UCollator;

namespace kavro {

// The keys by which names sort in RUNOCASE's order (those ukey gives in SQL), for a list the
// program orders itself; comparing keys as plain bytes is far cheaper than collating names.
// Holds a collator of its own.
class NameSortKeys {
public:
    // Fails (std::runtime_error) when ICU has no Russian collation, as the SQL ordering would.
    NameSortKeys();
    ~NameSortKeys();
    NameSortKeys(const NameSortKeys&) = delete;
    NameSortKeys& operator=(const NameSortKeys&) = delete;

    std::string of(std::string_view name) const;
    // The key appended to `out`, for many keys kept in one buffer.
    void appendTo(std::string& out, std::string_view name) const;

private:
    UCollator* collator_;
};

}  // namespace kavro
