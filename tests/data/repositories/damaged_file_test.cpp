/*
 * Tests how a database file damaged on disk opens. SetUp builds a sound shop with one customer,
 * closes it, damages the closed file and reopens it through DatabaseService, whose writeRefusal
 * sentence must report the damage. The test then shows that login still works and that each
 * repository write throws exactly that sentence. A backup and a sales export are still written
 * outside the file, and the file's bytes stay as they were.
 */
#include "data/services/database/damaged_file.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/errors/format_exception.h"
#include "core/time/app_clock.h"
#include "data/audit/audit_service.h"
#include "data/db/program_settings.h"
#include "data/db/sqlite_connection.h"
#include "data/repositories/backups/backups_repository.h"
#include "data/repositories/customers/customers_repository.h"
#include "data/repositories/employees/employees_repository.h"
#include "data/repositories/export/sales_export_repository.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/settings/settings_repository.h"
#include "data/repositories/shifts/shifts_repository.h"
#include "data/services/database/database_service.h"
#include "support/temp_dir.h"

namespace kavro {
namespace {

namespace fs = std::filesystem;

std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as raw bytes for the before-and-after comparison.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A shop whose file was damaged while the program was closed: opened, it takes no writes.
class DamagedFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        {
            // Scoped so that the sound connection is closed before its file is damaged.
            auto sound = DatabaseService::open(support_.path().string());
            adminPin_ = ProgramSettings::defaultAdminPin(sound->db());
            KavroRepository(*sound).customers().saveCustomer(std::nullopt, "Анна", "", "", "", 0, Money::zero, "");
            // A TRUNCATE checkpoint moves the WAL into kavro.db and empties it, so the customer
            // row is in the file that is damaged and later compared.
            sound->db().exec("PRAGMA wal_checkpoint(TRUNCATE)");
        }
        test::scribbleRootPage(databaseFile(), "patents");
        database_ = DatabaseService::open(support_.path().string());
        repo_ = std::make_unique<KavroRepository>(*database_);
        // Kept so that each refused write can be compared with this exact sentence.
        sentence_ = database_->writeRefusal();
        ASSERT_TRUE(sentence_.starts_with("Файл базы данных повреждён: ")) << sentence_;
    }

    fs::path databaseFile() const { return support_.path() / "Kavro" / "kavro.db"; }
    KavroRepository& repo() { return *repo_; }

    test::TempDir support_;
    std::string adminPin_;
    std::unique_ptr<DatabaseService> database_;
    std::unique_ptr<KavroRepository> repo_;
    std::string sentence_;
};

TEST_F(DamagedFileTest, TheOwnerLogsInAndEveryWriteIsRefusedWithTheDamageSentence) {
    // Read before any call, so that any write reaching the file would show in the comparison at
    // the end.
    const std::string before = fileBytes(databaseFile());

    const Employee admin = repo().employees().login(adminPin_);
    EXPECT_TRUE(admin.isAdmin());
    EXPECT_EQ(repo().audit().actorId(), admin.id());
    // A login while the file is damaged records no audit row and opens no shift.
    EXPECT_EQ(repo().audit().list().size(), 0u) << "the login was recorded";
    EXPECT_FALSE(repo().shifts().openShiftIdFor(admin.id()).has_value());
    try {
        // A wrong PIN still gets its usual message, not the damage sentence.
        repo().employees().login("0000");
        ADD_FAILURE() << "a wrong PIN logged in";
    } catch (const FormatException& e) {
        EXPECT_STREQ(e.what(), "Неверный PIN");
    }

    // Single statements and transactions alike, through every topic.
    const struct {
        const char* what;
        std::function<void()> write;
    } writes[] = {
        {"customer", [&] { repo().customers().saveCustomer(1, "Анна Б.", "", "", "", 0, Money::zero, ""); }},
        {"new customer",
         [&] { repo().customers().saveCustomer(std::nullopt, "Борис", "", "", "", 0, Money::zero, ""); }},
        {"audit row", [&] { repo().audit().record("settings.changed", "settings"); }},
        {"settings",
         [&] {
             repo().settings().saveSettings({{"shop_name", "Другой"}});
         }},
        {"employee", [&] { repo().employees().saveEmployee(std::nullopt, "Олег", {"sell"}, "2222", "cashier"); }},
        {"shift", [&] { repo().shifts().openShift(admin.id()); }},
    };
    for (const auto& w : writes) {
        try {
            // A write that returns counts as a failure; one that throws must carry exactly the
            // damage sentence.
            w.write();
            ADD_FAILURE() << w.what << " was written";
        } catch (const FormatException& e) {
            EXPECT_EQ(e.what(), sentence_) << w.what;
        }
    }

    // What is written outside the file is written, and said so.
    const std::string backup = repo().backups().createBackup();
    // The backup file exists and is the only one listed.
    EXPECT_TRUE(fs::exists(backup));
    ASSERT_EQ(repo().backups().listBackups().size(), 1u);
    EXPECT_EQ(repo().backups().listBackups()[0].path(), backup);
    const std::string exported = repo().salesExport().exportSalesCsv(AppClock().today(), AppClock().today());
    EXPECT_TRUE(fs::exists(exported));

    // Checkpoint again so that anything held in the WAL would reach the file before the bytes are
    // compared.
    database_->db().exec("PRAGMA wal_checkpoint(TRUNCATE)");
    EXPECT_TRUE(fileBytes(databaseFile()) == before) << "the damaged file was written to";
    // The name is still the original, though a rename was attempted above.
    EXPECT_EQ(repo().customers().customerById(1)->name(), "Анна");
}

}  // namespace
}  // namespace kavro
