/*
 * Maps an audit action code to the title the audit log shows for it. A fixed table of 29
 * code–title pairs is searched in order, and a code with no entry comes back unchanged. The table
 * holds views of string literals, so it needs no construction at run time and each title is copied
 * into a new string only when it is asked for.
 */
#include "domain/audit/audit_action.h"

#include <array>
#include <utility>

namespace kavro {

namespace {

// "sale.created", "sale.voided" and "sale.credit" are written by no operation but keep their
// titles so that rows from other program versions read well.
constexpr std::array<std::pair<std::string_view, std::string_view>, 29> kTitles{{
    {"login", "Вход в программу"},
    {"product.created", "Создан товар"},
    {"product.changed", "Изменён товар"},
    {"product.archived", "Товар в архив"},
    {"product.restored", "Товар возвращён из архива"},
    {"product.deleted", "Товар удалён"},
    {"product.price", "Изменена цена"},
    {"product.cost", "Изменена закупка"},
    {"document.created", "Создан документ"},
    {"document.posted", "Документ проведён"},
    {"document.cancelled", "Документ отменён"},
    {"sale.created", "Продажа"},
    {"sale.returned", "Возврат"},
    {"sale.voided", "Сторнирование продажи"},
    {"cash.moved", "Операция с наличными"},
    {"shift.opened", "Смена открыта"},
    {"shift.closed", "Смена закрыта"},
    {"employee.changed", "Изменён сотрудник"},
    {"employee.permissions", "Изменены права"},
    {"settings.changed", "Изменены настройки"},
    {"backup.created", "Создана резервная копия"},
    {"backup.restored", "Восстановлена резервная копия"},
    {"data.exported", "Выгрузка данных"},
    {"stock.reconciled", "Сверка остатка"},
    {"supplier.payment", "Расчёты с поставщиком"},
    {"expense.recorded", "Расход магазина"},
    {"sale.discount", "Скидка в чеке"},
    {"customer.payment", "Расчёты с покупателем"},
    {"sale.credit", "Продажа в долг"},
}};

}  // namespace

std::string AuditAction::title(std::string_view code) {
    // A linear scan is enough for 29 entries; the first pair whose key equals the code wins, and
    // the comparison is exact, so a code differing only in case falls through to the code itself.
    for (const auto& [key, title] : kTitles) {
        if (key == code) return std::string(title);
    }
    return std::string(code);
}

}  // namespace kavro
