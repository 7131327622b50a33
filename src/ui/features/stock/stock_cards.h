#pragma once

#include <QString>
#include <string>

#include "core/time/period.h"
#include "ui/core/widgets/card_list_model.h"

namespace kavro {

class Batch;
class TurnoverRow;

// The cards of the stock page's lists.
// A product's turnover: "начало … · приход … · расход … · конец … шт" and the closing value.
CardLook turnoverCard(const TurnoverRow& row);
// A batch about to expire, as of now. An expiry already past is expired even when it was hours
// ago: "Срок истёк сегодня", never "Осталось 0 дн.".
CardLook expiringCard(const Batch& batch, Instant now);
// One batch of a product in the batches dialog, its quantities in the product's unit.
CardLook batchCard(const Batch& batch, const std::string& unit);

}  // namespace kavro
