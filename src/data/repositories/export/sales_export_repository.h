#pragma once

#include <filesystem>
#include <string>

#include "core/time/app_clock.h"
#include "core/time/period.h"

namespace kavro {

class AuditService;
class DatabaseService;
class SqliteConnection;

// The sales of a period as a CSV file that a spreadsheet opens directly, in the "exports" folder
// beside the database file.
class SalesExportRepository {
public:
    SalesExportRepository(DatabaseService& database, AuditService& audit);

    // Writes exports/sales-<today>.csv with every receipt created in the local days from first to
    // last (returned ones marked), replacing an earlier file of that name, records the export and
    // returns the file's full path (a damaged database, which takes no writes, is exported without
    // the record). The file appears whole or not at all: a failed write leaves any earlier file as
    // it was and records nothing.
    std::string exportSalesCsv(Instant from, Instant to);

private:
    SqliteConnection& _db();
    // Today's local date as "2026-03-05".
    std::string _todayStamp() const;
    // The whole text: byte-order mark, header and one line per sale; counts the sales.
    std::string _csvText(const Period& period, std::int64_t& sales);

    DatabaseService& database_;
    AuditService& audit_;
    AppClock clock_;
};

}  // namespace kavro
