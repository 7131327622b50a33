/*
 * Owns one collator per instance, opened in the constructor and closed in the destructor, and
 * passes it with each name to sortKeyOf or appendSortKeyOf.
 */
#include "data/db/name_sort_keys.h"

#include <stdexcept>

#include <unicode/ucol.h>

#include "data/db/unicode_functions.h"

namespace kavro {

NameSortKeys::NameSortKeys() : collator_(openRussianCollator()) {
    if (!collator_) throw std::runtime_error("no Russian collation in ICU");
}

NameSortKeys::~NameSortKeys() { ucol_close(collator_); }

std::string NameSortKeys::of(std::string_view name) const { return sortKeyOf(collator_, name); }

void NameSortKeys::appendTo(std::string& out, std::string_view name) const { appendSortKeyOf(collator_, name, out); }

}  // namespace kavro
