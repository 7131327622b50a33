/*
 * Tests AuditService, which writes audit_log rows stamped with the current actor, the device name
 * and the time, and reads them back as AuditEntry values. AuditEntry's change text and
 * AuditAction's titles are tested too. Each test opens a fresh DatabaseService in a temporary
 * directory and builds the service on its connection provider. As a result, writes share the
 * database's open transaction and follow it across a restore.
 */
#include "data/audit/audit_service.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "core/sql/sql_row.h"
#include "core/time/app_clock.h"
#include "core/time/period.h"
#include "data/db/sqlite_connection.h"
#include "data/services/database/database_service.h"
#include "domain/audit/audit_action.h"
#include "domain/audit/audit_entry.h"
#include "support/temp_dir.h"

namespace kavro {
namespace {

class AuditServiceTest : public ::testing::Test {
protected:
    // The service takes its connection provider from the database, so database_ is opened first.
    void SetUp() override {
        database_ = DatabaseService::open(dir_.path().string());
        audit_ = std::make_unique<AuditService>(database_->connectionProvider(), "kassa-1");
    }

    SqliteConnection& db() { return database_->db(); }
    DatabaseService& database() { return *database_; }
    AuditService& audit() { return *audit_; }

    std::vector<std::string> actions(const std::vector<AuditEntry>& entries) {
        std::vector<std::string> result;
        for (const AuditEntry& e : entries) result.push_back(e.action());
        return result;
    }

private:
    // Members are built in declaration order, so HOME already points at a temporary directory when
    // the database opens. It stays so until after the service and the database, which are
    // destroyed first, are gone.
    test::TempDir home_;
    test::ScopedEnv homeEnv_{"HOME", home_.path().c_str()};
    test::TempDir dir_;
    std::unique_ptr<DatabaseService> database_;
    std::unique_ptr<AuditService> audit_;
};

TEST_F(AuditServiceTest, ARowCarriesTheActorTheDeviceAndEveryGivenField) {
    // setActor with an id and a name stamps the rows that follow. setActor() with no arguments
    // clears both, after which employee_id is stored as NULL and employee_name as empty.
    audit().setActor(3, "Анна");
    audit().record("document.cancelled", "document",
                   {.entityId = 12, .oldValue = "1 500,00 ₽", .reason = "Ошибка", .documentId = 12});
    audit().setActor();
    audit().record("settings.changed", "settings");

    const auto rows = db().query("SELECT * FROM audit_log ORDER BY id");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["employee_id"].integer(), 3);
    EXPECT_EQ(rows[0]["employee_name"].text(), "Анна");
    EXPECT_EQ(rows[0]["action"].text(), "document.cancelled");
    EXPECT_EQ(rows[0]["entity"].text(), "document");
    EXPECT_EQ(rows[0]["entity_id"].integer(), 12);
    EXPECT_EQ(rows[0]["old_value"].text(), "1 500,00 ₽");
    EXPECT_EQ(rows[0]["new_value"].text(), "");
    EXPECT_EQ(rows[0]["reason"].text(), "Ошибка");
    EXPECT_EQ(rows[0]["document_id"].integer(), 12);
    EXPECT_EQ(rows[0]["device"].text(), "kassa-1");
    EXPECT_TRUE(Period::parseSql(rows[0]["at"]).has_value());

