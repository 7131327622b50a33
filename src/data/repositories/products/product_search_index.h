#pragma once

#include <optional>
#include <string>

namespace kavro {

class SqliteConnection;

// A trigram full-text index of the products' case-folded names, barcodes and SKUs, kept in the
// connection's temporary schema and never in the file. A contains-search otherwise has to fold
// and match every product row, which on a large catalogue takes longer than a keystroke may.
// The index only narrows the rows: the search still applies its own LIKE test to each of them.
//
// It lives and dies with the connection (a restore brings a new one, without it). Temporary
// triggers keep it in step with this connection's own changes; a change committed by another
// connection shows in "PRAGMA data_version" and makes the next search rebuild it.
class ProductSearchIndex {
public:
    // A full-text query that every row matching the LIKE pattern also matches: its literal runs of
    // three or more characters, case-folded, as phrases. Nothing when it has no such run.
    static std::optional<std::string> prefilterFor(SqliteConnection& db, const std::string& likePattern);

    // Builds the index when this connection has none or another connection has changed the file.
    static void ensureCurrent(SqliteConnection& db);

    // The index table's name in the temp schema, for the MATCH of a query.
    static constexpr const char* table = "product_search";
};

}  // namespace kavro
