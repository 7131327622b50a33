#pragma once

#include <QFrame>

namespace kavro {

class ControlReport;

// The shop's control for the period in a card that opens: employees' work, the receipts and
// inventory counts, the cash journal and the stock journal, each in a section of its own.
class ControlCard : public QFrame {
    Q_OBJECT
public:
    // `costs`: the employees' profit is shown.
    ControlCard(const ControlReport& report, bool costs, QWidget* parent = nullptr);
};

}  // namespace kavro
