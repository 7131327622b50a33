#pragma once

#include <string>

namespace kavro {
class SqliteConnection;
}

namespace kavro::test {

// Database files as older releases of the program left them on disk, for the upgrade tests.
//
// makeVersion0Database: the pre-versioning file of release 1.3.0 (user_version 0, no
// schema_migrations), with the twelve baseline tables and amounts in roubles. Its rows, by id:
//   employees  1 "Администратор" admin PIN "1111"; 2 "Анна", 3 "Борис", 4 "Вера" active, all PIN
//              "2222"; 5 "Глеб" archived, PIN "1111" (archived, so not a duplicate)
//   products   1 "Молоко" barcode "4600001" price 12.345 cost 8.5 stock 10, category and unit NULL;
//              2 "Кефир" "4600001" price 67.65 stock 0; 3 "Сыр старый" "4600002" archived 5, stock -1;
//              4 "Сыр" "4600002" price 400 cost 250 stock 2.5; 5 "Соль" and 6 "Чай" barcode "",
//              stock 3 and 0; 7 "Сахар" barcode NULL price 60.5 stock 4
//   shifts     5 Анна 2024-03-01 08:00-20:00 (closed); 7 Анна from 2024-03-02 08:00 (open);
//              8 Администратор from 2024-03-02 07:00 (open)
//   sales      1 cash 92.34 (2 x Молоко, 1 x Кефир), Анна, shift 5, 2024-03-01 10:00;
//              2 card 400 (1 x Сыр), Анна, shift 7, 2024-03-02 11:00, returned whole 2024-03-02 12:00;
//              sale 3 was deleted, so the id counter stands at 3
//   cash_movements 1 sale 92.34 Анна 2024-03-01 10:00 (in shift 5); 2 withdrawal -500.5 Анна
//              2024-03-01 22:00 (between shifts), note and ref_type NULL; 3 sale 400 Анна
//              2024-03-02 11:00 (in shift 7, not 8); 4 deposit 1000 without employee; 5 refund -400
//              Анна 2024-03-02 12:00
//   stock_movements 1 Молоко sale -2; 2 Кефир receipt 10, reason and ref_type NULL; 3 product 99
//              (long gone) adjust 1
//   suppliers  1 "ООО Молочный двор", phone NULL
//   documents  1 receipt "done" from supplier 1, 1500.5, note NULL, 2024-02-28 09:00;
//              2 writeoff "draft" 35 "Брак"; 3 receipt "posted" without supplier; 4 inventory "cancelled"
//   document_items 1 (document 1) Молоко 100 x cost 8.5 price 12.345; 2 (document 2) Сыр старый 1
//   settings   shop_name "Продукты у дома"
void makeVersion0Database(const std::string& path);

// A pre-versioning file of an earlier release: the baseline tables without sales.employee_id,
// sales.shift_id, sales.returned_at, documents.supplier_id and employees.permissions, and no
// suppliers table. Rows: employee 1 "Администратор" PIN "1111"; product 1 "Хлеб" price 45.9 stock 5;
// sale 1 cash 45.9 with one line; document 1 receipt "done" 459.
void makeEarliestVersion0Database(const std::string& path);

// Applies the registered migrations above the file's version up to `version` through the
// migration runner, exactly as the program would.
void upgradeTo(SqliteConnection& db, int version);

// makeVersion0Database, then upgradeTo(version): a file as the release of that version left it.
void makeDatabaseAtVersion(const std::string& path, int version);

}  // namespace kavro::test
