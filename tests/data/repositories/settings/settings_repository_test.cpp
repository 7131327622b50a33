/*
 * Tests the settings part of the repository against the fixture's seeded database. They cover
 * reading every stored pair, and saving a map of pairs so that only changed values get audit rows.
 * A failing pair must undo the whole save. Program-setting secrets must stay out of the audit text
 * and the settings map, yet still be readable through programSetting. Delivery bookkeeping keys
 * are written without audit rows. The fixture's helpers read the audit_log and settings tables
 * directly, so each check sees what was stored rather than what the repository reports back.
 */
#include "data/repositories/settings/settings_repository.h"

#include <cstdint>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/audit/audit_service.h"
#include "data/db/program_settings.h"
#include "data/db/sqlite_error.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/stock_repository_fixture.h"

namespace kavro {
namespace {

using Settings = std::map<std::string, std::string>;

// Adds raw-table readers to the stock repository fixture, which supplies db(), repo(), count() and
// the seeded settings such as shop_name, receipt_footer and an empty printer_name.
class KavroRepositorySettingsTest : public test::StockRepositoryFixture {
protected:
    // One audit_log row cut down to its two value columns; the defaulted equality and the stream
    // operator let EXPECT_EQ compare whole vectors of them and print readable values on failure.
    struct AuditRow {
        std::string oldValue;
        std::string newValue;
        friend bool operator==(const AuditRow&, const AuditRow&) = default;
        friend std::ostream& operator<<(std::ostream& os, const AuditRow& r) {
            return os << "{" << r.oldValue << " | " << r.newValue << "}";
        }
    };

    // Ordering by id returns the rows in the order the saves wrote them, which the expected
    // vectors in the tests depend on.
    std::vector<AuditRow> auditRows() {
        std::vector<AuditRow> rows;
        for (const SqlRow& row : db().query("SELECT old_value, new_value FROM audit_log ORDER BY id")) {
            rows.push_back({row["old_value"].text(), row["new_value"].text()});
        }
        return rows;
    }

