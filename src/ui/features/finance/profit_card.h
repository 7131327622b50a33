#pragma once

#include "ui/core/widgets/titled_card.h"

namespace kavro {

class ProfitReport;

// "Управленческая прибыль": revenue down to the operating profit and the cash flow of the period,
// with the note that it is neither the accounting profit nor a tax base.
class ProfitCard : public TitledCard {
    Q_OBJECT
public:
    explicit ProfitCard(const ProfitReport& report, QWidget* parent = nullptr);
};

}  // namespace kavro
