#pragma once

namespace kavro::bench {

// The bounds of the product listings read the catalogue's order where the search index keeps it
// (a rank per product, active ones first, and a count per archive state), joined to the products:
// the least work that gives a listing's rows in its order. Kept here once, beside the index's
// layout they depend on.

// The columns a Product holds, of the products row p.
inline constexpr const char* kProductRowColumns =
    "p.id, p.name, p.barcode, p.sku, p.category, p.unit, p.price_minor, p.cost_minor, p.stock, p.min_stock, "
    "p.archived, p.wholesale_price_minor, p.min_price_minor, p.max_stock, p.manufacturer, p.country, "
    "p.storage_place";
// Products of archive state ?1 in listing order, from the offset ?3 on (all of them for a limit ?2
// of -1); the ranks read in their own order, not sorted again. The ranks of archive state s lie in
// [s * 2^61, (s + 1) * 2^61).
inline constexpr const char* kListingInOrder =
    " FROM product_search.entries e JOIN main.products p ON p.id = e.pid WHERE e.rank >= ?1 * 2305843009213693952 "
    "AND e.rank < (?1 + 1) * 2305843009213693952 ORDER BY e.rank LIMIT ?2 OFFSET ?3";
// How many products of archive state ?1 the listing holds.
inline constexpr const char* kListingCount =
    "SELECT products FROM product_search.gram_counts WHERE gram = '' AND archived = ?1";

}  // namespace kavro::bench
