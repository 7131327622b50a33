#pragma once

#include <string>
#include <vector>

#include "domain/tax/kudir_row.h"

namespace kavro {

// The income-and-expense book as CSV text: a byte-order mark and the notice, the header, one line
// per row and the total line, each ended by a line feed.
std::string kudirCsvText(const std::vector<KudirRow>& rows);

}  // namespace kavro
