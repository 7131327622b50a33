#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "domain/models/employee_permissions.h"

namespace kavro {

// How the screens name a permission code: the title of its tile and a subtitle, empty for none.
struct PermissionTitle {
    std::string_view code;
    std::string_view title;
    std::string_view subtitle;
};

// Every permission code with its title, in the order the employee dialog shows them.
class PermissionTitles {
public:
    static constexpr std::array<PermissionTitle, EmployeePermissions::all.size()> all{{
        {"sell", "Касса и продажи", "Базовое право продавца"},
        {"returns", "Возврат продаж", "Возвращает товар и деньги покупателю"},
        {"cash", "Внесение и инкассация", "Работа с наличными вне продажи"},
        {"view_costs", "Закупочные цены и прибыль", "Показывает себестоимость и маржу"},
        {"edit_products", "Редактирование товаров", ""},
        {"stock_documents", "Складские документы", "Поступления, списания и инвентаризации"},
        {"view_reports", "Просмотр отчётов", ""},
        {"send_reports", "Отправка и печать отчётов", ""},
        {"print_labels", "Печать QR-этикеток", ""},
        {"manage_employees", "Управление сотрудниками", ""},
        {"manage_settings", "Настройки магазина", ""},
        {"manage_expenses", "Расходы магазина", ""},
        {"view_profit", "Управленческая прибыль", ""},
        {"view_taxes", "Налоги", ""},
        {"give_discount", "Скидки на чек", ""},
        {"manage_suppliers", "Поставщики", ""},
        {"manage_customers", "Покупатели", ""},
    }};

    // The title of a code; the code itself for one the table does not know.
    static std::string_view title(std::string_view code) {
        for (const PermissionTitle& entry : all) {
            if (entry.code == code) return entry.title;
        }
        return code;
    }
};

// A code without a title here could never be granted from the employee dialog.
static_assert(
    [] {
        for (std::size_t i = 0; i < PermissionTitles::all.size(); ++i) {
            if (PermissionTitles::all[i].code != EmployeePermissions::all[i]) return false;
        }
        return true;
    }(),
    "every permission code needs its title, in the program's order");

}  // namespace kavro
