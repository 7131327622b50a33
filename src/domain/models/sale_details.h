#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/sql/sql_row.h"

namespace kavro {

// One receipt as the receipt dialog and the printed goods receipt read it: the sales row and its
// lines with every column (rouble twins included) by name, and the settings map.
struct SaleDetails {
    // Every column of the sales row.
    SqlRow sale;
    // Every column of each sale_items row of the sale, in id order.
    std::vector<SqlRow> items;
    // SettingsRepository::getSettings, so secret program settings are not in it.
    std::map<std::string, std::string> settings;
};

}  // namespace kavro
