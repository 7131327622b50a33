/*
 * Turns the stored old and new values of audit entries into the wording the screens use. shown
 * picks a formatter by the entry's action: settings go through the field-label table and a
 * rendering for each kind of value, employees get their role title, permissions their titles, and
 * backup and export paths their file name; other actions pass through unchanged. change first
 * tries settingChange, which renders one known setting as "name: old → new". Otherwise it joins
 * the two shown values with an arrow, or returns the one that is present.
 */
#include "ui/view_models/audit_entry_text.h"

#include <optional>
#include <string_view>

#include "core/text/split.h"
#include "domain/audit/audit_entry.h"
#include "domain/models/employee.h"
#include "domain/models/report_section_value.h"
#include "ui/view_models/permission_titles.h"

namespace kavro {

namespace {

// How valueShown renders a setting's stored value; text shows it as stored.
enum class Shown { text, flag, costing, frequency, sections, times };

struct SettingName {
    std::string_view key;
    std::string_view name;
    Shown shown;
};

// The settings by the labels of their fields on the settings page and in the label dialog.
constexpr SettingName settingNames[] = {
    {"shop_name", "Название магазина", Shown::text},
    {"legal_name", "Юридическое наименование", Shown::text},
    {"inn", "ИНН", Shown::text},
    {"phone", "Телефон", Shown::text},
    {"address", "Адрес", Shown::text},
    {"receipt_footer", "Текст внизу товарного чека", Shown::text},
    {"receipt_width_mm", "Ширина ленты товарного чека, мм", Shown::text},
    {"receipt_direct_print", "Печатать товарный чек сразу", Shown::flag},
    {"printer_url", "Адрес принтера", Shown::text},
    {"printer_name", "Подключённый принтер", Shown::text},
    {"customers_enabled", "Работа с покупателями", Shown::flag},
    {"costing_method", "Расчёт себестоимости", Shown::costing},
    {"label_width_mm", "Этикетка: ширина, мм", Shown::text},
    {"label_height_mm", "Этикетка: высота, мм", Shown::text},
    {"label_columns", "Этикетки: столбцов", Shown::text},
    {"label_rows", "Этикетки: строк", Shown::text},
    {"label_gap_x_mm", "Этикетки: промежуток X, мм", Shown::text},
    {"label_gap_y_mm", "Этикетки: промежуток Y, мм", Shown::text},
    {"label_margin_mm", "Этикетки: поля, мм", Shown::text},
    {"label_show_name", "Этикетка: название", Shown::flag},
    {"label_show_price", "Этикетка: цена", Shown::flag},
    {"label_show_sku", "Этикетка: артикул", Shown::flag},
    {"label_show_code", "Этикетка: код текстом", Shown::flag},
    {"report_email_enabled", "Автоматическая отправка отчёта", Shown::flag},
    {"report_email_recipients", "Получатели отчёта", Shown::text},
    {"report_email_frequency", "Периодичность отчёта", Shown::frequency},
    {"report_email_times", "Время отправки отчёта", Shown::times},
    {"report_email_time", "Время отправки отчёта", Shown::times},
    {"report_email_sections", "Что включать в автоматический отчёт", Shown::sections},
    {"report_service_url", "Адрес сервиса отчётов", Shown::text},
    {"report_service_token", "Ключ сервиса отчётов", Shown::text},
    {"update_manifest_url", "Адрес обновлений", Shown::text},
    {"website_url", "Адрес сайта", Shown::text},
    {"default_admin_pin", "PIN первого входа", Shown::text},
    {"current_store_id", "Текущая точка", Shown::text},
};

// A linear search over the table. The first entry with the key wins, and an unknown key gives
// nullptr, which callers treat as "keep the stored text".
const SettingName* settingNamed(std::string_view key) {
    for (const SettingName& setting : settingNames) {
        if (setting.key == key) return &setting;
    }
    return nullptr;
}

std::string valueShown(Shown shown, const std::string& value) {
    // An empty value reads as a dash, whatever its kind.
    if (value.empty()) return "—";
    switch (shown) {
        case Shown::flag:
            // Only "1" reads as on; any other non-empty value reads as off.
            return value == "1" ? "вкл." : "выкл.";
        case Shown::costing:
            // Any value other than "fifo" reads as weighted average.
            return value == "fifo" ? "ФИФО" : "средневзвешенная";
        case Shown::frequency:
            if (value == "weekly") return "каждый понедельник";
            if (value == "monthly") return "первого числа";
            // Any frequency other than weekly or monthly reads as every day.
            return "каждый день";
        case Shown::sections: {
            std::string titles;
            for (ReportSection section : ReportSectionValue::parse(value)) {
                if (!titles.empty()) titles += ", ";
                titles += ReportSectionValue::title(section);
            }
            return titles;
        }
        case Shown::times: {
            std::string times;
            // The parts split at commas are rejoined with ", ", so "09:00,18:00" becomes "09:00,
            // 18:00".
            for (const std::string& time : splitTrimmed(value, ',')) times += (times.empty() ? "" : ", ") + time;
            return times;
        }
        case Shown::text:
            break;
    }
    return value;
}

// "customers_enabled: 0" as the settings page names it; a secret setting is kept as its key alone.
std::string settingShown(const std::string& stored) {
    // The key ends at the first ": ", or is the whole text when there is none. For example,
    // "customers_enabled: 0" gives "Работа с покупателями: выкл.".
    const std::size_t colon = stored.find(": ");
    const std::string key = colon == std::string::npos ? stored : stored.substr(0, colon);
    const SettingName* setting = settingNamed(key);
    // An unknown key keeps the stored text as it is.
    if (setting == nullptr) return stored;
    if (colon == std::string::npos) return std::string(setting->name);
    return std::string(setting->name) + ": " + valueShown(setting->shown, stored.substr(colon + 2));
}

// "Пётр, cashier": the name and the title of the role.
std::string employeeShown(const std::string& stored) {
    // rfind splits at the last ", ", so a name containing ", " stays intact. Only the two known
    // roles are translated; any other tail leaves the text as stored.
    const std::size_t comma = stored.rfind(", ");
    if (comma == std::string::npos) return stored;
    const std::string role = stored.substr(comma + 2);
    if (role != Employee::adminRole && role != "cashier") return stored;
    return stored.substr(0, comma) + ", " + Employee::roleTitle(role);
}

// "sell,returns": the titles of the permissions, as the employee dialog shows them.
std::string permissionsShown(const std::string& stored) {
    if (stored.empty()) return "нет прав";
    std::string titles;
    for (const std::string& code : splitTrimmed(stored, ',')) {
        // Empty items, such as those from doubled commas, are skipped.
        if (code.empty()) continue;
        if (!titles.empty()) titles += ", ";
        titles += PermissionTitles::title(code);
    }
    return titles;
}

// A path by the name of its file: the folder is the program's own and says nothing.
std::string fileShown(const std::string& stored) {
    // Both separators count, so a path written with either slash style reduces to its file name.
    const std::size_t slash = stored.find_last_of("/\\");
    return slash == std::string::npos ? stored : stored.substr(slash + 1);
}

std::string shown(const std::string& action, const std::string& stored) {
    // An empty value passes through empty, so change can still tell which side is missing.
    if (stored.empty()) return stored;
    if (action == "settings.changed") return settingShown(stored);
    if (action == "employee.changed") return employeeShown(stored);
    if (action == "employee.permissions") return permissionsShown(stored);
    if (action == "backup.created" || action == "backup.restored" || action == "data.exported") {
        return fileShown(stored);
    }
    return stored;
}

// One setting changed: "Работа с покупателями: выкл. → вкл."; none when the two texts are not
// of one setting the program knows.
std::optional<std::string> settingChange(const std::string& oldStored, const std::string& newStored) {
    const auto keyOf = [](const std::string& stored) { return stored.substr(0, stored.find(": ")); };
    const std::string key = keyOf(newStored);
    const SettingName* setting = settingNamed(key);
    // Both sides must carry the same known key; otherwise change falls back to shown.
    if (setting == nullptr || keyOf(oldStored) != key) return std::nullopt;
    const std::string name(setting->name);
    // A secret setting is logged by its key alone.
    if (newStored == key) return name + ": изменено";
    const auto value = [&](const std::string& stored) {
        // The value starts after the key and ": ". A text no longer than that renders as the empty
        // value, that is, a dash.
        return stored.size() > key.size() + 2 ? valueShown(setting->shown, stored.substr(key.size() + 2))
                                              : valueShown(setting->shown, {});
    };
    // For example, "customers_enabled: 0" then "customers_enabled: 1" gives "Работа с
    // покупателями: выкл. → вкл.".
    return name + ": " + value(oldStored) + " → " + value(newStored);
}

}  // namespace

std::string AuditEntryText::reason(const AuditEntry& entry) {
    // "Копия текущей базы: /…/before-restore-….db" names the copy by its file.
    const std::string& reason = entry.reason();
    const std::size_t colon = reason.find(": ");
    // Only restore entries are rewritten, and only when their reason has a ": " before the path.
    if (entry.action() != "backup.restored" || colon == std::string::npos) return reason;
    return reason.substr(0, colon + 2) + fileShown(reason.substr(colon + 2));
}

std::string AuditEntryText::change(const AuditEntry& entry) {
    // Only settings entries with an old value try the one-setting form. A setting logged with no
    // old value falls through and shows its new value alone.
    if (entry.action() == "settings.changed" && !entry.oldValue().empty()) {
        if (std::optional<std::string> change = settingChange(entry.oldValue(), entry.newValue())) return *change;
    }
    const std::string oldValue = shown(entry.action(), entry.oldValue());
    const std::string newValue = shown(entry.action(), entry.newValue());
    // With one side empty, only the other is returned, with no arrow.
    if (entry.oldValue().empty()) return newValue;
    if (entry.newValue().empty()) return oldValue;
    return oldValue + " → " + newValue;
}

}  // namespace kavro
