/*
 * Checks that AuditEntryText::change turns stored audit entries into the text the screens show,
 * using a table of stored action, old value, new value and expected text. Setting keys become
 * their screen names and their codes become labels, an unknown key is left as stored, role and
 * permission codes become their names, and file paths shrink to file names. Actions without such
 * rules keep "old → new" exactly, commas and colons included. A restored-backup entry also checks
 * reason, whose path is shortened while its prefix stays.
 */
#include "ui/view_models/audit_entry_text.h"

#include <gtest/gtest.h>

#include "domain/audit/audit_entry.h"

namespace kavro::test {
namespace {

TEST(AuditEntryTextTest, StoredKeysAndCodesReadAsTheScreensNameThem) {
    struct Case {
        const char* action;
        const char* oldValue;
        const char* newValue;
        const char* shown;
    };
    // The rows show the rules: an empty old value gives only the new one, an empty setting value
    // reads "—", the report token shows only "изменено", and with an empty new permission list
    // only the old list is shown.
    const Case cases[] = {
        {"settings.changed", "customers_enabled: 0", "customers_enabled: 1", "Работа с покупателями: выкл. → вкл."},
        {"settings.changed", "", "shop_name: Лавка", "Название магазина: Лавка"},
        {"settings.changed", "phone: ", "phone: +7 900", "Телефон: — → +7 900"},
        {"settings.changed", "costing_method: average", "costing_method: fifo",
         "Расчёт себестоимости: средневзвешенная → ФИФО"},
        {"settings.changed", "report_email_frequency: daily", "report_email_frequency: monthly",
         "Периодичность отчёта: каждый день → первого числа"},
        {"settings.changed", "report_email_times: 09:00", "report_email_times: 09:00,18:30",
         "Время отправки отчёта: 09:00 → 09:00, 18:30"},
        {"settings.changed", "report_service_token", "report_service_token", "Ключ сервиса отчётов: изменено"},
        // A key the program does not know stays as stored rather than guessed at.
        {"settings.changed", "", "something_new: 5", "something_new: 5"},
        {"employee.changed", "", "Пётр, cashier", "Пётр, Кассир"},
        {"employee.changed", "Ольга", "Ольга, admin", "Ольга → Ольга, Администратор"},
        {"employee.changed", "Пётр", "в архиве", "Пётр → в архиве"},
        {"employee.permissions", "sell", "sell,returns", "Касса и продажи → Касса и продажи, Возврат продаж"},
        {"employee.permissions", "sell", "", "Касса и продажи"},
        {"backup.created", "", "/home/shop/.local/share/Kavro/backups/kavro-2026-03-10-12-00-00.db",
         "kavro-2026-03-10-12-00-00.db"},
        {"data.exported", "", "/home/shop/.local/share/Kavro/exports/sales-2026-03-10.csv", "sales-2026-03-10.csv"},
        // Other actions keep their texts: the names of goods may hold a colon or a comma.
        {"product.price", "Чай, чёрный: 100,00 ₽", "Чай, чёрный: 120,00 ₽",
         "Чай, чёрный: 100,00 ₽ → Чай, чёрный: 120,00 ₽"},
    };
    // Each row becomes an entry with id 0, author "Администратор" and an empty reason; a failure
    // names the action and the new value.
    for (const Case& c : cases) {
        const AuditEntry entry(0, "Администратор", c.action, c.oldValue, c.newValue, "");
        EXPECT_EQ(AuditEntryText::change(entry), c.shown) << c.action << " " << c.newValue;
    }
    // Only the file name of the restored backup is shown, and the path inside the reason is cut to
    // its file name after the same "Копия текущей базы: " prefix.
    const AuditEntry restored(0, "Администратор", "backup.restored", "", "/data/Kavro/backups/kavro-1.db",
                              "Копия текущей базы: /data/Kavro/backups/before-restore-2.db");
    EXPECT_EQ(AuditEntryText::change(restored), "kavro-1.db");
    EXPECT_EQ(AuditEntryText::reason(restored), "Копия текущей базы: before-restore-2.db");
}

}  // namespace
}  // namespace kavro::test