    // Reads a key straight from the settings table, so tests can also see keys that getSettings
    // leaves out of its map.
    std::string stored(const std::string& key) {
        return db().scalar("SELECT value FROM settings WHERE key = ?", {key}).text();
    }
};

// The map must hold one entry per table row, so its size equals the row count; an empty table must
// give an empty map, not defaults.
TEST_F(KavroRepositorySettingsTest, GetSettingsReadsEveryStoredPair) {
    const Settings settings = repo().settings().getSettings();
    EXPECT_EQ(static_cast<std::int64_t>(settings.size()), count("settings"));
    EXPECT_EQ(settings.at("shop_name"), "Магазин");
    EXPECT_EQ(settings.at("receipt_footer"), "Спасибо за покупку!");

    db().exec("DELETE FROM settings");
    EXPECT_TRUE(repo().settings().getSettings().empty());
}

// shop_name is saved with its seeded value, so only receipt_footer yields a row. With no actor
// set, the row's employee, entity_id and document are empty or null. Both values take the "key:
// value" form, and device is the host name.
TEST_F(KavroRepositorySettingsTest, ChangedValuesAreAuditedOnceEachAndUnchangedOnesNotAtAll) {
    repo().settings().saveSettings({{"shop_name", "Магазин"}, {"receipt_footer", "Приходите ещё!"}});

    EXPECT_EQ(stored("shop_name"), "Магазин");
    EXPECT_EQ(stored("receipt_footer"), "Приходите ещё!");
    const auto row = db().queryOne("SELECT * FROM audit_log");
    ASSERT_EQ(count("audit_log"), 1);
    EXPECT_EQ((*row)["action"].text(), "settings.changed");
    EXPECT_EQ((*row)["entity"].text(), "settings");
    EXPECT_TRUE((*row)["entity_id"].isNull());
    EXPECT_EQ((*row)["old_value"].text(), "receipt_footer: Спасибо за покупку!");
    EXPECT_EQ((*row)["new_value"].text(), "receipt_footer: Приходите ещё!");
    EXPECT_EQ((*row)["reason"].text(), "");
    EXPECT_TRUE((*row)["document_id"].isNull());
    EXPECT_TRUE((*row)["employee_id"].isNull());
    EXPECT_EQ((*row)["employee_name"].text(), "");
    EXPECT_EQ((*row)["device"].text(), AuditService::hostName());
}

// A key missing from the table counts as changed from an empty old value, so the old text ends
// right after "key: ". The actor set on the audit service is copied onto the row.
TEST_F(KavroRepositorySettingsTest, ANewKeyIsAuditedWithAnEmptyOldValueAndTheActor) {
    repo().audit().setActor(7, "Анна");
    repo().settings().saveSettings({{"report_email_last_error", "Нет сети"}, {"printer_name", ""}});

    EXPECT_EQ(stored("report_email_last_error"), "Нет сети");
    // printer_name is seeded empty, so saving it empty changes nothing.
    EXPECT_EQ(auditRows(), (std::vector<AuditRow>{{"report_email_last_error: ", "report_email_last_error: Нет сети"}}));
    const auto actor = db().queryOne("SELECT employee_id, employee_name FROM audit_log");
    EXPECT_EQ((*actor)["employee_id"].integer(), 7);
    EXPECT_EQ((*actor)["employee_name"].text(), "Анна");
}

// Saving one key touches only that key; every other pair read before the call must come back as it
// was.
TEST_F(KavroRepositorySettingsTest, KeysNotGivenKeepTheirValues) {
    const Settings before = repo().settings().getSettings();
    repo().settings().saveSettings({{"inn", "7701234567"}});
    Settings expected = before;
    expected["inn"] = "7701234567";
    EXPECT_EQ(repo().settings().getSettings(), expected);
}

// The trigger makes any insert of zz_bad abort, so the save fails on its second pair. The
// SqliteError must reach the caller. The settings and audit_log must then match their state before
// the call, which holds only if all pairs and their audit rows share one transaction.
TEST_F(KavroRepositorySettingsTest, AFailingPairRollsBackEveryPairAndItsAuditRow) {
    db().exec(
        "CREATE TRIGGER refuse_bad BEFORE INSERT ON settings WHEN NEW.key = 'zz_bad' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const Settings before = repo().settings().getSettings();

    // The map's order writes inn first, then fails on zz_bad.
    EXPECT_THROW(repo().settings().saveSettings({{"inn", "7701234567"}, {"zz_bad", "1"}}), SqliteError);
    EXPECT_EQ(repo().settings().getSettings(), before);
    EXPECT_EQ(count("audit_log"), 0);
}

// For the token and the admin pin, each audit row carries just the bare key name in both value
// columns. The second save audits the token again because it changed, but writes nothing for the
// pin, whose value is the same. The report URL is not secret and is audited as "key: value".
TEST_F(KavroRepositorySettingsTest, SecretValuesNeverReachTheAuditLogOrTheSettingsMap) {
    const std::string token(ProgramSettings::reportServiceTokenKey);
    const std::string pin(ProgramSettings::defaultAdminPinKey);
    const std::string url(ProgramSettings::reportServiceUrlKey);

    repo().settings().saveSettings({{token, "s3cr3t-token"}, {pin, "5821"}, {url, "https://reports.example"}});
    repo().settings().saveSettings({{token, "n3w-token"}, {pin, "5821"}});

    EXPECT_EQ(stored(token), "n3w-token");
    EXPECT_EQ(stored(pin), "5821");
    // Sorted by key: default_admin_pin, report_service_token, report_service_url; then the token again.
    EXPECT_EQ(auditRows(),
              (std::vector<AuditRow>{
                  {pin, pin}, {token, token}, {url + ": ", url + ": https://reports.example"}, {token, token}}));
    // The LIKE filters search the concatenated audit columns for fragments of each secret value;
    // no row may match.
    EXPECT_EQ(count("audit_log",
                    "old_value || new_value || reason LIKE '%s3cr3t%' "
                    "OR old_value || new_value || reason LIKE '%n3w%' "
                    "OR old_value || new_value || reason LIKE '%5821%'"),
              0);

    // getSettings drops the secret keys entirely, while programSetting still returns their stored
    // values.
    const Settings settings = repo().settings().getSettings();
    EXPECT_FALSE(settings.contains(token));
    EXPECT_FALSE(settings.contains(pin));
    EXPECT_EQ(settings.at(url), "https://reports.example");

    EXPECT_EQ(repo().settings().programSetting(token), "n3w-token");
    EXPECT_EQ(repo().settings().programSetting(pin), "5821");
}

// Program-setting keys are never seeded; while one is missing, programSetting returns
// ProgramSettings::shippedValue for it. A key outside the program settings, such as shop_name,
// throws invalid_argument.
TEST_F(KavroRepositorySettingsTest, ProgramSettingsReadAsShippedWhileMissing) {
    for (const auto key : {ProgramSettings::defaultAdminPinKey, ProgramSettings::reportServiceUrlKey,
                           ProgramSettings::reportServiceTokenKey, ProgramSettings::updateManifestUrlKey,
                           ProgramSettings::websiteUrlKey}) {
        EXPECT_EQ(count("settings", "key = '" + std::string(key) + "'"), 0) << key << " is never seeded";
        EXPECT_EQ(repo().settings().programSetting(std::string(key)), ProgramSettings::shippedValue(key)) << key;
    }
    EXPECT_THROW(repo().settings().programSetting("shop_name"), std::invalid_argument);
}

// The audit row count is taken first so the check below shows that neither bookkeeping call added
// a row; the second call overwrites the stored error with an empty string.
TEST_F(KavroRepositorySettingsTest, DeliveryBookkeepingIsWrittenWithoutAuditRowsAndOnlyForItsKeys) {
    const auto audited = auditRows().size();
    repo().settings().saveDeliveryBookkeeping(
        {{"report_email_last_attempt_at", "2024-03-10T09:30:00.000"}, {"report_email_last_error", "Нет связи"}});
    repo().settings().saveDeliveryBookkeeping({{"report_email_last_error", ""},
                                               {"report_email_last_period", "daily:10.03.2024@09:00"},
                                               {"report_email_last_sent_at", "2024-03-10T09:31:00.000"}});
    EXPECT_EQ(stored("report_email_last_attempt_at"), "2024-03-10T09:30:00.000");
    EXPECT_EQ(stored("report_email_last_error"), "");
    EXPECT_EQ(stored("report_email_last_period"), "daily:10.03.2024@09:00");
    EXPECT_EQ(auditRows().size(), audited);

    // Any other key would be a way around the audit log: nothing of the call is written.
    EXPECT_THROW(repo().settings().saveDeliveryBookkeeping({{"report_email_last_error", "x"}, {"shop_name", "Чужой"}}),
                 std::invalid_argument);
    // shop_name is not a bookkeeping key, so the whole call is refused; the valid error pair that
    // comes first in map order keeps its earlier empty value.
    EXPECT_EQ(stored("report_email_last_error"), "");
    EXPECT_EQ(stored("shop_name"), "Магазин");
}

}  // namespace
}  // namespace kavro
