/*
 * Seeds a database after it opens, with run() taking the steps in this order: default settings, a
 * first administrator, hashing of clear PINs, then an administrator able to log in. The last step
 * comes after the hashing, so any PIN still not hashed there counts as unusable. Every PIN the
 * seed writes is a hash of the default administrator PIN that ProgramSettings gives for this
 * database.
 */
#include "data/db/database_seed.h"

#include <string>

#include "core/security/pin_hasher.h"
#include "data/db/program_settings.h"
#include "data/db/sqlite_connection.h"

namespace kavro {

const std::vector<std::pair<std::string_view, std::string_view>>& DatabaseSeed::defaultSettings() {
    static const std::vector<std::pair<std::string_view, std::string_view>> defaults = {
        {"shop_name", "Магазин"},
        {"legal_name", ""},
        {"inn", ""},
        {"address", ""},
        {"phone", ""},
        {"receipt_footer", "Спасибо за покупку!"},
        {"report_email_enabled", "0"},
        {"report_email_recipients", ""},
        {"report_email_frequency", "daily"},
        {"report_email_time", "09:00"},
        {"report_email_times", "09:00"},
        {"report_email_sections", "all"},
        {"printer_url", ""},
        {"printer_name", ""},
        {"receipt_direct_print", "0"},
        {"receipt_width_mm", "80"},
        {"label_width_mm", "45"},
        {"label_height_mm", "60"},
        {"label_columns", "1"},
        {"label_rows", "1"},
        {"label_gap_x_mm", "2"},
        {"label_gap_y_mm", "2"},
        {"label_margin_mm", "2"},
        {"label_show_name", "1"},
        {"label_show_price", "1"},
        {"label_show_sku", "1"},
        {"label_show_code", "1"},
    };
    return defaults;
}

void DatabaseSeed::run(SqliteConnection& db) {
    insertDefaultSettings(db);
    createFirstAdministrator(db);
    hashClearPins(db);
    ensureUsableAdministratorPin(db);
}

void DatabaseSeed::insertDefaultSettings(SqliteConnection& db) {
    // One statement is prepared for all keys and reset before each binding. INSERT OR IGNORE
    // leaves the value of an existing key as it is.
    SqliteStatement insert = db.prepare("INSERT OR IGNORE INTO settings (key, value) VALUES (?, ?)");
    for (const auto& [key, value] : defaultSettings()) {
        insert.reset();
        insert.bindAll({std::string(key), std::string(value)});
        while (insert.step()) {
        }
    }
}

void DatabaseSeed::createFirstAdministrator(SqliteConnection& db) {
    // A count that does not read as an integer counts as 0, so the administrator is then created.
    if (db.scalar("SELECT COUNT(*) AS count FROM employees").toInt().value_or(0) > 0) return;
    db.execute("INSERT INTO employees (name, pin, role) VALUES (?, ?, 'admin')",
               {"Администратор", defaultAdministratorPinHash(db)});
}

void DatabaseSeed::hashClearPins(SqliteConnection& db) {
    for (const auto& row : db.query("SELECT id, pin FROM employees ORDER BY id")) {
        const std::string pin = row["pin"].text();
        // PINs that PinHasher does not take as clear are left as they are, so running the seed
        // again rewrites none of them.
        if (!PinHasher::isClearPin(pin)) continue;
        db.execute("UPDATE employees SET pin = ? WHERE id = ?", {PinHasher::hash(pin), row["id"]});
    }
}

void DatabaseSeed::ensureUsableAdministratorPin(SqliteConnection& db) {
    const auto admins = db.query("SELECT id, pin FROM employees WHERE role = 'admin' AND archived = 0 ORDER BY id");
    // One hashed PIN among the active administrators is enough to change nothing.
    for (const auto& admin : admins) {
        if (PinHasher::isHashed(admin["pin"].text())) return;
    }
    if (!admins.empty()) {
        db.execute("UPDATE employees SET pin = ? WHERE id = ?",
                   {defaultAdministratorPinHash(db), admins.front()["id"]});
        return;
    }
    // ORDER BY id picks the lowest id. For example, with active employees 3 and 7 and no
    // administrator, employee 3 becomes the administrator.
    const auto first = db.queryOne("SELECT id FROM employees WHERE archived = 0 ORDER BY id LIMIT 1");
    if (!first) return;
    db.execute("UPDATE employees SET role = 'admin', pin = ? WHERE id = ?",
               {defaultAdministratorPinHash(db), (*first)["id"]});
}

// Reads the default PIN from ProgramSettings for this database and hashes it anew on each call.
std::string DatabaseSeed::defaultAdministratorPinHash(SqliteConnection& db) {
    return PinHasher::hash(ProgramSettings::defaultAdminPin(db));
}

}  // namespace kavro