    EXPECT_TRUE(rows[1]["employee_id"].isNull());
    EXPECT_EQ(rows[1]["employee_name"].text(), "");
    EXPECT_TRUE(rows[1]["entity_id"].isNull());
    EXPECT_TRUE(rows[1]["document_id"].isNull());
    EXPECT_FALSE(audit().actorId().has_value());
    EXPECT_EQ(audit().actorName(), "");
}

TEST_F(AuditServiceTest, TheDefaultDeviceIsTheHostName) {
    char host[256] = {};
    // One byte is held back so that a truncated name still ends with the zero the array was filled
    // with.
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(AuditService::hostName(), host);
    EXPECT_EQ(AuditService(database().connectionProvider()).device(), host);
}

TEST_F(AuditServiceTest, AFailedOperationTakesItsAuditRowWithIt) {
    const auto failing = [&] {
        audit().record("cash.moved", "cash", {.newValue = "Внесение 100,00 ₽"});
        throw std::runtime_error("refused");
    };
    // record writes inside the open transaction, so when the lambda throws, the rollback removes
    // the audit row too.
    EXPECT_THROW(database().transaction(failing), std::runtime_error);
    EXPECT_TRUE(audit().list().empty());
}

TEST_F(AuditServiceTest, ListGivesTheNewest300NewestFirst) {
    // Odd i are logins and even i are shift openings: of 305 rows, 152 are openings, numbered 2 to
    // 304.
    for (int i = 1; i <= 305; ++i) {
        audit().record(i % 2 ? "login" : "shift.opened", "employee", {.newValue = std::to_string(i)});
    }
    const std::vector<AuditEntry> all = audit().list();
    ASSERT_EQ(all.size(), 300u);
    EXPECT_EQ(all.front().newValue(), "305");
    EXPECT_EQ(all.back().newValue(), "6");
    EXPECT_EQ(audit().list("").size(), 300u) << "an empty code means every action";

    // The filtered list reaches back to value 2, which is older than the newest 300 overall, so
    // the action filter is applied before the 300-row limit.
    const std::vector<AuditEntry> openings = audit().list("shift.opened");
    ASSERT_EQ(openings.size(), 152u);
    EXPECT_EQ(openings.front().newValue(), "304");
    EXPECT_EQ(openings.back().newValue(), "2");
    EXPECT_TRUE(audit().list("backup.created").empty());
}

TEST_F(AuditServiceTest, ListReadsOddRowsWithoutFailing) {
    // FixedNow makes the current time a known instant, so an unreadable at can be compared with
    // AppClock().now().
    AppClock::FixedNow clock(localInstant(2026, 3, 7, 9, 5, 3));
    db().exec("INSERT INTO audit_log (at, action) VALUES ('2026-03-01 10:00:00', 'login')");
    db().exec("INSERT INTO audit_log (at, action) VALUES ('2026-03-xx', 'login')");

    const std::vector<AuditEntry> entries = audit().list();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].at(), AppClock().now()) << "an unreadable time reads as now";
    EXPECT_EQ(entries[1].at(), *Period::parseSql(std::string("2026-03-01 10:00:00")));
    EXPECT_EQ(entries[1].employeeName(), "");
    EXPECT_EQ(entries[1].change(), "");
}

TEST_F(AuditServiceTest, EveryStatementUsesTheCurrentConnection) {
    // After a restore the service must write into the restored file, not the one it started with.
    audit().record("login", "employee");
    // The backup is taken while only the login row exists. Restoring it drops the later
    // shift.opened row and replaces the connection the service must then use.
    const std::string backup = database().backupSync();
    audit().record("shift.opened", "shift");
    database().restore(backup);

    EXPECT_EQ(actions(audit().list()), std::vector<std::string>{"login"});
    audit().record("shift.closed", "shift");
    EXPECT_EQ(actions(audit().list()), (std::vector<std::string>{"shift.closed", "login"}));
}

TEST(AuditEntryTest, ChangeShowsWhicheverSideIsThere) {
    const struct {
        const char* oldValue;
        const char* newValue;
        const char* change;
    } cases[] = {
        {"", "", ""},
        {"", "Молоко, 89,90 ₽", "Молоко, 89,90 ₽"},
        {"Молоко", "", "Молоко"},
        {"89,90 ₽", "99,90 ₽", "89,90 ₽ → 99,90 ₽"},
    };
    for (const auto& c : cases) {
        const AuditEntry entry(0, "", "product.price", c.oldValue, c.newValue, "");
        EXPECT_EQ(entry.change(), c.change) << c.oldValue << " | " << c.newValue;
    }
}

TEST(AuditEntryTest, FromMapReadsNullTextsAsEmptyAndTitlesTheAction) {
    // nullptr cells stand for SQL NULL. fromMap reads those as empty strings and parses at with
    // Period::parseSql.
    const SqlRow row{{"at", "2026-03-07 06:05:03"}, {"employee_name", nullptr},   {"action", "backup.restored"},
                     {"old_value", nullptr},        {"new_value", "/x/kavro.db"}, {"reason", nullptr}};
    const AuditEntry entry = AuditEntry::fromMap(row);
    EXPECT_EQ(entry.at(), *Period::parseSql(std::string("2026-03-07 06:05:03")));
    EXPECT_EQ(entry.employeeName(), "");
    EXPECT_EQ(entry.oldValue(), "");
    EXPECT_EQ(entry.reason(), "");
    EXPECT_EQ(entry.title(), "Восстановлена резервная копия");
    EXPECT_EQ(entry.change(), "/x/kavro.db");
}

TEST(AuditActionTest, KnownCodesHaveTheirTitlesAndOthersShowTheCode) {
    const struct {
        const char* code;
        const char* title;
    } cases[] = {
        {"login", "Вход в программу"},
        {"product.restored", "Товар возвращён из архива"},
        {"document.posted", "Документ проведён"},
        {"settings.changed", "Изменены настройки"},
        {"sale.voided", "Сторнирование продажи"},
        {"sale.credit", "Продажа в долг"},
        {"customer.payment", "Расчёты с покупателем"},
        {"inventory.magic", "inventory.magic"},
        {"", ""},
    };
    // An unknown code and the empty code both fall back to the code itself as their title.
    for (const auto& c : cases) EXPECT_EQ(AuditAction::title(c.code), c.title) << c.code;
}

}  // namespace
}  // namespace kavro
