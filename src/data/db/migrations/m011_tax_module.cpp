/*
 * Builds the tax schema in three passes in up(): first a single-row tax_profile and the dated
 * tax_configs table with its index, then seed rows from kTaxParameters, then the patents and
 * tax_payments tables. Seeding needs the first pass, since it reads and writes tax_configs. Every
 * statement is guarded by IF NOT EXISTS, OR IGNORE or a prior look-up, so a second run leaves
 * existing tables and rows as they are.
 */
#include "data/db/migrations/m011_tax_module.h"

#include "data/db/migrations/migration_sql_late_steps.h"
#include "data/db/sqlite_connection.h"

namespace kavro {

namespace {

// One seed row. The four pointers refer to string literals, so nothing here owns memory. code is
// the look-up key in tax_configs, and value is stored there as text, not as a number.
struct TaxParameter {
    const char* code;
    const char* value;
    const char* source;
    const char* note;
};

// Start of validity written into every seeded row and folded into each row's checksum, so all
// seeds share one period.
constexpr const char* kParametersValidFrom = "2026-01-01";

// Rates are percents written as text; psn_income_limit is in minor units, 6000000000 being the 60
// million of its note.
constexpr TaxParameter kTaxParameters[] = {
    {"usn_income_rate", "6", "НК РФ, ст. 346.20 п. 1",
     "Базовая ставка УСН «Доходы». Регион может снизить до 1 % — уточните ставку своего региона у "
     "бухгалтера."},
    {"usn_expense_rate", "15", "НК РФ, ст. 346.20 п. 2",
     "Базовая ставка УСН «Доходы минус расходы». Регион может снизить до 5 %."},
    {"usn_min_tax_rate", "1", "НК РФ, ст. 346.18 п. 6", "Минимальный налог от доходов при УСН «Доходы минус расходы»."},
    {"psn_income_limit", "6000000000", "НК РФ, ст. 346.45 п. 6",
     "Лимит доходов по всем патентам, в копейках (60 млн ₽). При превышении право на патент теряется "
     "с начала периода."},
    {"usn_employee_reduction_limit", "50", "НК РФ, ст. 346.21 п. 3.1",
     "С работниками налог УСН «Доходы» уменьшается на взносы не более чем наполовину; ИП без "
     "работников — без ограничения."},
};

}  // namespace

std::string M011TaxModule::fingerprint() const {
    return fingerprintOf("m011:tax_profile+tax_configs+patents+contributions");
}

void M011TaxModule::up(SqliteConnection& db) const {
    // CHECK(id = 1) lets tax_profile hold one row only, and INSERT OR IGNORE creates it with the
    // defaults (form 'ip', regime 'none') or keeps the one already there. The (code, valid_from)
    // index serves finding a code's value by date.
    runLateStatements(db, {
                              "CREATE TABLE IF NOT EXISTS tax_profile ("
                              " id INTEGER PRIMARY KEY CHECK(id = 1),"
                              " business_form TEXT NOT NULL DEFAULT 'ip',"
                              " tax_regime TEXT NOT NULL DEFAULT 'none',"
                              " has_employees INTEGER NOT NULL DEFAULT 0 CHECK(has_employees IN (0,1)),"
                              " region_code TEXT NOT NULL DEFAULT '',"
                              " configured_at TEXT,"
                              " updated_at TEXT)",
                              "INSERT OR IGNORE INTO tax_profile (id) VALUES (1)",
                              "CREATE TABLE IF NOT EXISTS tax_configs ("
                              " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                              " code TEXT NOT NULL,"
                              " value TEXT NOT NULL,"
                              " valid_from TEXT NOT NULL,"
                              " valid_to TEXT,"
                              " source TEXT NOT NULL DEFAULT '',"
                              " checked_at TEXT NOT NULL DEFAULT (datetime('now')),"
                              " checksum TEXT NOT NULL DEFAULT '',"
                              " note TEXT NOT NULL DEFAULT '')",
                              "CREATE INDEX IF NOT EXISTS idx_tax_configs_code ON tax_configs(code, valid_from)",
                          });

    // A code that already has any row keeps what it has: the shop may have entered its own rate.
    for (const TaxParameter& p : kTaxParameters) {
        if (db.queryOne("SELECT 1 FROM tax_configs WHERE code = ? LIMIT 1", {p.code})) continue;
        // For usn_income_rate the hashed text is "usn_income_rate=6@" followed by
        // kParametersValidFrom, so a changed value or start date gives a different checksum.
        const std::string checksum = fingerprintOf(std::string(p.code) + "=" + p.value + "@" + kParametersValidFrom);
        // valid_to stays NULL, leaving the value open-ended, and checked_at takes the current time
        // from its column default.
        db.execute(
            "INSERT INTO tax_configs (code, value, valid_from, source, checksum, note) VALUES (?, ?, ?, ?, ?, ?)",
            {p.code, p.value, kParametersValidFrom, p.source, checksum, p.note});
    }

    // tax_payments.amount_minor must be positive. amount is computed on read as amount_minor /
    // 100.0, so 12345 reads as 123.45. A patent needs both dates and starts unarchived.
    runLateStatements(db, {
                              "CREATE TABLE IF NOT EXISTS patents ("
                              " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                              " name TEXT NOT NULL,"
                              " number TEXT NOT NULL DEFAULT '',"
                              " valid_from TEXT NOT NULL,"
                              " valid_to TEXT NOT NULL,"
                              " cost_minor INTEGER NOT NULL DEFAULT 0,"
                              " archived INTEGER NOT NULL DEFAULT 0 CHECK(archived IN (0,1)))",
                              "CREATE TABLE IF NOT EXISTS tax_payments ("
                              " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                              " kind TEXT NOT NULL DEFAULT 'contribution',"
                              " amount_minor INTEGER NOT NULL CHECK(amount_minor > 0),"
                              " paid_at TEXT NOT NULL,"
                              " note TEXT NOT NULL DEFAULT '',"
                              " created_at TEXT NOT NULL DEFAULT (datetime('now')),"
                              " amount REAL GENERATED ALWAYS AS (amount_minor / 100.0) VIRTUAL)",
                          });
}

}  // namespace kavro
