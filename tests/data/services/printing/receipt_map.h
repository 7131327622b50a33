#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/sql/sql_row.h"
#include "domain/models/sale_details.h"

namespace kavro::test {

// The receipt map of a mixed sale as saleDetails gives it: two lines (half a kilo of cheese at
// 120,00 and one coffee at 200,00), a receipt discount of 10,00, 200,00 by card and 50,00 in
// cash, no change; sold at 2024-03-01 21:30 UTC. Tests change what their case needs.
struct ReceiptMap {
    SqlRow sale{{"id", 42},
                {"total_minor", 25000},
                {"cost_total_minor", 15000},
                {"payment_method", "mixed"},
                {"paid_minor", 25000},
                {"change_due_minor", 0},
                {"discount_minor", 1000},
                {"cash_minor", 5000},
                {"cashless_minor", 20000},
                {"created_at", "2024-03-01 21:30:00"},
                {"total", 250.0},
                {"change_due", 0.0}};
    std::vector<SqlRow> items{
        {{"id", 1},
         {"sale_id", 42},
         {"name", "Сыр «Российский»"},
         {"qty", 0.5},
         {"price_minor", 12000},
         {"discount_minor", 231},
         {"price", 120.0}},
        {{"id", 2},
         {"sale_id", 42},
         {"name", "Кофе молотый"},
         {"qty", 1.0},
         {"price_minor", 20000},
         {"discount_minor", 769},
         {"price", 200.0}},
    };
    std::map<std::string, std::string> settings{
        {"shop_name", "Лавка у дома"},
        {"legal_name", "ИП Петров П. П."},
        {"inn", "770123456789"},
        {"address", "Москва, ул. Лесная, 1"},
        {"receipt_footer", "Спасибо за покупку!"},
        {"receipt_width_mm", "58"},
        {"receipt_direct_print", "0"},
        {"printer_url", ""},
    };

    SaleDetails details() const { return {sale, items, settings}; }
};

}  // namespace kavro::test
